// At QT_SCALE_FACTOR=2 the real windows are their 1x selves at twice the size: the window doubles,
// each line of text keeps its place and extent, nothing is cut off.

#include "RealProgram.h"

#include <QtTest>

namespace {
// Readings stop at the 8th scan (the 9th fails), so both scales show the same texts.
const QString MainSim = QStringLiteral("slot0=0x8070:Simulated ADC;error=1@9");
const QString DialogSim = QStringLiteral("slot3=0x8070:Bench ADC;slot5=0x1:Other;auto=none");
constexpr int InkGray = 100; // text is black; frames, disabled text and selection are lighter
// Glyphs are hinted separately at each size: edges may move by this much, in 1x pixels.
constexpr double EdgeTolerance = 2.5;

// One line of text: the rows and columns holding ink, in 1x pixels.
using Band = QRectF;

QList<Band> TextBands(const QImage &shot, const QRect &area, int scale) {
    const QRect scaled(area.topLeft() * scale, area.size() * scale);
    QList<Band> bands;
    int top = -1, left = 0, right = 0;
    for (int y = scaled.top(); y <= scaled.bottom() + 1; ++y) {
        int rowLeft = -1, rowRight = -1;
        for (int x = scaled.left(); y <= scaled.bottom() && x <= scaled.right(); ++x)
            if (qGray(shot.pixel(x, y)) < InkGray) {
                rowLeft = rowLeft < 0 ? x : rowLeft;
                rowRight = x;
            }
        if (rowLeft >= 0 && top < 0) {
            top = y;
            left = rowLeft;
            right = rowRight;
        } else if (rowLeft >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (top >= 0) {
            const Band band(QPointF(left, top) / scale, QPointF(right + 1, y) / scale);
            // A faint row inside a line (a descender's join) does not split it.
            if (!bands.isEmpty() && band.top() - bands.last().bottom() <= 1.0)
                bands.last() = bands.last().united(band);
            else
                bands.append(band);
            top = -1;
        }
    }
    return bands;
}

QString Describe(const QList<Band> &bands) {
    QStringList parts;
    for (const Band &band : bands)
        parts << QStringLiteral("(%1,%2 %3x%4)")
                     .arg(band.x())
                     .arg(band.y())
                     .arg(band.width())
                     .arg(band.height());
    return parts.join(QLatin1Char(' '));
}

bool Near(const Band &a, const Band &b) {
    return std::abs(a.left() - b.left()) <= EdgeTolerance &&
           std::abs(a.right() - b.right()) <= EdgeTolerance &&
           std::abs(a.top() - b.top()) <= EdgeTolerance &&
           std::abs(a.bottom() - b.bottom()) <= EdgeTolerance;
}

// Share of pixels that differ clearly between the 1x shot and the 2x shot brought down to 1x.
double ClearlyDifferent(const QImage &single, const QImage &doubled) {
    const QImage reduced =
        doubled.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int count = 0;
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x)
            count += std::abs(qGray(single.pixel(x, y)) - qGray(reduced.pixel(x, y))) > 64;
    return double(count) / (single.width() * single.height());
}

// The window as the program shows it at this scale, after it settled.
QImage Shot(const QString &sim, const QString &title, const QString &scale) {
    RealProgram adcview(QStringLiteral(ADCVIEW_BINARY));
    adcview.setEnvironment(QStringLiteral("KORVEX_SIM"), sim);
    adcview.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), scale);
    if (!adcview.start())
        return {};
    const unsigned long window = adcview.waitForWindow(title);
    if (!window)
        return {};
    if (title == QLatin1String("MainForm")) {
        adcview.key(window, QStringLiteral("Return")); // Go, until the scan error
        const unsigned long box = adcview.waitForWindow(QStringLiteral("ADC_GetScan Error"));
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowmove"), QString::number(box), QStringLiteral("0"),
                           QStringLiteral("0")});
        QTest::qWait(300);
        const QImage shot = adcview.grab(window);
        adcview.close(box);
        QTest::qWait(200);
        adcview.close(window);
        adcview.waitForExit();
        return shot;
    }
    QTest::qWait(500);
    const QImage shot = adcview.grab(window);
    adcview.close(window);
    adcview.waitForExit();
    return shot;
}
} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void doubledWithoutClipping_data();
    void doubledWithoutClipping();
};

void HighDpiTest::doubledWithoutClipping_data() {
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("texts"); // areas holding text, inside frames, at 1x
    QTest::addColumn<QList<int>>("lines");   // lines of text in each area

    QTest::newRow("main window with readings")
        << MainSim << QStringLiteral("MainForm") << QSize(684, 117)
        << QList<QRect>{{11, 11, 107, 19}, {133, 4, 245, 108}} << QList<int>{1, 2};
    QTest::newRow("device selection dialog")
        << DialogSim << QStringLiteral("USB Device Selection") << QSize(376, 169)
        << QList<QRect>{{2, 2, 283, 108}, {298, 11, 67, 19}, {298, 43, 67, 19}, {2, 114, 350, 53}}
        << QList<int>{7, 1, 1, 1}; // row 0 is selected: light text on the highlight
}

void HighDpiTest::doubledWithoutClipping() {
    QFETCH(QString, sim);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, texts);
    QFETCH(QList<int>, lines);

    const QImage single = Shot(sim, title, QStringLiteral("1"));
    const QImage doubled = Shot(sim, title, QStringLiteral("2"));
    QCOMPARE(single.size(), size);
    QCOMPARE(doubled.size(), size * 2);
    doubled.save(QStringLiteral("high-dpi-%1.png")
                     .arg(QString::fromLatin1(QTest::currentDataTag()))
                     .replace(QLatin1Char(' '), QLatin1Char('-')));

    for (int area = 0; area < texts.size(); ++area) {
        const QList<Band> want = TextBands(single, texts[area], 1);
        const QList<Band> got = TextBands(doubled, texts[area], 2);
        const QString detail =
            QStringLiteral("area %1: 1x %2 / 2x %3").arg(area).arg(Describe(want), Describe(got));
        QVERIFY2(want.size() == lines[area], qPrintable(detail));
        QVERIFY2(got.size() == want.size(), qPrintable(detail));
        for (int line = 0; line < want.size(); ++line)
            QVERIFY2(Near(want[line], got[line]), qPrintable(detail));
    }
    // Frames, bars and backgrounds land where they were, twice as large.
    const double different = ClearlyDifferent(single, doubled);
    QVERIFY2(different < 0.03, qPrintable(QString::number(different)));
}

QTEST_MAIN(HighDpiTest)
#include "test_high_dpi.moc"
