// The trend plot's picture, read back pixel by pixel: where a reading lands against the voltage
// grid, that a line at either end of the range is drawn whole, and that nothing is drawn where
// polling stopped. ctest runs it at device pixel ratio 1 and 2.

#include "TrendUnit/TrendHistory.h"
#include "TrendUnit/TrendPlot.h"
#include "plot/PlotColours.h"

#include <QtTest>
#include <cmath>

namespace {
constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Tick = Second / 5;
constexpr std::int64_t Now = 1'000 * Second; // the plot's right edge
constexpr int Span = 60;                     // seconds across the plot

using TCounts = std::array<std::uint16_t, ChannelCount>;

// Readings every tick from `from` to `until` seconds before Now, then a stop.
void AddRun(TTrendHistory &history, int from, int until, TCounts counts) {
    for (std::int64_t time = Now - from * Second; time <= Now - until * Second; time += Tick) {
        TReading reading;
        reading.monotonicNs = time;
        reading.counts = counts;
        history.Add(reading);
    }
    history.Stop();
}

QImage Picture(const TTrendHistory &history, QSize size) {
    TTrendPlot plot(history, nullptr);
    plot.resize(size);
    plot.ShowUntil(Now);
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the picture of a plot without readings shows, in device pixels: the area inside the frame,
// and the voltage grid's lines from the bottom (0 V) up, each a band of rows.
struct TLayout {
    QRect inside;
    std::vector<std::pair<int, int>> gridBands; // top and bottom row
};

TLayout LayoutOf(const QImage &blank) {
    const QRgb axis = PlotAxisColour.rgb();
    const int x = blank.width() / 2; // between the unit and the legend, above the plot
    int y = 0;
    while (y < blank.height() && blank.pixel(x, y) != axis)
        ++y;
    while (y < blank.height() && blank.pixel(x, y) == axis)
        ++y;
    const int top = y;
    while (y < blank.height() && blank.pixel(x, y) != axis)
        ++y;
    const int bottom = y - 1;
    const int middle = (top + bottom) / 2;
    int left = x;
    while (left > 0 && blank.pixel(left - 1, middle) != axis)
        --left;
    int right = x;
    while (right + 1 < blank.width() && blank.pixel(right + 1, middle) != axis)
        ++right;
    TLayout layout;
    layout.inside = QRect(QPoint(left, top), QPoint(right, bottom));
    for (int row = bottom; row >= top; --row) {
        if (blank.pixel(x, row) != PlotGridColour.rgb())
            continue;
        if (!layout.gridBands.empty() && layout.gridBands.back().first == row + 1)
            layout.gridBands.back().first = row;
        else
            layout.gridBands.push_back({row, row});
    }
    return layout;
}

// Whether the frame was found: the inside takes most of the plot.
bool FrameFound(const TLayout &layout, const QImage &blank) {
    return layout.inside.width() > blank.width() / 2 && layout.inside.height() > blank.height() / 2;
}

// The column of the inside that shows the time `secondsBack` before the right edge.
int ColumnAt(const TLayout &layout, double secondsBack) {
    const QRect &inside = layout.inside;
    return inside.left() + static_cast<int>(inside.width() * (1 - secondsBack / Span));
}

// How much of each channel's colour a pixel holds over what the plot shows there without readings:
// 0 none, 1 a line that covers the whole pixel. Solved from red and blue, in which the two
// colours differ most.
std::array<double, ChannelCount> Ink(QRgb blank, QRgb shown) {
    const QColor first = PlotChannelColours[0];
    const QColor second = PlotChannelColours[1];
    const double red0 = first.red() - qRed(blank);
    const double blue0 = first.blue() - qBlue(blank);
    const double red1 = second.red() - qRed(blank);
    const double blue1 = second.blue() - qBlue(blank);
    const double red = qRed(shown) - qRed(blank);
    const double blue = qBlue(shown) - qBlue(blank);
    const double determinant = red0 * blue1 - red1 * blue0;
    return {(red * blue1 - red1 * blue) / determinant, (red0 * blue - red * blue0) / determinant};
}

// A channel's ink down one column of the inside.
struct TColumnInk {
    double total = 0;
    int inkiestRow = -1;
    double most = 0;
    double at(int row) const { return rows.at(static_cast<std::size_t>(row - firstRow)); }
    int firstRow = 0;
    std::vector<double> rows;
};

TColumnInk ColumnInk(const QImage &blank, const QImage &shown, const TLayout &layout, int x,
                     std::size_t channel) {
    TColumnInk ink;
    ink.firstRow = layout.inside.top();
    for (int y = layout.inside.top(); y <= layout.inside.bottom(); ++y) {
        const double amount = Ink(blank.pixel(x, y), shown.pixel(x, y))[channel];
        ink.rows.push_back(amount);
        ink.total += amount;
        if (amount > ink.most) {
            ink.most = amount;
            ink.inkiestRow = y;
        }
    }
    return ink;
}

QString Where(int x, std::size_t channel, const TColumnInk &ink) {
    return QStringLiteral("column %1, channel %2: ink %3 in all, most %4 at row %5")
        .arg(x)
        .arg(channel)
        .arg(ink.total, 0, 'f', 2)
        .arg(ink.most, 0, 'f', 2)
        .arg(ink.inkiestRow);
}

// Counts for the voltage of each grid line, from the bottom up: the lines are evenly spaced from
// 0 V to 4 V, every 0.25, 0.5, 1 or 2 V (16,000 counts a volt).
std::vector<std::uint16_t> GridCounts(const TLayout &layout) {
    const auto intervals = static_cast<int>(layout.gridBands.size()) - 1;
    std::vector<std::uint16_t> counts;
    for (int line = 0; line <= intervals; ++line)
        counts.push_back(static_cast<std::uint16_t>(line * 64'000 / intervals));
    return counts;
}
} // namespace

class TrendPlotTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void atTheScaleAsked();
    void constantReadingsLieOnTheirGridLines_data();
    void constantReadingsLieOnTheirGridLines();
    void bothEndsOfTheRangeDrawAWholeLine_data();
    void bothEndsOfTheRangeDrawAWholeLine();
    void nothingDrawnWherePollingStopped_data();
    void nothingDrawnWherePollingStopped();
};

namespace {
void AddSizes() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as the window opens") << QSize(620, 250);
    QTest::newRow("small") << QSize(300, 130);
    QTest::newRow("large") << QSize(1000, 640);
}
} // namespace

// The same checks run at device pixel ratio 2: make sure that is what the picture has.
void TrendPlotTest::atTheScaleAsked() {
    const double asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    const TTrendHistory history;
    const QImage picture = Picture(history, QSize(300, 130));
    QCOMPARE(picture.devicePixelRatio(), asked);
    QCOMPARE(picture.width(), qRound(300 * asked));
}

void TrendPlotTest::constantReadingsLieOnTheirGridLines_data() {
    AddSizes();
}

// A constant reading equal to a grid line's voltage draws its line on that grid line's row, at
// every grid line: both channels, one at a line from the bottom, the other from the top.
void TrendPlotTest::constantReadingsLieOnTheirGridLines() {
    QFETCH(QSize, size);
    const QImage blank = Picture(TTrendHistory(), size);
    const TLayout layout = LayoutOf(blank);
    QVERIFY(FrameFound(layout, blank));
    const std::vector<std::uint16_t> gridCounts = GridCounts(layout);
    const std::size_t lines = gridCounts.size();
    QVERIFY2(lines == 3 || lines == 5 || lines == 9 || lines == 17,
             qPrintable(QStringLiteral("%1 grid lines, not one every 2, 1, 0.5 or 0.25 V from 0 V "
                                       "to 4 V")
                            .arg(lines)));
    for (std::size_t line = 0; line < lines; ++line) {
        // The other channel at the line as far from this one; the middle line's partner at 0 V.
        const std::size_t other = line == lines - 1 - line ? 0 : lines - 1 - line;
        const std::array<std::size_t, ChannelCount> linesOf{line, other};
        TTrendHistory history;
        AddRun(history, 30, 0, {gridCounts[line], gridCounts[other]});
        const QImage shown = Picture(history, size);
        for (int x = ColumnAt(layout, 25); x <= ColumnAt(layout, 5); ++x) {
            for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
                const TColumnInk ink = ColumnInk(blank, shown, layout, x, channel);
                const auto [bandTop, bandBottom] = layout.gridBands[linesOf[channel]];
                QVERIFY2(ink.total > 0.85, qPrintable(QStringLiteral("%1 V: ").arg(
                                                          gridCounts[linesOf[channel]] / 16'000.0) +
                                                      Where(x, channel, ink)));
                // Most of the line on the grid line's rows: a line between two rows may cover
                // each alike.
                double onBand = 0;
                for (int y = bandTop; y <= bandBottom; ++y)
                    onBand = std::max(onBand, ink.at(y));
                QVERIFY2(onBand >= ink.most - 0.02,
                         qPrintable(QStringLiteral("%1 V on rows %2 to %3: ")
                                        .arg(gridCounts[linesOf[channel]] / 16'000.0)
                                        .arg(bandTop)
                                        .arg(bandBottom) +
                                    Where(x, channel, ink)));
            }
        }
    }
}

void TrendPlotTest::bothEndsOfTheRangeDrawAWholeLine_data() {
    AddSizes();
}

// A saturated input, and a reading of 0, each draw a whole line on the inside's edge row; readings
// near full scale draw all of their line too.
void TrendPlotTest::bothEndsOfTheRangeDrawAWholeLine() {
    QFETCH(QSize, size);
    const QImage blank = Picture(TTrendHistory(), size);
    const TLayout layout = LayoutOf(blank);
    QVERIFY(FrameFound(layout, blank));
    for (const TCounts counts :
         {TCounts{65535, 0}, TCounts{0, 65535}, TCounts{65450, 100}, TCounts{200, 65400},
          TCounts{65350, 32000}, TCounts{16000, 65300}}) {
        TTrendHistory history;
        AddRun(history, 30, 0, counts);
        const QImage shown = Picture(history, size);
        for (int x = ColumnAt(layout, 25); x <= ColumnAt(layout, 5); ++x) {
            for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
                const TColumnInk ink = ColumnInk(blank, shown, layout, x, channel);
                const QString where =
                    QStringLiteral("%1 counts: ").arg(counts[channel]) + Where(x, channel, ink);
                QVERIFY2(ink.total > 0.85, qPrintable(where));
                if (counts[channel] == 65535) {
                    QVERIFY2(ink.at(layout.inside.top()) > 0.9, qPrintable(where));
                } else if (counts[channel] == 0) {
                    QVERIFY2(ink.at(layout.inside.bottom()) > 0.9, qPrintable(where));
                }
            }
        }
    }
}

void TrendPlotTest::nothingDrawnWherePollingStopped_data() {
    AddSizes();
}

// Two runs, one stopped 40 s ago and one started 25 s ago at other values: no line joins them,
// none comes before the first or after the last reading; the runs themselves are drawn.
void TrendPlotTest::nothingDrawnWherePollingStopped() {
    QFETCH(QSize, size);
    const QImage blank = Picture(TTrendHistory(), size);
    const TLayout layout = LayoutOf(blank);
    QVERIFY(FrameFound(layout, blank));
    TTrendHistory history;
    AddRun(history, 55, 40, {16'000, 48'000});
    AddRun(history, 25, 10, {48'000, 16'000});
    const QImage shown = Picture(history, size);
    const auto columns = [&](double fromBack, double untilBack) {
        return std::pair{ColumnAt(layout, fromBack), ColumnAt(layout, untilBack)};
    };
    for (const auto &[first, last] : {columns(60, 57), columns(38, 27), columns(8, 0)}) {
        for (int x = first; x <= last && x <= layout.inside.right(); ++x) {
            for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
                const TColumnInk ink = ColumnInk(blank, shown, layout, x, channel);
                QVERIFY2(ink.most < 0.05, qPrintable(Where(x, channel, ink)));
            }
        }
    }
    for (const auto &[first, last] : {columns(52, 43), columns(22, 13)}) {
        for (int x = first; x <= last; ++x) {
            for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
                const TColumnInk ink = ColumnInk(blank, shown, layout, x, channel);
                QVERIFY2(ink.total > 0.85, qPrintable(Where(x, channel, ink)));
            }
        }
    }
}

QTEST_MAIN(TrendPlotTest)
#include "test_trend_plot.moc"
