// The viewer's words without a window: the load's progress, and the statistics lines of a
// summary of rows, exact.
#include "LoadProgressRow.h"
#include "RowsStatistics.h"

#include <QtTest>

// Compares the exact wording of the load progress and of the statistics lines, so a changed word,
// plural or rounding fails here. Qt Test runs statisticsLines() once for each row that
// statisticsLines_data() adds, pairing the two by the _data suffix.
class ViewTextsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void loadProgress();
    void statisticsLines_data();
    void statisticsLines();
};

void ViewTextsTest::loadProgress() {
    // The noun follows the total, not the number read: 0 of 1 is still "file".
    QCOMPARE(LoadProgressText(0, 0, 1), QStringLiteral("Reading: 0 rows, 0 of 1 file read"));
    QCOMPARE(LoadProgressText(3'024'000, 6, 7),
             QStringLiteral("Reading: 3024000 rows, 6 of 7 files read"));
}

void ViewTextsTest::statisticsLines_data() {
    QTest::addColumn<QList<int>>("counts0");
    QTest::addColumn<QList<int>>("counts1");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("lines");
    // 32772 is 2.04825 V exactly: a half, rounded up; 0 and 65535 average to 2.04796875 V.
    QTest::addRow("halves round up")
        << QList<int>{32772, 32772} << QList<int>{0, 65535} << QChar(QLatin1Char('.'))
        << QStringList{QStringLiteral("Ch 0: min 2.0483, max 2.0483, mean 2.0483 Volts"),
                       QStringLiteral("Ch 1: min 0.0000, max 4.0959, mean 2.0480 Volts")};
    // One count is 0.0000625 V, so 1 gives 0.0001 and 2, at 0.000125, also rounds to 0,0001. The
    // separator replaces only the decimal point; the commas between figures stay.
    QTest::addRow("a channel without readings, German separator")
        << QList<int>{1, 2, 2} << QList<int>{} << QChar(QLatin1Char(','))
        << QStringList{QStringLiteral("Ch 0: min 0,0001, max 0,0001, mean 0,0001 Volts"),
                       QStringLiteral("Ch 1: no readings shown")};
}

void ViewTextsTest::statisticsLines() {
    QFETCH(QList<int>, counts0);
    QFETCH(QList<int>, counts1);
    QFETCH(QChar, separator);
    QFETCH(QStringList, lines);
    TRowsSummary summary;
    const std::array<QList<int>, 2> counts{counts0, counts1};
    for (std::size_t channel = 0; channel < 2; ++channel) {
        TChannelSummary &sum = summary.channels[channel];
        // The first reading sets both minimum and maximum, whatever they held before, so readings
        // must start at zero. An empty list leaves it there, which gives "no readings shown".
        for (int count : counts[channel]) {
            const auto value = static_cast<std::uint16_t>(count);
            sum.minimum = sum.readings ? std::min(sum.minimum, value) : value;
            sum.maximum = sum.readings ? std::max(sum.maximum, value) : value;
            sum.total += value;
            ++sum.readings;
        }
    }
    QCOMPARE(RowsStatisticsLines(summary, separator), lines);
}

QTEST_MAIN(ViewTextsTest)
#include "test_view_texts.moc"
