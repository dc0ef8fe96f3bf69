// The real adcview binary, with the simulated device library, in a real X window.

#include "RealProgram.h"

#include <QtTest>

namespace {
const QString MainTitle = QStringLiteral("MainForm");
const QString DialogTitle = QStringLiteral("USB Device Selection");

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

bool IsLime(QRgb pixel) { return (pixel & 0xFFFFFF) == 0x00FF00; }
bool IsDark(QRgb pixel) { return qGray(pixel) < 100; }

QString Program() { return QStringLiteral(ADCVIEW_BINARY); }
} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void automaticDeviceOpensTheMainWindow();
    void dialogClosedEndsWithoutMainWindow();
    void dialogGoOpensTheMainWindow();
};

void RealWindowTest::automaticDeviceOpensTheMainWindow() {
    RealProgram adcview(Program());
    QVERIFY(adcview.start());
    const unsigned long window = adcview.waitForWindow(MainTitle);
    QVERIFY(window);
    QVERIFY(!adcview.windowExists(DialogTitle));

    QImage shot;
    QTRY_VERIFY((shot = adcview.grab(window), CountPixels(shot, LabelRow1, IsDark) > 0));
    QCOMPARE(shot.size(), QSize(684, 117));
    shot.save(QStringLiteral("real-window-start.png"));
    QVERIFY(CountPixels(shot, LabelRow0, IsDark) > 10); // "Ch 0"
    QVERIFY(CountPixels(shot, LabelRow1, IsDark) > 10); // "Ch 1"
    QCOMPARE(CountPixels(shot, BelowRows, IsDark), 0);
    QCOMPARE(CountPixels(shot, BarRow0, IsLime), 0); // empty bars
    QCOMPARE(CountPixels(shot, BarRow1, IsLime), 0);

    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QString::number(window)});
    QVERIFY(geometry.waitForFinished(5000));
    const QString expected = QStringLiteral("Position: %1,%2")
                                 .arg((screen.width() - 684) / 2)
                                 .arg((screen.height() - 117) / 2);
    QVERIFY2(QString::fromUtf8(geometry.readAllStandardOutput()).contains(expected),
             qPrintable(expected));

    QVERIFY(adcview.close(window));
    QCOMPARE(adcview.waitForExit(), 0);
}

void RealWindowTest::dialogClosedEndsWithoutMainWindow() {
    RealProgram adcview(Program());
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"),
                           QStringLiteral("slot3=0x8070:Bench ADC;auto=none"));
    QVERIFY(adcview.start());
    const unsigned long dialog = adcview.waitForWindow(DialogTitle);
    QVERIFY(dialog);
    QVERIFY(!adcview.windowExists(MainTitle));
    const QImage shot = adcview.grab(dialog);
    shot.save(QStringLiteral("real-window-dialog.png"));
    QCOMPARE(shot.size(), QSize(376, 169));

    QVERIFY(adcview.key(dialog, QStringLiteral("Escape"))); // does nothing
    QTest::qWait(200);
    QVERIFY(adcview.windowExists(DialogTitle));
    QVERIFY(adcview.close(dialog));
    QCOMPARE(adcview.waitForExit(), 0);
}

void RealWindowTest::dialogGoOpensTheMainWindow() {
    RealProgram adcview(Program());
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

QTEST_MAIN(RealWindowTest)
#include "test_real_window.moc"
