// The min/max pyramid against sums taken row by row: any range of rows (empty, single, cut
// blocks, whole levels), failed scans counted apart, sums past 32 bits, and a pyramid extended
// as rows come answering as one built anew.

#include "RowsReference.h"
#include "ViewLogic/MinMaxPyramid.h"

#include <QtTest>
#include <utility>

namespace {
using TRange = std::pair<std::size_t, std::size_t>;

// Every range of a few rows; of more, the whole, the empty, single rows at both ends and random
// ranges of every order of length.
std::vector<TRange> RangesOf(std::size_t rowCount, std::mt19937 &random) {
    // Up to 80 rows, each pair with first <= end is tried, empty ranges among them: 65 rows give
    // 66 x 67 / 2 = 2211 ranges.
    std::vector<TRange> ranges;
    if (rowCount <= 80) {
        for (std::size_t first = 0; first <= rowCount; ++first)
            for (std::size_t end = first; end <= rowCount; ++end)
                ranges.emplace_back(first, end);
        return ranges;
    }
    // More than 80 rows are left here, so rowCount - 1 cannot wrap and row 0 exists.
    ranges = {{0, rowCount}, {0, 0}, {rowCount, rowCount}, {0, 1}, {rowCount - 1, rowCount}};
    std::uniform_int_distribution<std::size_t> start(0, rowCount);
    // Lengths are drawn by their logarithm; an even draw would give hardly any short ranges that
    // begin and end inside one block.
    std::uniform_real_distribution<double> lengthLog(0, std::log(double(rowCount)));
    for (int i = 0; i < 3000; ++i) {
        const std::size_t first = start(random);
        // The exponential is at least 1, so taking 1 off cannot wrap below 0: a draw of 0 gives an
        // empty range. The end is then cut at rowCount, as a long range may start near the last
        // row.
        const auto length = static_cast<std::size_t>(std::exp(lengthLog(random))) - 1;
        ranges.emplace_back(first, std::min(rowCount, first + length));
    }
    return ranges;
}

// The rows under one group two fan-outs above the blocks. The tests put row counts just before, at
// and just past it, where a group is completed and the next begins.
constexpr std::size_t LevelRows =
    TMinMaxPyramid::BlockRows * TMinMaxPyramid::LevelFanOut * TMinMaxPyramid::LevelFanOut;
} // namespace

class MinMaxPyramidTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void summary_data();
    void summary();
    void extend_data();
    void extend();
};

void MinMaxPyramidTest::summary_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("errors");
    QTest::addColumn<int>("everyCount"); // every good count, or -1 for random ones

    QTest::newRow("no rows") << 0 << 0.0 << -1;
    QTest::newRow("one row") << 1 << 0.0 << -1;
    QTest::newRow("one failed scan") << 1 << 1.0 << -1;
    QTest::newRow("a block less one") << 63 << 0.2 << -1;
    QTest::newRow("a block and one") << 65 << 0.2 << -1;
    QTest::newRow("only failed scans") << 5000 << 1.0 << -1;
    QTest::newRow("three levels, a tenth failed") << 20'000 << 0.1 << -1;
    QTest::newRow("a third level's edge and more") << int(LevelRows) + 77 << 0.01 << -1;
    // 70,000 x 65535 is past 2^32.
    QTest::newRow("full scale, sums past 32 bits") << 70'000 << 0.0 << 0xFFFF;
    // A good count of 0 is a true minimum, so a failed scan taken for a reading shows here in the
    // number of readings, not in the extent.
    QTest::newRow("zero counts among failed scans") << 3000 << 0.5 << 0;
}

void MinMaxPyramidTest::summary() {
    QFETCH(int, rowCount);
    QFETCH(double, errors);
    QFETCH(int, everyCount);
    // The seed is fixed, so a failure comes again with the same rows and the same ranges.
    std::mt19937 random(7);
    std::vector<TRecordRow> rows = RandomRows(std::size_t(rowCount), {errors, 0, 0}, random);
    if (everyCount >= 0)
        for (TRecordRow &row : rows)
            if (row.error == 0)
                row.counts.fill(static_cast<std::uint16_t>(everyCount));

    const TMinMaxPyramid pyramid(rows);
    QCOMPARE(pyramid.Size(), rows.size());
    for (const auto &[first, end] : RangesOf(rows.size(), random)) {
        const QString range = QStringLiteral("rows [%1, %2)").arg(first).arg(end);
        // Both texts carry the range, so it cannot make them differ, but a failure names it.
        QCOMPARE(range + SummaryText(pyramid.Summary(first, end)),
                 range + SummaryText(ReferenceSummary(rows, first, end)));
    }
}

void MinMaxPyramidTest::extend_data() {
    QTest::addColumn<int>("initialRows");
    QTest::addColumn<QList<int>>("appended"); // rows each Extend finds appended

    // 70 steps of one row, each compared over every range, as 70 is within the limit of 80 in
    // RangesOf.
    QTest::newRow("from none, row by row") << 0 << QList<int>(70, 1);
    QTest::newRow("within a block") << 10 << QList<int>{20};
    // 40 + 24 = 64 rows end a block exactly, and the one after begins the next.
    QTest::newRow("filling a block") << 40 << QList<int>{24, 1};
    QTest::newRow("nothing new") << 100 << QList<int>{0};
    QTest::newRow("a few, then levels more") << 1000 << QList<int>{3, 30'000, 2};
    // The sizes compared are LevelRows, LevelRows + 1 and 2 x LevelRows + 1.
    QTest::newRow("at a level's edge") << int(LevelRows) - 1 << QList<int>{1, 1, int(LevelRows)};
}

void MinMaxPyramidTest::extend() {
    QFETCH(int, initialRows);
    QFETCH(QList<int>, appended);
    std::size_t total = std::size_t(initialRows);
    for (int count : appended)
        total += std::size_t(count);
    std::mt19937 random(11);
    const std::vector<TRecordRow> all = RandomRows(total, {0.05, 0, 0}, random);

    std::vector<TRecordRow> rows(all.begin(), all.begin() + initialRows);
    TMinMaxPyramid extended(rows);
    for (int count : appended) {
        // The new rows are taken from `all` at the index `rows` has reached. The iterators point
        // into `all`, so `rows` may move its memory while it grows.
        rows.insert(rows.end(), all.begin() + std::ptrdiff_t(rows.size()),
                    all.begin() + std::ptrdiff_t(rows.size()) + count);
        // Extend is given the whole vector, old rows and new, not the appended part alone.
        extended.Extend(rows);
        // The comparison is with a pyramid built anew, since summary() already holds a built one
        // to the plain loops.
        const TMinMaxPyramid built(rows);
        QCOMPARE(extended.Size(), rows.size());
        for (const auto &[first, end] : RangesOf(rows.size(), random)) {
            const QString range =
                QStringLiteral("%1 rows [%2, %3)").arg(rows.size()).arg(first).arg(end);
            QCOMPARE(range + SummaryText(extended.Summary(first, end)),
                     range + SummaryText(built.Summary(first, end)));
        }
    }
}

QTEST_GUILESS_MAIN(MinMaxPyramidTest)
#include "test_min_max_pyramid.moc"
