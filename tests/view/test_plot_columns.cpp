// The plot's columns: where each column's times start, which column a time falls in, a single
// full-scale or zero reading among a million rows kept at every zoom, and every column's rows and
// extent against a row-by-row reference over rows with failed scans, gaps and equal times.

#include "RowsReference.h"
#include "ViewLogic/PlotColumns.h"

#include <QtTest>
#include <cmath>

namespace {
// Each row's column, found one row at a time; a column's rows are those whose column it is.
std::vector<TPlotColumn> ReferenceColumns(const std::vector<TRecordRow> &rows, std::int64_t fromMs,
                                          std::int64_t untilMs, int width) {
    // PlotColumnOf gives -1 before the span and the width from its end on, so rows outside the
    // span get a number too and are counted below on the proper side.
    std::vector<int> rowColumns;
    for (const TRecordRow &row : rows)
        rowColumns.push_back(PlotColumnOf(fromMs, untilMs, width, row.utcMs));
    // A width of 0 gives no columns; the max keeps a negative one from turning into a huge size.
    std::vector<TPlotColumn> columns(std::size_t(std::max(width, 0)));
    for (int c = 0; c < width; ++c) {
        TPlotColumn &column = columns[std::size_t(c)];
        // The rows are in time order, so the number of rows in earlier columns is the index of
        // this column's first row. Row columns -1, 0, 0, 2 give column 0 the rows [1, 3), column 1
        // the empty [3, 3) and column 2 the row [3, 4).
        column.first = std::size_t(std::count_if(rowColumns.begin(), rowColumns.end(),
                                                 [c](int rowColumn) { return rowColumn < c; }));
        column.end = std::size_t(std::count_if(rowColumns.begin(), rowColumns.end(),
                                               [c](int rowColumn) { return rowColumn <= c; }));
        column.summary = ReferenceSummary(rows, column.first, column.end);
    }
    return columns;
}

// The spike's row must lie far enough from both ends that each shorter span around it stays inside
// the recording: of 100,000 rows, 37,000 are before the spike and 63,000 from it on.
constexpr int PlotWidth = 1600;
constexpr std::size_t MillionRows = 1'000'000;
constexpr std::size_t SpikeRow = 654'321;
} // namespace

class PlotColumnsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void columnStart_data();
    void columnStart();
    void columnOf_data();
    void columnOf();
    void spikeKeptAtEveryZoom_data();
    void spikeKeptAtEveryZoom();
    void columnsAgainstReference_data();
    void columnsAgainstReference();

  private:
    std::vector<TRecordRow> million; // counts 20000 to 40000, a few failed scans
};

// Runs once before the tests, as a million rows are slow to make; spikeKeptAtEveryZoom changes a
// copy, so each of its data rows starts from the same recording.
void PlotColumnsTest::initTestCase() {
    std::mt19937 random(3);
    million = RandomRows(MillionRows, {0.001, 0, 0}, random);
    // Good counts are brought into 20000 to 39999 (65535 becomes 20000 + 5535), so that neither 0
    // nor 65535 is left among the readings and the spike is the only one. Failed scans hold 0: one
    // wrongly taken for a reading would look like a spike to 0.
    for (TRecordRow &row : million)
        for (std::uint16_t &count : row.counts)
            count = static_cast<std::uint16_t>(row.error != 0 ? 0 : 20'000 + count % 20'000);
}

void PlotColumnsTest::columnStart_data() {
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("untilMs");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<qint64>>("starts"); // where those columns start

    // The index may equal the width: that start is the end of the last column, and so of the span.
    const QList<int> zeroToFive{0, 1, 2, 3, 4, 5};
    QTest::newRow("even") << qint64(1000) << qint64(1040) << 4 << zeroToFive.mid(0, 5)
                          << QList<qint64>{1000, 1010, 1020, 1030, 1040};
    // 10 ms over 3 columns is 3.33 ms each; the starts 3.33 and 6.67 go down to 3 and 6, which
    // makes the last column 4 ms long.
    QTest::newRow("rounded down") << qint64(0) << qint64(10) << 3 << zeroToFive.mid(0, 4)
                                  << QList<qint64>{0, 3, 6, 10};
    // The exact starts are -1, -0.6, -0.2, 0.2, 0.6 and 1. Rounding toward zero would put columns
    // 1 and 2 at 0; the offset from the span's start is what is rounded down. Columns with equal
    // starts hold no time, but for the last of them.
    QTest::newRow("fewer ms than columns")
        << qint64(-1) << qint64(1) << 5 << zeroToFive << QList<qint64>{-1, -1, -1, 0, 0, 1};
    QTest::newRow("empty span") << qint64(7) << qint64(7) << 2 << zeroToFive.mid(0, 3)
                                << QList<qint64>{7, 7, 7};
    // A span that ends before it starts is taken as an empty one: its columns start at fromMs, not
    // at times running backwards.
    QTest::newRow("reversed span")
        << qint64(7) << qint64(3) << 2 << zeroToFive.mid(0, 3) << QList<qint64>{7, 7, 7};
    // 378000.000625 ms a column: column 1599 starts 1599 x that, rounded down, in.
    const qint64 monday = MondayUtcMs;
    // The exact offset of column 1599 ends in .999375 ms, so rounding to the nearest, or a small
    // error of floating point, would give the next ms.
    QTest::newRow("a week and 1 ms in 1600")
        << monday << monday + 604'800'001 << 1600 << QList<int>{1, 1599, 1600}
        << QList<qint64>{monday + 378'000, monday + 604'422'000, monday + 604'800'001};
}

void PlotColumnsTest::columnStart() {
    QFETCH(qint64, fromMs);
    QFETCH(qint64, untilMs);
    QFETCH(int, width);
    QFETCH(QList<int>, columns);
    QFETCH(QList<qint64>, starts);
    // The two lists are read by the same index below, so their lengths must agree first.
    QCOMPARE(columns.size(), starts.size());
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(PlotColumnStart(fromMs, untilMs, width, columns[i]), starts[i]);
}

void PlotColumnsTest::columnOf_data() {
    QTest::addColumn<qint64>("spanMs");
    QTest::addColumn<int>("width");

    QTest::newRow("10 ms in 3") << qint64(10) << 3;
    QTest::newRow("2 ms in 5") << qint64(2) << 5;
    QTest::newRow("one ms a column") << qint64(1600) << 1600;
    QTest::newRow("one column") << qint64(7) << 1;
    // The columns are 2249 or 2250 ms long in turn, and more than three million times are checked,
    // one by one.
    QTest::newRow("an hour less 1 ms in 1600") << qint64(3'599'999) << 1600;
    QTest::newRow("empty span") << qint64(0) << 4;
}

void PlotColumnsTest::columnOf() {
    QFETCH(qint64, spanMs);
    QFETCH(int, width);
    const std::int64_t from = MondayUtcMs;
    const std::int64_t until = from + spanMs;
    // Walking makes the expected column depend on PlotColumnStart alone, which columnStart()
    // checks against fixed numbers. ReferenceColumns in turn relies on PlotColumnOf, checked here.
    int column = -1; // the last column starting at or before t, found by walking the starts
    for (std::int64_t t = from - 2; t < until + 2; ++t) {
        // Several columns may start at one time, and the last of them gets it. With 2 ms in 5
        // columns the starts are 0, 0, 0, 1, 1, 2, so the first ms falls in column 2 and the
        // second in column 4.
        while (column < width && PlotColumnStart(from, until, width, column + 1) <= t)
            ++column;
        // The time before the span is tested first, so an empty span gives -1 up to its start and
        // the width from there on.
        const int expected = t < from ? -1 : t >= until ? width : column;
        QCOMPARE(PlotColumnOf(from, until, width, t), expected);
    }
}

void PlotColumnsTest::spikeKeptAtEveryZoom_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("spike"); // the spike row's count
    QTest::addColumn<qint64>("spanRows");

    // From the whole million down to a few rows a column and fewer rows than columns.
    const QList<qint64> spans{qint64(MillionRows), 100'000, 10'000, 4'800, 1'600, 400};
    // In 1600 columns the spans give 625 rows a column for the whole million, 3 for 4,800 rows,
    // and for 400 rows one in about every four columns.
    for (int channel = 0; channel < ChannelCount; ++channel)
        for (int spike : {0xFFFF, 0})
            for (qint64 spanRows : spans)
                QTest::addRow("channel %d at %d, %lld rows shown", channel, spike, spanRows)
                    << channel << spike << spanRows;
}

void PlotColumnsTest::spikeKeptAtEveryZoom() {
    QFETCH(int, channel);
    QFETCH(int, spike);
    QFETCH(qint64, spanRows);
    std::vector<TRecordRow> rows = million;
    // The random rows may have made this one a failed scan, whose counts would be left out of the
    // summary.
    rows[SpikeRow].error = 0;
    rows[SpikeRow].counts[std::size_t(channel)] = static_cast<std::uint16_t>(spike);
    const TMinMaxPyramid pyramid(rows);

    // The spike 37 % into the span; the whole span is the whole recording.
    const std::int64_t spikeMs = rows[SpikeRow].utcMs;
    // The product comes before the division, so whole numbers lose nothing: 400 rows are 80,000
    // ms, of which 29,600 lie before the spike, and this puts it in column 592.
    std::int64_t from = spikeMs - spanRows * RowSpacingMs * 37 / 100;
    std::int64_t until = from + spanRows * RowSpacingMs;
    if (spanRows == qint64(MillionRows)) {
        from = rows.front().utcMs;
        // The end of a span is not part of it, so without the 1 ms the last row would be left out.
        until = rows.back().utcMs + 1;
    }
    const std::vector<TPlotColumn> columns = PlotColumns(rows, pyramid, from, until, PlotWidth);
    QCOMPARE(int(columns.size()), PlotWidth);
    const int spikeColumn = PlotColumnOf(from, until, PlotWidth, spikeMs);
    QVERIFY(columns[std::size_t(spikeColumn)].first <= SpikeRow);
    QVERIFY(SpikeRow < columns[std::size_t(spikeColumn)].end);
    // Every column and channel is looked at, so a spike that is lost, spread to a neighbour or
    // shown on the other channel fails alike.
    for (int c = 0; c < PlotWidth; ++c) {
        for (int shown = 0; shown < ChannelCount; ++shown) {
            const TChannelSummary &extent =
                columns[std::size_t(c)].summary.channels[std::size_t(shown)];
            // A column without readings has no extent, so its minimum and maximum are not looked
            // at.
            const bool reaches =
                extent.readings > 0 && (spike == 0 ? extent.minimum == 0 : extent.maximum == spike);
            QCOMPARE(reaches, c == spikeColumn && shown == channel);
        }
    }
}

void PlotColumnsTest::columnsAgainstReference_data() {
    QTest::addColumn<double>("fromShare"); // of the time from the first row to the last
    QTest::addColumn<double>("untilShare");
    QTest::addColumn<int>("width");
    // Where not 0: the span starts at a row's time and each column is this long, so that column
    // starts fall on rows' times.
    QTest::addColumn<qint64>("columnMs");

    QTest::newRow("whole and a margin, 1600 columns") << -0.01 << 1.01 << 1600 << qint64(0);
    // The last row lies at share 1.0, which as an end would leave it out; the little more takes it
    // in.
    QTest::newRow("whole, one column") << 0.0 << 1.0001 << 1 << qint64(0);
    QTest::newRow("a hundredth, 7 columns") << 0.3 << 0.31 << 7 << qint64(0);
    QTest::newRow("a thousandth, 1600 columns") << 0.6 << 0.601 << 1600 << qint64(0);
    QTest::newRow("fewer ms than columns") << 0.5 << 0.500'01 << 1600 << qint64(0);
    // The until share is not used when a column length is given: the span is then 1600 x 200 ms
    // from the row found.
    QTest::newRow("a row a column, starts on rows") << 0.4 << 0.0 << 1600 << RowSpacingMs;
    QTest::newRow("three rows a column, starts on rows") << 0.2 << 0.0 << 500 << 3 * RowSpacingMs;
    QTest::newRow("before the rows") << -0.5 << -0.1 << 100 << qint64(0);
    QTest::newRow("after the rows") << 1.1 << 1.5 << 100 << qint64(0);
    QTest::newRow("empty span") << 0.5 << 0.5 << 50 << qint64(0);
    QTest::newRow("reversed span") << 0.6 << 0.5 << 50 << qint64(0);
    QTest::newRow("no columns") << 0.0 << 1.0 << 0 << qint64(0);
}

void PlotColumnsTest::columnsAgainstReference() {
    QFETCH(double, fromShare);
    QFETCH(double, untilShare);
    QFETCH(int, width);
    QFETCH(qint64, columnMs);
    std::mt19937 random(5);
    // Equal times matter here: rows of one time must all go to one column, even when a column
    // starts at just that time. The gaps leave columns without rows.
    const std::vector<TRecordRow> rows = RandomRows(20'000, {0.05, 0.002, 0.05}, random);
    const TMinMaxPyramid pyramid(rows);
    const auto duration = double(rows.back().utcMs - rows.front().utcMs);
    std::int64_t from = rows.front().utcMs + std::llround(fromShare * duration);
    std::int64_t until = rows.front().utcMs + std::llround(untilShare * duration);
    if (columnMs > 0) {
        // A row is always found, as the data rows that give a column length start at shares of 0.4
        // and 0.2, before the last row.
        from = std::find_if(rows.begin(), rows.end(), [from](const TRecordRow &row) {
                   return row.utcMs >= from;
               })->utcMs;
        until = from + width * columnMs;
    }

    const std::vector<TPlotColumn> columns = PlotColumns(rows, pyramid, from, until, width);
    const std::vector<TPlotColumn> expected = ReferenceColumns(rows, from, until, width);
    // With no columns both are empty, and this line is the whole check.
    QCOMPARE(columns.size(), expected.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The text carries the row range as well as the summary, so an empty column must also
        // stand at the right place between the rows.
        const auto text = [c](const TPlotColumn &column) {
            return QStringLiteral("column %1: rows [%2, %3) %4")
                .arg(c)
                .arg(column.first)
                .arg(column.end)
                .arg(SummaryText(column.summary));
        };
        QCOMPARE(text(columns[c]), text(expected[c]));
    }
}

QTEST_GUILESS_MAIN(PlotColumnsTest)
#include "test_plot_columns.moc"
