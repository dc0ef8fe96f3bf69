// The trend's statistics: exact minimum, maximum and mean of what the plot shows, each rounded
// half up to four decimals from whole tenths of a microvolt.

#include "TrendUnit/TrendStatistics.h"
#include "core/Volts.h"

#include <QtTest>

// Qt's meta-type system has to know the vector before addColumn and QFETCH can carry it through
// the rows of lines_data().
Q_DECLARE_METATYPE(std::vector<std::uint16_t>)

namespace {
// Five readings a second, so the 3'000 readings of the ten minute row below span 600 s.
constexpr std::int64_t Tick = 200'000'000; // ns

// Takes its length from channel0 and indexes channel1 alike, so channel1 must be at least as long.
// The readings come one Tick apart with no stop between them.
TTrendHistory HistoryOf(const std::vector<std::uint16_t> &channel0,
                        const std::vector<std::uint16_t> &channel1) {
    TTrendHistory history;
    for (std::size_t index = 0; index < channel0.size(); ++index) {
        TReading reading;
        reading.monotonicNs = static_cast<std::int64_t>(index + 1) * Tick;
        reading.counts = {channel0[index], channel1[index]};
        history.Add(reading);
    }
    return history;
}

// How a program that worked in volts as doubles would write the mean.
QString DoubleMean(const std::vector<std::uint16_t> &counts) {
    double total = 0;
    // A count is 62.5 microvolts, which binary floating point cannot hold exactly, so a mean on a
    // half may land just below or above it.
    for (const std::uint16_t count : counts)
        total += count * 0.0000625;
    return QString::number(total / static_cast<double>(counts.size()), 'f', 4);
}
} // namespace

class TrendStatisticsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void roundHalfUpMean_data();
    void roundHalfUpMean();
    void lines_data();
    void lines();
    void onlyTheSamplesFromTheFirstShownCount();
    void noReadings();
    void separator();
};

// All three columns are in tenths of a microvolt, where the fourth decimal of a volt is 1'000.
void TrendStatisticsTest::roundHalfUpMean_data() {
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("whole") << quint64{20'480'000} << quint64{1} << quint64{20'480'000};
    // 2'999 / 2 is 1'499.5, short of the 1'500 where rounding turns upward.
    QTest::newRow("just under a half") << quint64{2'999} << quint64{2} << quint64{1'000};
    QTest::newRow("a half goes up") << quint64{3'000} << quint64{2} << quint64{2'000};
    QTest::newRow("a third stays down") << quint64{625} << quint64{3} << quint64{0};
    QTest::newRow("two thirds go up") << quint64{2'000} << quint64{3} << quint64{1'000};
    // The total, 122'878'125'000, does not fit in 32 bits. Its mean is 40'959'375, and the last
    // 375 is under half of 1'000.
    QTest::newRow("ten minutes at full scale")
        << quint64{3'000} * 40'959'375 << quint64{3'000} << quint64{40'959'000};
}

void TrendStatisticsTest::roundHalfUpMean() {
    QFETCH(quint64, total);
    QFETCH(quint64, n);
    QFETCH(quint64, expected);
    QCOMPARE(RoundHalfUpMean(total, n, 1'000), expected);
}

void TrendStatisticsTest::lines_data() {
    QTest::addColumn<std::vector<std::uint16_t>>("counts");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("doublesDisagree"); // a half at the fourth decimal that doubles miss

    QTest::newRow("mid scale: not the channel text's 2.0500")
        << std::vector<std::uint16_t>{32768} << "Ch 0: min 2.0480, max 2.0480, mean 2.0480 Volts"
        << false;
    // 44 counts of 625 tenths are 27'500, so 27.5 units of the fourth decimal become 28.
    QTest::newRow("one reading on a half")
        << std::vector<std::uint16_t>{44} << "Ch 0: min 0.0028, max 0.0028, mean 0.0028 Volts"
        << true;
    // The counts average 32772, which is 20'482'500 tenths and exactly on a half. The ends,
    // 20'480'625 and 20'484'375, round on their own.
    QTest::newRow("mean of two on a half")
        << std::vector<std::uint16_t>{32769, 32775}
        << "Ch 0: min 2.0481, max 2.0484, mean 2.0483 Volts" << true;
    QTest::newRow("mean of three on a half")
        << std::vector<std::uint16_t>{30066, 30081, 30081}
        << "Ch 0: min 1.8791, max 1.8801, mean 1.8798 Volts" << true;
    QTest::newRow("full scale and zero")
        << std::vector<std::uint16_t>{65535, 0} << "Ch 0: min 0.0000, max 4.0959, mean 2.0480 Volts"
        << false;
    // One count is 625 and rounds up to 0.0001, while the mean of 208.3 rounds down to zero.
    QTest::newRow("a third of a count stays down")
        << std::vector<std::uint16_t>{0, 0, 1} << "Ch 0: min 0.0000, max 0.0001, mean 0.0000 Volts"
        << false;
    QTest::newRow("a noisy signal") << std::vector<std::uint16_t>{31984, 32816, 32400, 32410}
                                    << "Ch 0: min 1.9990, max 2.0510, mean 2.0252 Volts" << false;
}

void TrendStatisticsTest::lines() {
    QFETCH(std::vector<std::uint16_t>, counts);
    QFETCH(QString, expected);
    QFETCH(bool, doublesDisagree);
    // A steady second channel shows at once if figures of one channel leak into the other.
    const std::vector<std::uint16_t> flat(counts.size(), 16'000); // 1.0000 V
    const TTrendHistory history = HistoryOf(counts, flat);
    const TTrendStatistics statistics = StatisticsFrom(history, 0);
    QCOMPARE(statistics[0].readings, std::uint32_t(counts.size()));
    QCOMPARE(StatisticsText(0, statistics[0], QLatin1Char('.')), expected);
    QCOMPARE(StatisticsText(1, statistics[1], QLatin1Char('.')),
             QStringLiteral("Ch 1: min 1.0000, max 1.0000, mean 1.0000 Volts"));
    // The rows on a half are only worth having where floating point gets them wrong.
    const QString exactMean = expected.section(QStringLiteral("mean "), 1).left(6);
    // Checked both ways: a row marked false must also come out the same in doubles. The six
    // characters taken from the expected text suffice because each voltage has one digit before
    // the point.
    QCOMPARE(DoubleMean(counts) != exactMean, doublesDisagree);
}

void TrendStatisticsTest::onlyTheSamplesFromTheFirstShownCount() {
    // The first two counts, 100 and 65535, would become the minimum and maximum if index 2 were
    // not respected. The three left average 32768, or 2.0480 V.
    const TTrendHistory history = HistoryOf({100, 65535, 32768, 32800, 32736}, {0, 0, 1, 2, 3});
    const TTrendStatistics statistics = StatisticsFrom(history, 2);
    QCOMPARE(statistics[0].readings, 3u);
    QCOMPARE(StatisticsText(0, statistics[0], QLatin1Char('.')),
             QStringLiteral("Ch 0: min 2.0460, max 2.0500, mean 2.0480 Volts"));
    QCOMPARE(StatisticsText(1, statistics[1], QLatin1Char('.')),
             QStringLiteral("Ch 1: min 0.0001, max 0.0002, mean 0.0001 Volts"));
}

void TrendStatisticsTest::noReadings() {
    const TTrendHistory history = HistoryOf({1, 2}, {3, 4});
    // A start equal to the size is a valid, empty range. It yields zero readings, which selects
    // the other wording.
    const TTrendStatistics statistics = StatisticsFrom(history, history.Size());
    QCOMPARE(statistics[1].readings, 0u);
    QCOMPARE(StatisticsText(1, statistics[1], QLatin1Char('.')),
             QStringLiteral("Ch 1: no readings in the last 60 seconds"));
}

void TrendStatisticsTest::separator() {
    // The counts of the noisy row again: only the decimal points change, and the commas between
    // the figures stay.
    const TTrendHistory history = HistoryOf({31984, 32816, 32400, 32410}, {0, 0, 0, 0});
    QCOMPARE(StatisticsText(0, StatisticsFrom(history, 0)[0], QLatin1Char(',')),
             QStringLiteral("Ch 0: min 1,9990, max 2,0510, mean 2,0252 Volts"));
}

QTEST_GUILESS_MAIN(TrendStatisticsTest)
#include "test_trend_statistics.moc"
