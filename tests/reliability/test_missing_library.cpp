// Start-up without a usable device library: the loader's one-line message and its status 127,
// before any window, and nothing worse (no crash, no hang, nothing on standard output).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The loader's status when it cannot start a program.
constexpr int LoaderFailure = 127;

struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program offscreen: were the loader to let it start, it would sit at its window and
// the run would time out.
Run Start(const QString &program, const QProcessEnvironment &extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    environment.remove(QStringLiteral("LD_PRELOAD"));
    environment.remove(QStringLiteral("KORVEX_SIM"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    Run run;
    run.finished = process.waitForStarted(5000) && process.waitForFinished(10000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
} // namespace

class MissingLibraryTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void copyFindsItsOwnLibrary();
    void loaderStops_data();
    void loaderStops();

  private:
    QTemporaryDir dir;
    QString program;
    QString library;
};

// A copy of the program with its library beside it, as an installed program stands: the build
// tree's run path is relative to the binary, so renaming the copy's library affects only the copy.
void MissingLibraryTest::init() {
    QVERIFY(dir.isValid());
    program = dir.filePath(QStringLiteral("adcview"));
    library = dir.filePath(QStringLiteral("korvex/libkorvex.so"));
    QDir(dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("korvex"))));
    QVERIFY(QFile::copy(QStringLiteral(ADCVIEW_BINARY), program));
    QVERIFY(QFile::copy(QStringLiteral(KORVEX_LIBRARY), library));
}

void MissingLibraryTest::copyFindsItsOwnLibrary() {
    QProcessEnvironment trace;
    trace.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const Run run = Start(program, trace);
    QVERIFY(run.finished);
    QVERIFY2(run.out.contains("libkorvex.so => " + QFileInfo(library).canonicalFilePath().toUtf8()),
             run.out.constData());
}

void MissingLibraryTest::loaderStops_data() {
    QTest::addColumn<QString>("replacement"); // what stands at the library's name; empty: nothing
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("renamed away") << QString()
                                  << QByteArray("error while loading shared libraries: "
                                                "libkorvex.so: cannot open shared object file: "
                                                "No such file or directory");
    QTest::newRow("without ADC_GetScan")
        << QStringLiteral(INCOMPLETE_LIBRARY) << QByteArray("undefined symbol: ADC_GetScan");
    QTest::newRow("not a library")
        << QStringLiteral("text") << QByteArray("libkorvex.so: file too short");
}

void MissingLibraryTest::loaderStops() {
    QFETCH(QString, replacement);
    QFETCH(QByteArray, message);
    QVERIFY(QFile::rename(library, library + QStringLiteral(".away")));
    if (replacement == QStringLiteral("text")) {
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    } else if (!replacement.isEmpty()) {
        QVERIFY(QFile::copy(replacement, library));
    }

    const Run run = Start(program);

    QVERIFY2(run.finished, "the program started without its library");
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, LoaderFailure);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(MissingLibraryTest)
#include "test_missing_library.moc"
