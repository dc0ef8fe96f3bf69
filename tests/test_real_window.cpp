// The real adcview binary, with the simulated device library, in a real X window.

#include "MappedWindows.h"
#include "RealProgram.h"
#include "WorkArea.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const QString MainTitle = QStringLiteral("MainForm");
const QString DialogTitle = QStringLiteral("USB Device Selection");
const QString TrendTitle = QStringLiteral("Trend");

// The rows as laid out in the main window's client area: the scroll box starts at x 129 inside a
// 2-pixel border, the labels' panel is 249 wide, each panel has a 1-pixel bevel, rows are 17 high.
const QRect LabelRow0(132, 3, 247, 17);
const QRect LabelRow1(132, 20, 247, 17);
const QRect BarRow0(382, 3, 300, 17);
const QRect BarRow1(382, 20, 300, 17);
const QRect BelowRows(132, 40, 549, 70);

int CountPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

bool IsLime(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0x00FF00;
}
bool IsDark(QRgb pixel) {
    return qGray(pixel) < 100;
}

const QSize MainSize(684, 117);
const QSize DialogSize(376, 169);

// By title, or by size for a window that was gone before its title could be read.
bool Is(const MappedWindows::Window &window, const QString &title, QSize size) {
    return window.title == title || (window.title.isEmpty() && window.size == size);
}

QString Describe(const QList<MappedWindows::Window> &windows) {
    QStringList described;
    for (const auto &window : windows)
        described << QStringLiteral("0x%1 \"%2\" %3x%4")
                         .arg(window.id, 0, 16)
                         .arg(window.title)
                         .arg(window.size.width())
                         .arg(window.size.height());
    return QStringLiteral("mapped: ") + described.join(QStringLiteral(", "));
}

// This build's adcview, or another build that ADCVIEW_PROGRAM names, run under the command in
// ADCVIEW_PROGRAM_WRAPPER (Wine, for adcview.exe).
QString Program() {
    const QString named = qEnvironmentVariable("ADCVIEW_PROGRAM");
    return named.isEmpty() ? QStringLiteral(ADCVIEW_BINARY) : named;
}

QStringList Wrapper() {
    return qEnvironmentVariable("ADCVIEW_PROGRAM_WRAPPER")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What the program showed: Wine also maps 1 x 1 windows of its own, which no form of ours is.
QList<MappedWindows::Window> Shown(const QList<MappedWindows::Window> &windows) {
    QList<MappedWindows::Window> shown;
    for (const auto &window : windows)
        if (window.size != QSize(1, 1))
            shown << window;
    return shown;
}

// Painted: the rows have text and the empty area below them is not dark (a window shown before
// its first paint, as Wine maps them, is all black).
bool Painted(const QImage &shot) {
    return CountPixels(shot, LabelRow1, IsDark) > 0 && CountPixels(shot, BelowRows, IsDark) == 0;
}

// The window as it stands once it has not changed for 600 ms (given a few seconds); a polling
// window changes at every 200 ms tick.
QImage Settled(const RealProgram &program, unsigned long window) {
    QImage last = program.grab(window);
    int unchanged = 0;
    for (int tries = 0; tries < 25 && unchanged < 3; ++tries) {
        QTest::qWait(200);
        const QImage now = program.grab(window);
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

// Where the window frame is the system's own (Windows under Wine: Windows places the frame, Wine
// shows the client area alone), the client area's position says nothing of the centring.
bool FramePlacedBySystem() {
    return !Wrapper().isEmpty();
}

// A window's place and size on the screen, as xdotool reports it.
QRect ScreenRect(unsigned long window) {
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QString::number(window)});
    if (!geometry.waitForFinished(5000))
        return {};
    const QString reported = QString::fromUtf8(geometry.readAllStandardOutput());
    const QRegularExpressionMatch position =
        QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(reported);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(reported);
    if (!position.hasMatch() || !size.hasMatch())
        return {};
    return {position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
            size.captured(2).toInt()};
}

// A grab of window with the part that another window covers blanked out: a grab shows what is
// on the screen, and what covers the window may change by itself (Wine's message box does).
QImage Uncovered(const RealProgram &program, unsigned long window, unsigned long cover) {
    QImage shot = program.grab(window);
    const QRect covered = ScreenRect(cover).translated(-ScreenRect(window).topLeft());
    QPainter(&shot).fillRect(covered, Qt::magenta);
    return shot;
}

// The test screen's work area, as panels at its left, top and bottom leave it: centred on it, a
// window is off the screen's centre both ways. (Under a window manager, realwindow/openbox-session
// leaves the same.)
QRect TestWorkArea() {
    return QGuiApplication::primaryScreen()->geometry().adjusted(40, 24, 0, -40);
}

QString Describe(const QRect &rect) {
    return QStringLiteral("%1 x %2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// Types keys into whichever window has the keyboard (an open menu has it).
bool TypeKeys(const QStringList &keys) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

// Without a window manager nothing but the program itself places its windows: centred on the
// whole screen, not on its work area.
bool WindowCentred(unsigned long window, QSize size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QString::number(window)});
    if (!geometry.waitForFinished(5000))
        return false;
    const QString expected = QStringLiteral("Position: %1,%2")
                                 .arg((screen.width() - size.width()) / 2)
                                 .arg((screen.height() - size.height()) / 2);
    const QString reported = QString::fromUtf8(geometry.readAllStandardOutput());
    if (!reported.contains(expected))
        qWarning("expected %s, xdotool says %s", qPrintable(expected), qPrintable(reported));
    return reported.contains(expected);
}
} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void automaticDeviceOpensTheMainWindow();
    void dialogClosedEndsWithoutMainWindow();
    void dialogGoOpensTheMainWindow();
    void pollingMovesTheBars();
    void scanErrorShowsTheBoxAndStops();
    void stopDuringASlowScanEndsPolling();
    void trendWindowInsideTheWorkArea();

  private:
    std::unique_ptr<WorkArea> workArea;
};

// The screen a desktop with panels gives: its work area smaller than the screen, set before any
// program starts.
void RealWindowTest::initTestCase() {
    workArea = std::make_unique<WorkArea>(TestWorkArea());
    QVERIFY(workArea->isSet());
}

void RealWindowTest::cleanupTestCase() {
    workArea.reset();
}

void RealWindowTest::automaticDeviceOpensTheMainWindow() {
    MappedWindows mapped;
    RealProgram adcview(Program(), Wrapper());
    // The program takes no command line; Qt's own options would move it off this screen.
    adcview.setArguments({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                          QStringLiteral("-reverse"), QStringLiteral("--help")});
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    mapped.seen(); // reads the window's title while it is there
    QVERIFY(!adcview.windowExists(DialogTitle));

    QImage shot;
    QTRY_VERIFY((shot = adcview.grab(window), Painted(shot)));
    QCOMPARE(shot.size(), QSize(684, 117));
    shot.save(QStringLiteral("real-window-start.png"));
    QVERIFY(CountPixels(shot, LabelRow0, IsDark) > 10); // "Ch 0"
    QVERIFY(CountPixels(shot, LabelRow1, IsDark) > 10); // "Ch 1"
    QCOMPARE(CountPixels(shot, BelowRows, IsDark), 0);
    QCOMPARE(CountPixels(shot, BarRow0, IsLime), 0); // empty bars
    QCOMPARE(CountPixels(shot, BarRow1, IsLime), 0);

    QVERIFY(FramePlacedBySystem() || WindowCentred(window, QSize(684, 117)));

    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
    // The main window is the only one the program ever showed: no dialog, not even for a moment.
    const auto windows = Shown(mapped.seen());
    QVERIFY2(windows.size() == 1 && Is(windows[0], MainTitle, MainSize),
             qPrintable(Describe(windows)));
}

void RealWindowTest::dialogClosedEndsWithoutMainWindow() {
    MappedWindows mapped; // from before the program starts: a window shown for a moment counts
    RealProgram adcview(Program(), Wrapper());
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"),
                           QStringLiteral("slot3=0x8070:Bench ADC;auto=none"));
    QVERIFY(adcview.start());
    const unsigned long dialog = adcview.waitForWindow(DialogTitle);
    QVERIFY(dialog);
    mapped.seen(); // reads the dialog's title while it is there
    QVERIFY(!adcview.windowExists(MainTitle));
    const QImage shot = adcview.grab(dialog);
    shot.save(QStringLiteral("real-window-dialog.png"));
    QCOMPARE(shot.size(), QSize(376, 169));
    QVERIFY(FramePlacedBySystem() || WindowCentred(dialog, QSize(376, 169)));

    QVERIFY(adcview.key(dialog, QStringLiteral("Escape"))); // does nothing
    QTest::qWait(200);
    QVERIFY(adcview.windowExists(DialogTitle));
    QVERIFY(adcview.close(dialog));
    QCOMPARE(adcview.waitForExit(), 0);
    // Closing the dialog ends the program before its main window is ever mapped.
    const auto windows = Shown(mapped.seen());
    QVERIFY2(windows.size() == 1 && Is(windows[0], DialogTitle, DialogSize),
             qPrintable(Describe(windows)));
}

void RealWindowTest::dialogGoOpensTheMainWindow() {
    RealProgram adcview(Program(), Wrapper());
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"),
                           QStringLiteral("slot0=0x8036:First;slot1=0x1:Other;auto=none"));
    QVERIFY(adcview.start());
    const unsigned long dialog = adcview.waitForWindow(DialogTitle);
    QVERIFY(dialog);
    QVERIFY(adcview.key(dialog, QStringLiteral("Return"))); // Go, on row 0
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QVERIFY(!adcview.windowExists(DialogTitle));
    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
}

void RealWindowTest::pollingMovesTheBars() {
    RealProgram adcview(Program(), Wrapper());
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QTRY_VERIFY(Painted(adcview.grab(window)));
    const QImage before = adcview.grab(window);

    QVERIFY(adcview.key(window, QStringLiteral("Return"))); // Go
    QTest::qWait(1300);                                     // about six ticks
    const QImage first = adcview.grab(window);
    QTest::qWait(600);
    const QImage second = adcview.grab(window);
    first.save(QStringLiteral("real-window-polling.png"));

    // The simulated channels sweep the whole range: the rows read something else than at start,
    // the bars fill with lime, and they move from one moment to the next.
    QVERIFY(first.copy(LabelRow0) != before.copy(LabelRow0));
    QVERIFY(CountPixels(first, BarRow0, IsLime) + CountPixels(first, BarRow1, IsLime) > 0);
    QVERIFY(first.copy(BarRow0) != second.copy(BarRow0) ||
            first.copy(BarRow1) != second.copy(BarRow1));

    QVERIFY(adcview.key(window, QStringLiteral("Escape"))); // Stop
    QTest::qWait(300);
    const QImage stopped = adcview.grab(window);
    QTest::qWait(600);
    QCOMPARE(adcview.grab(window), stopped); // no tick after Stop; the last reading stays
    QVERIFY(CountPixels(stopped, LabelRow0, IsDark) > 0);

    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
}

void RealWindowTest::scanErrorShowsTheBoxAndStops() {
    RealProgram adcview(Program(), Wrapper());
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"),
                           QStringLiteral("slot0=0x8070:Bench ADC;error=0xFFFFFFFF@3"));
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QVERIFY(adcview.key(window, QStringLiteral("Return")));
    const unsigned long box = adcview.waitForWindow(QStringLiteral("ADC_GetScan Error"), 5000);
    QVERIFY(box);
    // The window beneath repaints once more as it loses the focus; polling would keep changing it.
    Settled(adcview, window);
    const QImage beneath = Uncovered(adcview, window, box);
    // Enough of the rows stays in sight to show a tick.
    QVERIFY(CountPixels(beneath, BarRow0,
                        [](QRgb pixel) { return (pixel & 0xFFFFFF) != 0xFF00FF; }) > 1000);
    QTest::qWait(600);
    QCOMPARE(Uncovered(adcview, window, box), beneath);  // polling stopped before the box showed
    QVERIFY(adcview.key(box, QStringLiteral("Return"))); // OK
    QTRY_VERIFY(!adcview.windowExists(QStringLiteral("ADC_GetScan Error")));

    QVERIFY(adcview.key(window, QStringLiteral("Return"))); // Go resumes
    QTest::qWait(700);
    const QImage resumed = adcview.grab(window);
    QTest::qWait(500);
    QVERIFY(adcview.grab(window) != resumed);
    QVERIFY(!adcview.windowExists(QStringLiteral("ADC_GetScan Error")));
    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
}

// Stop pressed while a scan blocks the program: the press is handled once that tick has finished
// and updated its rows, and no later scan starts (the simulator records every scan's start).
void RealWindowTest::stopDuringASlowScanEndsPolling() {
    constexpr int ScanMs = 3000;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString record = folder.filePath(QStringLiteral("scans"));
    // Wine sees this machine's files on drive Z:.
    const QString recordAsSeen = Wrapper().isEmpty() ? record : QStringLiteral("Z:") + record;
    RealProgram adcview(Program(), Wrapper());
    adcview.setEnvironment(
        QStringLiteral("KORVEX_SIM"),
        QStringLiteral("slot0=0x8070:Bench ADC;delay=%1;record=%2").arg(ScanMs).arg(recordAsSeen));
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QTRY_VERIFY(Painted(adcview.grab(window)));
    const QImage before = adcview.grab(window);

    QVERIFY(adcview.key(window, QStringLiteral("Return"))); // Go: the first scan starts at 200 ms
    QElapsedTimer sinceGo;
    sinceGo.start();
    QTest::qWait(1000);
    QVERIFY(adcview.key(window, QStringLiteral("Escape"))); // Stop, in the middle of that scan
    const qint64 pressedAt = sinceGo.elapsed();
    QVERIFY2(pressedAt < 200 + ScanMs - 300,
             qPrintable(QStringLiteral("Stop pressed %1 ms after Go").arg(pressedAt)));

    // The tick that was running finishes and sets its rows; nothing changes after that.
    QTest::qWait(static_cast<int>(200 + ScanMs - pressedAt) + 300);
    const QImage stopped = Settled(adcview, window);
    QVERIFY(stopped.copy(LabelRow0) != before.copy(LabelRow0));
    QTest::qWait(ScanMs);
    QCOMPARE(adcview.grab(window), stopped);

    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
    QFile scans(record);
    QVERIFY(scans.open(QIODevice::ReadOnly));
    const QList<QByteArray> starts = scans.readAll().trimmed().split('\n');
    // None: Stop came before the first scan. Two: one more scan ran after the press.
    QVERIFY2(starts.size() == 1 && !starts[0].isEmpty(),
             qPrintable(
                 QStringLiteral("%1 scans recorded").arg(starts[0].isEmpty() ? 0 : starts.size())));
}

// Opened from the context menu, beside the main window where it fits, else below it (on the test
// screen, below), and stopped by the work area's bottom edge, not the screen's: the whole window,
// with the frame a window manager draws where one runs.
void RealWindowTest::trendWindowInsideTheWorkArea() {
    RealProgram adcview(Program(), Wrapper());
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QTRY_VERIFY(Painted(adcview.grab(window)));
    QVERIFY(adcview.key(window, QStringLiteral("shift+F10")));
    QTest::qWait(300);
    QVERIFY(TypeKeys({QStringLiteral("Return")})); // Trend, the first item, active
    const unsigned long trend = adcview.waitForWindow(TrendTitle);
    QVERIFY(trend);
    QTest::qWait(500); // a move once the window is on the screen, where there is one, is made
    const QRect placed = adcview.frame(trend);
    const QRect main = adcview.frame(window);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("real-window-trend.png"));

    // Wine takes no work area from an X server without a window manager: there the work area
    // Windows knows is the whole screen.
    const QRect area =
        FramePlacedBySystem() ? QGuiApplication::primaryScreen()->geometry() : TestWorkArea();
    const QString where = QStringLiteral("trend window %1, main window %2, work area %3")
                              .arg(Describe(placed), Describe(main), Describe(area));
    QVERIFY2(area.contains(placed), qPrintable(where));
    QVERIFY2(placed.left() == main.left() && placed.top() > main.top(), qPrintable(where));
    // The frame's edge on the work area's. (Under Wine the frame that the system keeps lies
    // around what the X server shows.)
    if (!FramePlacedBySystem())
        QVERIFY2(placed.bottom() == area.bottom(), qPrintable(where));

    QVERIFY(adcview.close(window)); // the trend window closes with it
    QCOMPARE(adcview.waitForExit(), 0);
}

QTEST_MAIN(RealWindowTest)
#include "test_real_window.moc"
