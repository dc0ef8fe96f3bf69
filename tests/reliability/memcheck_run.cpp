// The real adcview under valgrind memcheck, driven through a whole bench session in the X server
// it runs on: start-up, the device dialog, Go, 55 ticks, a failed scan and its box, Go again,
// Stop, and the close box. Prints valgrind's figures; fails on any error that the suppression
// file (Qt's and the platform's own) leaves, and on a definitely lost block.
//
// memcheck_run [-platform xcb] LOG

#include "RealProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>

namespace {
// The session finds the program's windows by these titles, so a changed title shows up as a wait
// that runs out.
const QString MainTitle = QStringLiteral("MainForm");
const QString DialogTitle = QStringLiteral("USB Device Selection");
const QString ErrorTitle = QStringLiteral("ADC_GetScan Error");

// Slot 0 is compatible but the automatic index resolves to nothing: the dialog comes first.
// Scans 1 to 55 succeed, scan 56 fails.
const QString Devices =
    QStringLiteral("slot0=0x8070:Bench ADC;slot1=0x1234:Other;auto=none;error=7@56");
// Only printed, never used to drive the run: it has to stay one below the failing scan in Devices
// (56 - 1 = 55), and a step text in Session repeats the number.
constexpr int GoodScans = 55;

// Everything is slow under valgrind.
constexpr int WindowTimeoutMs = 120'000;
// This wait also covers valgrind's leak search, which begins after the program itself has ended.
constexpr int ExitTimeoutMs = 180'000;

// Started in main before Session, because Step and Fail read its elapsed time and that is
// undefined for a timer that was never started.
QElapsedTimer Clock;

void Step(const char *what) {
    std::printf("memcheck: %s (%.0f s)\n", what, static_cast<double>(Clock.elapsed()) / 1000.0);
    // Output to a pipe or file is held in a buffer, so without the flush the progress lines would
    // not show during the long waits.
    std::fflush(stdout);
}

// Returns 1 so that Session can report a failure and leave in one statement.
int Fail(const char *what) {
    std::printf("memcheck: FAILED: %s (%.0f s)\n", what,
                static_cast<double>(Clock.elapsed()) / 1000.0);
    return 1;
}

// Counts the pixels that are exactly 00FF00 with the alpha byte masked off. An image without
// pixels gives 0, which Session takes as no reading.
int LimePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    return count;
}

// Two looks at the window a second apart.
bool Changing(const RealProgram &program, unsigned long window) {
    const QImage before = program.grab(window);
    QThread::msleep(1000);
    return program.grab(window) != before;
}

// All zeros is also what a log without any findings gives, so the counts mean something only when
// complete is set.
struct Figures {
    bool complete = false; // valgrind wrote its summaries
    long invalidReads = 0;
    long invalidWrites = 0;
    long errors = 0; // every error left after suppression, definite leaks included
    long suppressed = 0;
    long lostBytes = 0;
    long lostBlocks = 0;
};

// Valgrind groups digits with commas: "1,204" becomes "1204" and then 1204. The copy is needed
// because remove() changes the string it is called on.
long Number(const QString &digits) {
    return QString(digits).remove(QLatin1Char(',')).toLong();
}

// A log that can't be opened, or that ends before the error summary, comes back with complete
// false, and main fails the run on that.
Figures Read(const QString &path) {
    Figures figures;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return figures;
    // From "ERROR SUMMARY: 1,204 errors from 37 contexts (suppressed: 12 from 3)" this takes 1,204
    // and 12.
    const QRegularExpression summary(QStringLiteral(
        R"(ERROR SUMMARY: ([\d,]+) errors from [\d,]+ contexts \(suppressed: ([\d,]+))"));
    // Valgrind leaves this line out when every heap block was freed; both lost figures then
    // rightly stay 0.
    const QRegularExpression lost(
        QStringLiteral(R"(definitely lost: ([\d,]+) bytes in ([\d,]+) blocks)"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        // Counts the reports in the log. Valgrind prints a repeated error once and adds its
        // repeats to the summary, so this can be lower than the error total.
        if (line.contains(QStringLiteral("Invalid read of size")))
            ++figures.invalidReads;
        if (line.contains(QStringLiteral("Invalid write of size")))
            ++figures.invalidWrites;
        if (const auto match = summary.match(line); match.hasMatch()) {
            figures.complete = true;
            figures.errors = Number(match.captured(1));
            figures.suppressed = Number(match.captured(2));
        }
        if (const auto match = lost.match(line); match.hasMatch()) {
            figures.lostBytes = Number(match.captured(1));
            figures.lostBlocks = Number(match.captured(2));
        }
    }
    return figures;
}

// Each step leaves the program in the state the next one needs, so the first failure ends the
// session with 1. The log is judged separately, in main.
int Session(RealProgram &adcview) {
    if (!adcview.start())
        return Fail("valgrind did not start");
    const unsigned long dialog = adcview.waitForWindow(DialogTitle, WindowTimeoutMs);
    if (!dialog)
        return Fail("no device dialog");
    Step("device dialog up");
    adcview.key(dialog, QStringLiteral("Return")); // Go, on slot 0
    const unsigned long window = adcview.waitForWindow(MainTitle, WindowTimeoutMs);
    if (!window)
        return Fail("no main window after Go in the dialog");
    Step("main window up");

    adcview.key(window, QStringLiteral("Return")); // Go
    // The wait for the box is also the wait for the 55 good scans, so its limit has to cover them
    // all at valgrind's speed.
    const unsigned long box = adcview.waitForWindow(ErrorTitle, WindowTimeoutMs);
    if (!box)
        return Fail("no scan-error box");
    Step("55 ticks, then the failed scan's box");
    // The box is still open, so the picture holds what the successful scans left on the bars.
    if (LimePixels(adcview.grab(window)) == 0)
        return Fail("the bars show no reading");
    adcview.key(box, QStringLiteral("Return")); // OK
    QElapsedTimer closing;
    closing.start();
    while (adcview.windowExists(ErrorTitle) && closing.elapsed() < WindowTimeoutMs)
        QThread::msleep(200);
    // Asked again because the loop above also ends when its time runs out.
    if (adcview.windowExists(ErrorTitle))
        return Fail("the box did not close");

    adcview.key(window, QStringLiteral("Return")); // Go again
    QThread::msleep(1000);
    if (!Changing(adcview, window))
        return Fail("the rows do not move after Go");
    Step("polling again");
    adcview.key(window, QStringLiteral("Escape")); // Stop
    // Lets a tick that was under way at the key press finish and repaint, or the two pictures
    // would differ although polling has stopped.
    QThread::msleep(1000);
    if (Changing(adcview, window))
        return Fail("the rows still move after Stop");
    Step("stopped");

    if (!adcview.close(window))
        return Fail("could not send the close box's message");
    // No --error-exitcode is given, so valgrind hands on the program's own status; memory errors
    // show only in the log.
    const int status = adcview.waitForExit(ExitTimeoutMs);
    if (status != 0) {
        std::printf("%s", qPrintable(adcview.standardError()));
        return Fail("the program did not end with status 0");
    }
    Step("closed, status 0");
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    // QGuiApplication has taken its own options, such as -platform, out of the list, which leaves
    // the program name and the log path.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: memcheck_run [-platform xcb] LOG\n");
        return 2;
    }
    const QString log = arguments[1];
    // With an old log left in place, a run that never started would be judged on earlier figures.
    QFile::remove(log);
    Clock.start();

    // Counting definite leaks as errors puts them into the error summary that Read parses. The
    // generated suppressions go to the log, beside the errors they would cover.
    RealProgram adcview(
        QStringLiteral(ADCVIEW_BINARY),
        {QStringLiteral("valgrind"), QStringLiteral("--tool=memcheck"),
         QStringLiteral("--leak-check=full"), QStringLiteral("--show-leak-kinds=definite"),
         QStringLiteral("--errors-for-leak-kinds=definite"), QStringLiteral("--num-callers=40"),
         QStringLiteral("--gen-suppressions=all"),
         QStringLiteral("--suppressions=" VALGRIND_SUPPRESSIONS),
         QStringLiteral("--log-file=") + log});
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"), Devices);
    const int session = Session(adcview);

    // Read even after a failed session, so the figures gathered so far are still printed.
    const Figures figures = Read(log);
    std::printf("memcheck: %s; invalid reads %ld, invalid writes %ld, errors in all %ld, "
                "definitely lost %ld bytes in %ld blocks; suppressed as Qt's or the platform's: "
                "%ld; %d ticks before the failed scan; %.0f s; log %s\n",
                figures.complete ? "complete" : "INCOMPLETE", figures.invalidReads,
                figures.invalidWrites, figures.errors, figures.lostBytes, figures.lostBlocks,
                figures.suppressed, GoodScans, static_cast<double>(Clock.elapsed()) / 1000.0,
                qPrintable(log));
    const bool clean = figures.complete && figures.errors == 0 && figures.lostBytes == 0 &&
                       figures.invalidReads == 0 && figures.invalidWrites == 0;
    return session == 0 && clean ? 0 : 1;
}
