// Started where no window can be opened (over ssh without X forwarding, a display that names no
// server): one line on stderr and status 1, no abort, nothing else; the recording viewer alike,
// in its own name. A platform the user chose still opens.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A display number that no X server on this machine holds (the tests' own servers take the first
// free numbers).
QString UnservedDisplay() {
    for (int number = 4000;; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        if (!QFileInfo::exists(socket) && !QFileInfo::exists(lock))
            return QStringLiteral(":%1").arg(number);
    }
}

// The program without any display, with settings of the case on top; runs at most `wait` ms,
// then is ended.
Run Start(const QStringList &settings, int wait,
          const QString &program = QStringLiteral(ADCVIEW_BINARY)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KORVEX_SIM",
                             "QT_FATAL_WARNINGS", "QT_FATAL_CRITICALS"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0),
                           setting.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    Run run;
    if (!process.waitForStarted(5000))
        return run;
    run.finished = process.waitForFinished(wait);
    if (!run.finished) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class NoDisplayTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void oneLineAndStatus1_data();
    void oneLineAndStatus1();
    void chosenPlatformStillOpens_data();
    void chosenPlatformStillOpens();
    void fatalCriticalStillShown();
    void theViewerInItsOwnName();

  private:
    QTemporaryDir runtimeDir; // an XDG_RUNTIME_DIR with no compositor in it
};

void NoDisplayTest::oneLineAndStatus1_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QByteArray>("line");
    const QString display = UnservedDisplay();
    const QByteArray noDisplay =
        "adcview: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n";
    QTest::newRow("no display at all") << QStringList() << noDisplay;
    QTest::newRow("empty DISPLAY") << QStringList{QStringLiteral("DISPLAY=")} << noDisplay;
    QTest::newRow("X11 asked for, no display")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << noDisplay;
    // As in a login session: a runtime folder, with no compositor in it.
    QTest::newRow("Wayland with EGL asked for, no display")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland-egl"),
                       QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir.path()}
        << noDisplay;
    QTest::newRow("a display that names no server")
        << QStringList{QStringLiteral("DISPLAY=") + display}
        << "adcview: cannot open a window: could not connect to display " + display.toLatin1() +
               '\n';
    // Qt tries Wayland first, then X11; both say why.
    QTest::newRow("no compositor, no X server")
        << QStringList{QStringLiteral("DISPLAY=") + display,
                       QStringLiteral("WAYLAND_DISPLAY=adcview-no-compositor"),
                       QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir.path()}
        << "adcview: cannot open a window: Failed to create wl_display (No such file or "
           "directory); could not connect to display " +
               display.toLatin1() + '\n';
    QTest::newRow("a platform that is not installed")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=adcview-none")}
        << QByteArray("adcview: cannot open a window: Could not find the Qt platform plugin "
                      "\"adcview-none\" in \"\"\n");
}

void NoDisplayTest::oneLineAndStatus1() {
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, line);
    QVERIFY(runtimeDir.isValid());

    const Run run = Start(settings, 20000);

    QVERIFY2(run.finished, "the program kept running without a display");
    QVERIFY2(run.status == QProcess::NormalExit, "the program crashed or aborted");
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, line);
    QCOMPARE(run.out, QByteArray());
}

void NoDisplayTest::chosenPlatformStillOpens_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QByteArray>("said"); // what Qt said on the way, shown as Qt shows it
    QTest::newRow("offscreen") << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}
                               << QByteArray();
    QTest::newRow("the first of two not installed")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=adcview-none;offscreen")}
        << QByteArray("qt.qpa.plugin: Could not find the Qt platform plugin \"adcview-none\"");
}

void NoDisplayTest::chosenPlatformStillOpens() {
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, said);
    QVERIFY(runtimeDir.isValid());
    settings << QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir.path();

    // Running with its window open: after two seconds it is still there, and is ended.
    const Run run = Start(settings, 2000);

    QVERIFY2(!run.finished, run.err.constData());
    QVERIFY2(!run.err.contains("cannot open a window"), run.err.constData());
    QVERIFY2(run.err.contains(said), run.err.constData());
}

void NoDisplayTest::fatalCriticalStillShown() {
    QVERIFY(runtimeDir.isValid());
    // Qt reports a testability library it cannot load as critical, while the platform opens;
    // made fatal, Qt aborts right after showing it.
    const Run run =
        Start({QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("QT_LOAD_TESTABILITY=1"),
               QStringLiteral("QT_FATAL_CRITICALS=1"),
               QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir.path()},
              20000);

    QVERIFY2(run.finished, "the critical message did not end the program");
    QVERIFY2(run.err.contains("Library qttestability load failed"), run.err.constData());
}

void NoDisplayTest::theViewerInItsOwnName() {
    QVERIFY(runtimeDir.isValid());
    const QString display = UnservedDisplay();
    const std::pair<QStringList, QByteArray> cases[] = {
        {{},
         "adcview-view: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are "
         "unset)\n"},
        {{QStringLiteral("DISPLAY=") + display},
         "adcview-view: cannot open a window: could not connect to display " + display.toLatin1() +
             '\n'}};
    for (const auto &[settings, line] : cases) {
        const Run run = Start(settings, 20000, QStringLiteral(ADCVIEW_VIEW_BINARY));
        QVERIFY2(run.finished, "the viewer kept running without a display");
        QVERIFY2(run.status == QProcess::NormalExit, "the viewer crashed or aborted");
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, line);
        QCOMPARE(run.out, QByteArray());
    }
}

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "test_no_display.moc"
