// Recording to a file from the main window: the caption, a row per tick, rows of failed scans,
// nothing while polling is stopped, files that cannot be opened or written, devices with nothing to
// sync, and the context menu's items through the extras' own wiring.

#include "ExtrasUnit/Extras.h"
#include "ExtrasUnit/ExtrasMenu.h"
#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/MainUnit.h"
#include "RecordUnit/RecordFileName.h"
#include "RecordUnit/Recording.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const QString Header =
    QStringLiteral("time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error");
const QString Caption = QStringLiteral("MainForm");
// Spaces and letters beyond ASCII: the path is used as given.
const QString FileName = QStringLiteral("M\u00e4rz Messung \u00b5V.csv");

std::size_t Scans() {
    return Korvex().callsOf(KorvexCall::Kind::ADC_GetScan).size();
}

// Scan n (from 1) reads n x 1000 on channel 0 and 65535 - n on channel 1; the scans listed in
// failures fail with their code instead.
void ScriptNumberedScans(std::map<std::size_t, std::uint32_t> failures = {}) {
    Korvex().scan = [failures](std::uint32_t, std::uint16_t *counts) -> std::uint32_t {
        const std::size_t scan = Scans(); // this call is recorded already
        const auto failure = failures.find(scan);
        if (failure != failures.end())
            return failure->second;
        counts[0] = static_cast<std::uint16_t>(scan * 1000);
        counts[1] = static_cast<std::uint16_t>(65535 - scan);
        return 0u;
    };
}

QStringList Lines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot open>")};
    const QByteArray content = file.readAll();
    if (!content.isEmpty() && !content.endsWith('\n'))
        return {QStringLiteral("<ends within a line>")};
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last "\n"
    return lines;
}

// The counts and volts a row of scan n holds, as ScriptNumberedScans reads them.
QString NumberedValues(std::size_t scan) {
    const auto volts = [](std::uint64_t count) {
        const std::uint64_t tenthMicrovolts = count * 625;
        return QStringLiteral("%1.%2")
            .arg(tenthMicrovolts / 10'000'000)
            .arg(tenthMicrovolts % 10'000'000, 7, 10, QLatin1Char('0'));
    };
    const std::uint64_t ch0 = scan * 1000, ch1 = 65535 - scan;
    return QStringLiteral("%1,%2,%3,%4,").arg(ch0).arg(volts(ch0)).arg(ch1).arg(volts(ch1));
}

struct Row {
    QDateTime time;
    double elapsed = -1;
    QString rest; // the counts, volts and error columns as written
};

// A row's time must be ISO 8601 local time with milliseconds and the offset; elapsed_s three
// decimals.
Row Parse(const QString &line) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d),("
                       "\\d+\\.\\d{3}),(.*)$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch())
        return {};
    return {QDateTime::fromString(match.captured(1), Qt::ISODateWithMs),
            match.captured(2).toDouble(), match.captured(3)};
}

struct Idle {
    static bool In(const TMainForm &form) {
        return form.GoButton->isEnabled() && !form.StopButton->isEnabled() &&
               !form.ADPollTime->isActive();
    }
};

// What a message box said, and that it was a warning with OK alone.
struct BoxSeen {
    QString title, text;
    bool warningWithOk = false;
};

std::function<void(QWidget *)> ReadAndClose(BoxSeen &seen, std::function<void()> beneath = {}) {
    return [&seen, beneath](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.warningWithOk =
            box->icon() == QMessageBox::Warning && box->standardButtons() == QMessageBox::Ok;
        if (beneath)
            beneath();
        box->button(QMessageBox::Ok)->click();
    };
}
// Types the file's path into the save dialog and accepts it.
std::function<void(QWidget *)> ChooseInSaveDialog(const QString &path) {
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    };
}
} // namespace

class RecordingTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        ResetProgramState();
        ReadDecimalSeparator(QLocale::c());
        ScriptAutoDevice(0, 0x8070);
        ScriptNumberedScans();
        QVERIFY(folder.isValid());
    }

    void captionWhileRecording();
    void rowPerTickReachesTheFileAtOnce();
    void failedScanWritesItsCode();
    void goStopCyclesAndNewRecordings();
    void closingTheWindowFinishesTheFile();
    void goingAwayFinishesTheFile();
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void fullDeviceAtStart();
    void diskFillsUpWhileRecording();
    void deviceWithNothingToSync_data();
    void deviceWithNothingToSync();
    void pipeWhoseReaderGoesAway();
    void menuFollowsTheRecording();

  private:
    QString InFolder(const QString &name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

void RecordingTest::captionWhileRecording() {
    TMainForm form;
    TRecording recording(&form);
    QSignalSpy changes(&recording, &TRecording::RecordingChanged);
    QCOMPARE(form.windowTitle(), Caption);
    QVERIFY(!recording.IsRecording());

    QVERIFY(recording.Start(InFolder(FileName)));
    QVERIFY(recording.IsRecording());
    QCOMPARE(form.windowTitle(), Caption + QStringLiteral(" \u2014 Recording to ") + FileName);
    recording.Stop();
    QVERIFY(!recording.IsRecording());
    QCOMPARE(form.windowTitle(), Caption);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0][0].toBool(), true);
    QCOMPARE(changes[1][0].toBool(), false);

    // Nothing polled: the header alone, in the file of exactly that name.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).contains(FileName));
    QCOMPARE(Lines(InFolder(FileName)), QStringList{Header});

    // A recording that starts while another runs replaces it; the caption names the new file.
    QVERIFY(recording.Start(InFolder(QStringLiteral("a.csv"))));
    QVERIFY(recording.Start(InFolder(QStringLiteral("b.csv"))));
    QCOMPARE(form.windowTitle(), Caption + QStringLiteral(" \u2014 Recording to b.csv"));
    recording.Stop();
    QCOMPARE(form.windowTitle(), Caption);
}

void RecordingTest::rowPerTickReachesTheFileAtOnce() {
    TMainForm form;
    TRecording recording(&form);
    const QString path = InFolder(FileName);
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY(recording.Start(path));

    form.GoButton->click();
    // Each tick's row is in the file when the tick is over, while the recording goes on.
    double firstSeenAfter = 0; // seconds from before the start until the first row was seen
    for (std::size_t scan = 1; scan <= 4; ++scan) {
        QTRY_COMPARE_WITH_TIMEOUT(Scans(), scan, 1000);
        if (scan == 1)
            firstSeenAfter = double(sinceStart.nsecsElapsed()) / 1e9;
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), int(scan) + 1);
        QCOMPARE(Parse(lines.last()).rest, NumberedValues(scan));
    }
    form.StopButton->click();
    recording.Stop();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const QStringList lines = Lines(path);
    QCOMPARE(lines.first(), Header);
    QCOMPARE(lines.size(), int(Scans()) + 1);
    double lastElapsed = 0;
    QDateTime lastTime = before;
    for (int n = 1; n < lines.size(); ++n) {
        const Row row = Parse(lines[n]);
        QVERIFY2(row.time.isValid(), qPrintable(lines[n]));
        QCOMPARE(row.rest, NumberedValues(std::size_t(n)));
        QVERIFY(row.time >= lastTime && row.time <= after);
        QVERIFY(row.elapsed >= lastElapsed);
        // The first tick comes one 200 ms interval after Go, which came after the start: elapsed
        // time counts from the recording's start, not from some earlier zero.
        QVERIFY2(n > 1 || (row.elapsed > 0.15 && row.elapsed <= firstSeenAfter),
                 qPrintable(lines[n] +
                            QStringLiteral(", seen %1 s after the start").arg(firstSeenAfter)));
        lastElapsed = row.elapsed;
        lastTime = row.time;
    }
}

void RecordingTest::failedScanWritesItsCode() {
    ScriptNumberedScans({{3, 4294967295u}});
    TMainForm form;
    TRecording recording(&form);
    const QString path = InFolder(QStringLiteral("errors.csv"));
    QVERIFY(recording.Start(path));

    BoxSeen box;
    QStringList linesUnderBox;
    ModalDriver driver(ReadAndClose(box, [&] { linesUnderBox = Lines(path); }));
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 2000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(box.title, QStringLiteral("ADC_GetScan Error"));
    QVERIFY(Idle::In(form));
    QVERIFY(recording.IsRecording()); // a failed scan stops polling, not the recording

    // The row of the failed scan is written before its box: the box may wait for a long time.
    QCOMPARE(linesUnderBox.size(), 4);
    QCOMPARE(Parse(linesUnderBox[3]).rest, QStringLiteral(",,,,4294967295"));

    // No rows while polling is stopped; Go resumes them.
    QTest::qWait(600);
    QCOMPARE(Lines(path).size(), 4);
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(5), 2000);
    form.StopButton->click();
    recording.Stop();

    const QStringList lines = Lines(path);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(Parse(lines[1]).rest, NumberedValues(1));
    QCOMPARE(Parse(lines[2]).rest, NumberedValues(2));
    QCOMPARE(Parse(lines[3]).rest, QStringLiteral(",,,,4294967295"));
    QCOMPARE(Parse(lines[4]).rest, NumberedValues(4));
    // The gap shows in the time columns: more than the stop's 600 ms between rows 3 and 4.
    QVERIFY(Parse(lines[4]).elapsed - Parse(lines[3]).elapsed > 0.6);
}

void RecordingTest::goStopCyclesAndNewRecordings() {
    TMainForm form;
    TRecording recording(&form);
    const QString first = InFolder(QStringLiteral("first.csv"));
    const QString second = InFolder(QStringLiteral("second.csv"));

    // Polling before the recording starts writes nothing; the recording takes from the next tick.
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(2), 1000);
    QVERIFY(recording.Start(first));
    const std::size_t firstScan = Scans() + 1;
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), firstScan + 1, 1000);
    form.StopButton->click();
    for (int cycle = 0; cycle < 2; ++cycle) {
        const std::size_t scans = Scans();
        form.GoButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(Scans(), scans + 2, 1000);
        form.StopButton->click();
    }
    const std::size_t lastOfFirst = Scans();
    recording.Stop();

    // Polling on without a recording, then a second recording over two more cycles.
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), lastOfFirst + 2, 1000);
    form.StopButton->click();
    QVERIFY(recording.Start(second));
    const std::size_t firstOfSecond = Scans() + 1;
    for (int cycle = 0; cycle < 2; ++cycle) {
        const std::size_t scans = Scans();
        form.GoButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(Scans(), scans + 1, 1000);
        form.StopButton->click();
    }
    const std::size_t lastOfSecond = Scans();
    recording.Stop();
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), lastOfSecond + 1, 1000);
    form.StopButton->click();

    const auto expectScans = [](const QStringList &lines, std::size_t from, std::size_t to) {
        QCOMPARE(lines.first(), Header);
        QCOMPARE(std::size_t(lines.size() - 1), to - from + 1);
        for (std::size_t scan = from; scan <= to; ++scan)
            QCOMPARE(Parse(lines[int(scan - from + 1)]).rest, NumberedValues(scan));
    };
    expectScans(Lines(first), firstScan, lastOfFirst);
    if (QTest::currentTestFailed())
        return;
    expectScans(Lines(second), firstOfSecond, lastOfSecond);
}

void RecordingTest::closingTheWindowFinishesTheFile() {
    auto form = std::make_unique<TMainForm>();
    TRecording recording(form.get());
    QSignalSpy changes(&recording, &TRecording::RecordingChanged);
    const QString path = InFolder(QStringLiteral("closed.csv"));
    QVERIFY(recording.Start(path));
    form->show();
    form->GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(2), 1000);
    QVERIFY(form->close());
    QVERIFY(!recording.IsRecording());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(Lines(path).size(), 3);
    // The window gone before the recording: nothing refers to it any more.
    form.reset();
    recording.Stop();
    QVERIFY(!recording.IsRecording());
}

// Its owner may end the recording by deleting it: the caption is put back, the file keeps its
// rows, and later ticks reach it no more.
void RecordingTest::goingAwayFinishesTheFile() {
    TMainForm form;
    const QString path = InFolder(QStringLiteral("gone.csv"));
    {
        TRecording recording(&form);
        QVERIFY(recording.Start(path));
        form.ADPollTimeTimer(nullptr);
        form.ADPollTimeTimer(nullptr);
    }
    QCOMPARE(form.windowTitle(), Caption);
    form.ADPollTimeTimer(nullptr);
    const QStringList lines = Lines(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(Parse(lines[2]).rest, NumberedValues(2));
}

void RecordingTest::fileThatCannotBeOpened_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("missing"); // what must not exist afterwards
    QTest::newRow("folder gone") << QStringLiteral("gone/a.csv") << QStringLiteral("gone");
    QTest::newRow("parent is a file")
        << QStringLiteral("plain.txt/a.csv") << QStringLiteral("plain.txt/a.csv");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("folder/*");
}

void RecordingTest::fileThatCannotBeOpened() {
    QFETCH(QString, path);
    QFETCH(QString, missing);
    {
        QFile plain(InFolder(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("folder")));

    TMainForm form;
    TRecording recording(&form);
    QSignalSpy changes(&recording, &TRecording::RecordingChanged);
    form.GoButton->click();
    BoxSeen box;
    bool pollingBeneath = false;
    ModalDriver driver(ReadAndClose(box, [&] { pollingBeneath = form.ADPollTime->isActive(); }));
    QVERIFY(!recording.Start(InFolder(path)));
    QVERIFY(driver.ran());

    QVERIFY(box.warningWithOk);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(InFolder(path))), qPrintable(box.text));
    QVERIFY2(box.text.contains(QRegularExpression(QStringLiteral("\n\n\\w.*\\."))),
             qPrintable(box.text)); // the system's reason
    QVERIFY(pollingBeneath);
    QVERIFY(!recording.IsRecording());
    QCOMPARE(changes.size(), 0);
    QCOMPARE(form.windowTitle(), Caption);
    if (missing.endsWith(QLatin1Char('*')))
        QVERIFY(QDir(InFolder(QStringLiteral("folder"))).isEmpty());
    else
        QVERIFY(!QFileInfo::exists(InFolder(missing)));

    // Polling goes on and the rows still move.
    QTRY_VERIFY_WITH_TIMEOUT(Scans() >= 2, 1000);
    form.StopButton->click();
    QVERIFY(VoltLabels[0]->text().endsWith(QStringLiteral(" Volts")));
}

void RecordingTest::fullDeviceAtStart() {
#ifndef Q_OS_LINUX
    QSKIP("/dev/full is Linux's");
#else
    TMainForm form;
    TRecording recording(&form);
    form.GoButton->click();
    BoxSeen box;
    ModalDriver driver(ReadAndClose(box));
    QVERIFY(!recording.Start(QStringLiteral("/dev/full")));
    QVERIFY(driver.ran());
    QVERIFY(box.warningWithOk);
    QVERIFY2(box.text.contains(QStringLiteral("/dev/full")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("No space left on device")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Rows kept in the file: 0.")), qPrintable(box.text));
    QVERIFY(!recording.IsRecording());
    QCOMPARE(form.windowTitle(), Caption);
    const std::size_t scans = Scans();
    QTRY_VERIFY_WITH_TIMEOUT(Scans() > scans, 1000);
    QVERIFY(form.ADPollTime->isActive());
    form.StopButton->click();
#endif
}

// The disk fills up in the middle of a row: the part that was written goes again, the rows
// before it stay, the box says how many, and polling goes on beneath the box.
void RecordingTest::diskFillsUpWhileRecording() {
#ifndef Q_OS_LINUX
    QSKIP("the file size limit that stands in for a full disk is Linux's");
#else
    TMainForm form;
    TRecording recording(&form);
    // A recording before this one in the same run: its rows are not counted as this one's.
    const QString before = InFolder(QStringLiteral("before.csv"));
    QVERIFY(recording.Start(before));
    for (int tick = 0; tick < 3; ++tick)
        form.ADPollTimeTimer(nullptr);
    recording.Stop();
    QCOMPARE(Lines(before).size(), 4);

    QSignalSpy changes(&recording, &TRecording::RecordingChanged);
    const QString path = InFolder(QStringLiteral("filling.csv"));
    // Rows are all of one length here: the time, elapsed below 10 s, five-digit counts.
    Korvex().scan = [](std::uint32_t, std::uint16_t *counts) {
        counts[0] = 10000;
        counts[1] = 20000;
        return 0u;
    };
    const qint64 rowLength = QByteArray("2026-12-16T09:01:02.345+01:00,0.200,"
                                        "10000,0.6250000,20000,1.2500000,\n")
                                 .size();
    const qint64 limit = Header.size() + 1 + 2 * rowLength + 10;

    // The system refuses to let a file grow past the limit (EFBIG) instead of a full disk.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(limit);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    struct Restore {
        rlimit limits;
        void (*handler)(int);
        ~Restore() {
            setrlimit(RLIMIT_FSIZE, &limits);
            std::signal(SIGXFSZ, handler);
        }
    } restore{saved, savedSignal};

    QVERIFY(recording.Start(path));
    BoxSeen box;
    std::size_t scansWhenBoxCame = 0, scansUnderBox = 0;
    ModalDriver driver(ReadAndClose(box, [&] {
        scansWhenBoxCame = Scans();
        QTest::qWait(700);
        scansUnderBox = Scans();
    }));
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 3000);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QVERIFY(box.warningWithOk);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("File too large")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Rows kept in the file: 2.")), qPrintable(box.text));
    QVERIFY(scansUnderBox >= scansWhenBoxCame + 2); // polling went on beneath the box
    QVERIFY(form.ADPollTime->isActive());
    form.StopButton->click();
    QVERIFY(!recording.IsRecording());
    QCOMPARE(form.windowTitle(), Caption);
    QCOMPARE(changes.size(), 2);

    const QStringList lines = Lines(path); // whole lines only, or this says so
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], Header);
    for (int n = 1; n <= 2; ++n)
        QCOMPARE(Parse(lines[n]).rest, QStringLiteral("10000,0.6250000,20000,1.2500000,"));
    QCOMPARE(QFileInfo(path).size(), Header.size() + 1 + 2 * rowLength);
#endif
}

// A device or a pipe has nothing to put on a disk, and the system says so when asked to sync it
// (EINVAL on Linux): a recording there goes on through Stop and ends without a box.
void RecordingTest::deviceWithNothingToSync_data() {
    QTest::addColumn<QString>("path"); // "fifo": a named pipe in the folder, with a reader
#ifdef Q_OS_WIN
    QTest::newRow("NUL") << QStringLiteral("\\\\.\\NUL");
#else
    QTest::newRow("/dev/null") << QStringLiteral("/dev/null");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
#endif
}

void RecordingTest::deviceWithNothingToSync() {
    QFETCH(QString, path);
#ifdef Q_OS_LINUX
    int reader = -1;
    if (path == QStringLiteral("fifo")) {
        path = InFolder(path);
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    }
    struct Close {
        int descriptor;
        ~Close() {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    } closeReader{reader};
#endif
    TMainForm form;
    TRecording recording(&form);
    QSignalSpy changes(&recording, &TRecording::RecordingChanged);
    QVERIFY(recording.Start(path));
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(Scans() >= 2, 1000);
    form.StopButton->click(); // syncs
    QTest::qWait(50);         // a box for a failed sync would come now (and end the test)
    QVERIFY(recording.IsRecording());
    recording.Stop(); // syncs again, and closes
    QVERIFY(!recording.IsRecording());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(form.windowTitle(), Caption);
#ifdef Q_OS_LINUX
    if (reader >= 0) {
        QByteArray received(4096, '\0');
        const ssize_t size = ::read(reader, received.data(), std::size_t(received.size()));
        QVERIFY(size > 0);
        received.resize(int(size));
        const QStringList lines = QString::fromUtf8(received).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), Header);
        QCOMPARE(Parse(lines[1]).rest, NumberedValues(1));
    }
#endif
}

// The program reading a named pipe ends in the middle of a recording: the next row fails, the box
// says why and how many rows went through, and the program goes on polling.
void RecordingTest::pipeWhoseReaderGoesAway() {
#if defined(Q_OS_LINUX)
    std::signal(SIGPIPE, SIG_DFL); // as a program starts: a write into a readerless pipe kills it
    const QString path = InFolder(QStringLiteral("pipe to a reader that goes away"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const auto receive = [reader](QByteArray &received) {
        const ssize_t size = ::read(reader, received.data(), std::size_t(received.size()));
        ::close(reader);
        return size;
    };
#elif defined(Q_OS_WIN)
    const QString path =
        QStringLiteral("\\\\.\\pipe\\adcview-recording-%1").arg(GetCurrentProcessId());
    const HANDLE reader =
        CreateNamedPipeW(reinterpret_cast<const wchar_t *>(path.utf16()), PIPE_ACCESS_INBOUND,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
    QVERIFY(reader != INVALID_HANDLE_VALUE);
    const auto receive = [reader](QByteArray &received) {
        DWORD size = 0;
        const bool read = ReadFile(reader, received.data(), DWORD(received.size()), &size, nullptr);
        CloseHandle(reader);
        return read ? qint64(size) : qint64(-1);
    };
#else
    QSKIP("named pipes are the system's own");
#endif
    TMainForm form;
    TRecording recording(&form);
    QVERIFY(recording.Start(path));
    form.ADPollTimeTimer(nullptr);
    QByteArray received(4096, '\0');
    const auto size = receive(received);
    QVERIFY(size > 0);
    received.resize(int(size));
    const QStringList lines = QString::fromUtf8(received).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), Header);
    QCOMPARE(Parse(lines[1]).rest, NumberedValues(1));

    BoxSeen box;
    ModalDriver driver(ReadAndClose(box));
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 3000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(box.warningWithOk);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("closed pipe")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Rows kept in the file: 1.")), qPrintable(box.text));
    QVERIFY(!recording.IsRecording());
    QCOMPARE(form.windowTitle(), Caption);
    const std::size_t scans = Scans();
    QTRY_VERIFY_WITH_TIMEOUT(Scans() > scans, 1000);
    form.StopButton->click();
}

// The menu offers Stop Recording while a recording runs and Record to File... otherwise, as the
// extras wire it to the recording: the save dialog, then Stop Recording.
void RecordingTest::menuFollowsTheRecording() {
    TMainForm form;
    TExtras extras(&form);
    const auto items = [&extras] {
        extras.Menu()->Popup(QPoint(10, 10));
        QStringList texts;
        for (const QAction *action : extras.Menu()->Menu()->actions())
            if (action->isVisible())
                texts << action->text();
        extras.Menu()->Menu()->close();
        return texts;
    };
    const auto choose = [&extras](const QString &text) {
        extras.Menu()->Popup(QPoint(10, 10));
        for (QAction *action : extras.Menu()->Menu()->actions())
            if (action->isVisible() && action->text() == text)
                action->trigger();
        extras.Menu()->Menu()->close();
    };
    const QString trend = QStringLiteral("Trend"), record = QStringLiteral("Record to File..."),
                  stop = QStringLiteral("Stop Recording"),
                  open = QStringLiteral("Open Recording...");
    const QString path = InFolder(QStringLiteral("from the menu.csv"));
    QCOMPARE(items(), (QStringList{trend, record, open}));

    // The dialog proposes the name of the local time it opened at, as the rows write it.
    QString proposed;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ModalDriver driver([&proposed, choice = ChooseInSaveDialog(path)](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        choice(modal);
    });
    choose(record);
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 5000);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(proposed == RecordFileName(before) || proposed == RecordFileName(after),
             qPrintable(proposed));
    QTRY_VERIFY(extras.Recording() && extras.Recording()->IsRecording());
    QCOMPARE(items(), (QStringList{trend, stop, open}));

    choose(stop);
    QVERIFY(!extras.Recording()->IsRecording());
    QCOMPARE(items(), (QStringList{trend, record, open}));
    QCOMPARE(Lines(path), QStringList{Header});

    // And again: a second recording, through the same menu.
    ModalDriver again(ChooseInSaveDialog(path + QStringLiteral(".2")));
    choose(record);
    QTRY_VERIFY_WITH_TIMEOUT(again.ran(), 5000);
    QTRY_COMPARE(items(), (QStringList{trend, stop, open}));
    choose(stop);
    QCOMPARE(items(), (QStringList{trend, record, open}));
}

QTEST_MAIN(RecordingTest)
#include "test_recording.moc"
