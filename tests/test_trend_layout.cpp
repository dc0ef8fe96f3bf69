// Where the trend window opens, and where the plot's labelled grid lines go.

#include "TrendUnit/TrendAxes.h"
#include "TrendUnit/TrendPlacement.h"

#include <QtTest>

// Passes lengths and rectangles to the trend window's layout functions and compares what they
// return with tables. TimeMarkSeconds and VoltMarks pick the finest step that keeps marks a given
// number of pixels apart; their texts are joined into one string, so number, order and wording are
// compared at once. TrendWindowPlace gets the main window's frame, the trend window's frame size
// and the usable screen area as plain values, so no window is opened and any screen can be tried.
class TrendLayoutTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void timeMarks_data();
    void timeMarks();
    void voltMarks_data();
    void voltMarks();
    void placement_data();
    void placement();
};

void TrendLayoutTest::timeMarks_data() {
    // Pixels that the 60 seconds of the axis take up.
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("expected");
    // At least 70 pixels between marks.
    QTest::newRow("the window's own width") << 600.0 << "now 10 20 30 40 50 60";
    // 25 px per second: 5 s take 125 px.
    QTest::newRow("wide") << 1500.0 << "now 5 10 15 20 25 30 35 40 45 50 55 60";
    // 20 s would take 66.7 px, just under 70, so the step goes up to 30 s with 100 px.
    QTest::newRow("narrow") << 200.0 << "now 30 60";
    // The limit itself is enough: 20 s take exactly 70 px.
    QTest::newRow("exactly 70 px per 20 s") << 210.0 << "now 20 40 60";
    // Even 60 s take only 30 px here, but the two ends are marked all the same.
    QTest::newRow("too narrow for any: the ends") << 30.0 << "now 60";
}

void TrendLayoutTest::timeMarks() {
    QFETCH(double, length);
    QFETCH(QString, expected);
    QStringList texts;
    // "now" contains no " s ago" and passes through unchanged; the full wording is checked after
    // the loop.
    for (const int seconds : TimeMarkSeconds(length, 70))
        texts << TimeMarkText(seconds).remove(QStringLiteral(" s ago"));
    QCOMPARE(texts.join(QLatin1Char(' ')), expected);
    QCOMPARE(TimeMarkText(0), QStringLiteral("now"));
    QCOMPARE(TimeMarkText(45), QStringLiteral("45 s ago"));
}

void TrendLayoutTest::voltMarks_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<QChar>("separator");
    // The number of decimals follows the step: two for 0.25 V, one for 0.5 V, none for 2 V. The
    // last mark is 4 V because one step more would pass 4.096 V.
    QTest::addColumn<QString>("expected");
    // At least 28 pixels between marks; 4.096 V spans the length.
    QTest::newRow("tall: every 0.25 V")
        << 600.0 << QChar(QLatin1Char('.'))
        << "0.00 0.25 0.50 0.75 1.00 1.25 1.50 1.75 2.00 2.25 2.50 2.75 3.00 3.25 3.50 3.75 4.00";
    // 230 px over 4.096 V is about 56.2 px a volt, so 0.5 V takes 28.1 px and just fits.
    QTest::newRow("the window's own height: every 0.5 V")
        << 230.0 << QChar(QLatin1Char('.')) << "0.0 0.5 1.0 1.5 2.0 2.5 3.0 3.5 4.0";
    QTest::newRow("the user's separator")
        << 230.0 << QChar(QLatin1Char(',')) << "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0";
    // 1 V would take 24.4 px, too few; 2 V takes 48.8 px.
    QTest::newRow("short: every 2 V") << 100.0 << QChar(QLatin1Char('.')) << "0 2 4";
    // 2 V takes under 10 px here, yet it is the coarsest step and is used anyway.
    QTest::newRow("too short for any: still 2 V") << 20.0 << QChar(QLatin1Char('.')) << "0 2 4";
}

void TrendLayoutTest::voltMarks() {
    QFETCH(double, length);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QStringList texts;
    std::uint32_t previous = 0;
    for (const TVoltMark &mark : VoltMarks(length, 28, separator)) {
        texts << mark.text;
        QVERIFY(mark.tenthMicrovolts <= TrendTopTenthMicrovolts);
        // The first mark is at 0, equal to the starting value of previous, so only later marks
        // have to rise.
        QVERIFY(texts.size() == 1 || mark.tenthMicrovolts > previous);
        previous = mark.tenthMicrovolts;
    }
    QCOMPARE(texts.join(QLatin1Char(' ')), expected);
}

void TrendLayoutTest::placement_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1920, 1080);
    // The trend window is 640 x 320 without a frame; 8 pixels between the windows.
    const QSize unframed(640, 320);
    // x is 100 + 700 + 8 = 808; the top edges line up.
    QTest::newRow("right of the main window")
        << QRect(100, 100, 700, 150) << unframed << screen << QPoint(808, 100);
    // On the right it would start at 1908 and leave the screen, so x is 1200 - 8 - 640 = 552.
    QTest::newRow("no room on the right: left")
        << QRect(1200, 100, 700, 150) << unframed << screen << QPoint(552, 100);
    // y is 100 + 150 + 8 = 258; the left edges line up.
    QTest::newRow("room on neither side: below")
        << QRect(10, 100, 1900, 150) << unframed << screen << QPoint(10, 258);
    // 900 + 150 + 8 = 1058 leaves no room for 320 px, so y becomes 1080 - 320 = 760. Staying on
    // the screen matters more than not covering the main window.
    QTest::newRow("below would leave the screen: clamped")
        << QRect(10, 900, 1900, 150) << unframed << screen << QPoint(10, 760);
    QTest::newRow("main window partly above a top panel: moved down")
        << QRect(100, 10, 700, 150) << unframed << QRect(0, 32, 1920, 1048) << QPoint(808, 32);
    // x is 1950 + 700 + 8 = 2658. The screen begins at 1920, so its own left edge has to be
    // counted and not 0.
    QTest::newRow("a second screen")
        << QRect(1950, 40, 700, 150) << unframed << QRect(1920, 0, 1920, 1050) << QPoint(2658, 40);
    QTest::newRow("a screen smaller than the window: top-left corner on it")
        << QRect(0, 0, 200, 100) << unframed << QRect(0, 0, 500, 300) << QPoint(0, 0);
    // Framed as Windows frames it at 96 DPI (3 px sides, a 23 px caption): on a 1024 x 768
    // screen below the centred main window, the frame's bottom edge on the screen's.
    QTest::newRow("framed, below the centred main window")
        << QRect(167, 312, 690, 143) << QSize(646, 346) << QRect(0, 0, 1024, 768)
        << QPoint(167, 422);
    // The same at 200 %, in device-independent pixels, above a bottom panel.
    QTest::newRow("framed at 200 %, above a panel") << QRect(167, 312, 692, 145) << QSize(648, 349)
                                                    << QRect(0, 0, 1024, 728) << QPoint(167, 379);
    // The width cannot fit, so x goes to the screen's left edge, while y is still the place below
    // the main window: 100 + 143 + 8 = 251.
    QTest::newRow("framed, wider than the screen: the frame's corner on it")
        << QRect(100, 100, 690, 143) << QSize(1100, 346) << QRect(0, 0, 1024, 768)
        << QPoint(0, 251);
}

void TrendLayoutTest::placement() {
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, frameSize);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    const QPoint place = TrendWindowPlace(mainFrame, frameSize, available);
    QCOMPARE(place, expected);
    // The whole frame inside, wherever it fits.
    if (frameSize.width() <= available.width() && frameSize.height() <= available.height())
        QVERIFY(available.contains(QRect(place, frameSize)));
}

QTEST_GUILESS_MAIN(TrendLayoutTest)
#include "test_trend_layout.moc"
