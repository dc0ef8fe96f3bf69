// The logic of the trend window's tools, without a window: the vertical axis fitted to the
// signal, the time span's marks and statistics, and the reading nearest to the cursor.

#include "TrendUnit/TrendReadout.h"
#include "TrendUnit/TrendSpan.h"
#include "TrendUnit/TrendStatistics.h"
#include "core/Volts.h"
#include "TrendUnit/TrendAxes.h"
#include "plot/VoltScale.h"

#include <QtTest>

namespace {
constexpr std::int64_t Second = 1'000'000'000;

// Joining the labels lets one comparison check their text, number and order together.
QString MarkTexts(const std::vector<TVoltMark> &marks) {
    QStringList texts;
    for (const TVoltMark &mark : marks)
        texts << mark.text;
    return texts.join(QLatin1Char(' '));
}

// Readings at the given times (seconds), a stop wherever a time is negative.
TTrendHistory HistoryAt(const std::vector<double> &seconds) {
    TTrendHistory history;
    std::uint16_t count = 0;
    for (const double time : seconds) {
        if (time < 0) {
            history.Stop();
            continue;
        }
        TReading reading;
        // Rounded rather than truncated, so that a time such as 2.4 s cannot fall a nanosecond
        // short.
        reading.monotonicNs = std::llround(time * Second);
        reading.counts = {count, static_cast<std::uint16_t>(1000 + count)};
        ++count;
        history.Add(reading);
    }
    return history;
}
} // namespace

// Stands outside the unnamed namespace because the macro specializes a Qt template, and ahead of
// the first column that uses the type.
Q_DECLARE_METATYPE(TVoltRange)

class TrendToolsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void fittedRange_data();
    void fittedRange();
    void fittedRangeHoldsStill();
    void fittedMarks_data();
    void fittedMarks();
    void spanMarks_data();
    void spanMarks();
    void statisticsOverTheSpanShown();
    void nearestReading_data();
    void nearestReading();
    void readoutText();
};

// Each range is bottom, top and step in tenths of a microvolt. The rows starting from
// FullVoltRange test the fit itself, the others when an axis already fitted is kept or given up.
void TrendToolsTest::fittedRange_data() {
    QTest::addColumn<TVoltRange>("current");
    QTest::addColumn<quint32>("minimum"); // tenths of a microvolt
    QTest::addColumn<quint32>("maximum");
    QTest::addColumn<TVoltRange>("expected");
    const TVoltRange millivolts{0, 1'000'000, 200'000}; // 0 to 100 mV every 20 mV
    // A millivolt and a half centred on 20'480'000 runs from 20'472'500 to 20'487'500. The
    // multiples of 5'000 just outside are the ends expected, so the axis comes out 2 mV wide.
    QTest::newRow("flat: a millivolt and a half of axis around it")
        << FullVoltRange << 20'480'000u << 20'480'000u << TVoltRange{20'470'000, 20'490'000, 5'000};
    QTest::newRow("flat at 0 V: from 0, never below")
        << FullVoltRange << 0u << 0u << TVoltRange{0, 15'000, 5'000};
    QTest::newRow("flat at one count: from 0")
        << FullVoltRange << 625u << 625u << TVoltRange{0, 15'000, 5'000};
    QTest::newRow("2 to 90 mV: 0 to 100 mV") << FullVoltRange << 20'000u << 900'000u << millivolts;
    // The next multiple of the step would be 50'000'000, so here the top is cut and is not a
    // multiple of the step.
    QTest::newRow("full range: no higher than the board reads")
        << FullVoltRange << 0u << 40'959'375u << TVoltRange{0, 40'960'000, 10'000'000};
    // 10'000'000 is already a multiple of the step, yet the bottom lies one step lower: the signal
    // gets room beneath it.
    QTest::newRow("a step from 1 V to 1.5 V") << FullVoltRange << 10'000'000u << 15'000'000u
                                              << TVoltRange{8'000'000, 16'000'000, 2'000'000};
    // The signal covers 300'000 of 1'000'000, above the quarter under which the axis is fitted
    // anew.
    QTest::newRow("inside and using most of it: kept")
        << millivolts << 100'000u << 400'000u << millivolts;
    // 250'000 of 1'000'000 pins the limit as inclusive: only less than a quarter gives the axis
    // up.
    QTest::newRow("inside, a quarter of it exactly: kept")
        << millivolts << 500'000u << 750'000u << millivolts;
    // A signal on either end of the axis is inside it: a channel at 0 V touches the bottom.
    QTest::newRow("touching its bottom at 0 V: kept") << millivolts << 0u << 400'000u << millivolts;
    QTest::newRow("touching its top: kept") << millivolts << 600'000u << 1'000'000u << millivolts;
    QTest::newRow("touching a bottom above 0 V: kept")
        << TVoltRange{500'000, 1'000'000, 100'000} << 500'000u << 700'000u
        << TVoltRange{500'000, 1'000'000, 100'000};
    QTest::newRow("above it: fitted anew")
        << millivolts << 20'000u << 1'500'000u << TVoltRange{0, 2'000'000, 500'000};
    QTest::newRow("below it: fitted anew") << TVoltRange{500'000, 1'000'000, 100'000} << 400'000u
                                           << 900'000u << TVoltRange{200'000, 1'000'000, 200'000};
    // 50'000 is a twentieth of the old axis. On the new one, 80'000 wide, it fills more than half.
    QTest::newRow("inside but shrunk under a quarter: fitted anew")
        << millivolts << 400'000u << 450'000u << TVoltRange{380'000, 460'000, 20'000};
}

void TrendToolsTest::fittedRange() {
    QFETCH(TVoltRange, current);
    QFETCH(quint32, minimum);
    QFETCH(quint32, maximum);
    QFETCH(TVoltRange, expected);
    const TVoltRange range = NextFittedRange(current, minimum, maximum);
    // The fields are compared one by one so that a failure tells which of them is off.
    QCOMPARE(range.bottom, expected.bottom);
    QCOMPARE(range.top, expected.top);
    QCOMPARE(range.step, expected.step);
}

// Over signals of every size and place: the fitted range holds the signal with round ends, and a
// second look at the same signal keeps it; so does noise within it.
void TrendToolsTest::fittedRangeHoldsStill() {
    // From a flat signal through 1, 10, 100, 1'000 and 10'000 counts to the whole range of 65535
    // counts.
    for (std::uint32_t span : {0u, 625u, 6'250u, 62'500u, 625'000u, 6'250'000u, 40'959'375u}) {
        // The stride is 1'975 whole counts, so each minimum is a value the board could read. The
        // widest span runs once, from zero.
        for (std::uint32_t minimum = 0; minimum + span <= 40'959'375; minimum += 1'234'375) {
            const std::uint32_t maximum = minimum + span;
            const TVoltRange range = NextFittedRange(FullVoltRange, minimum, maximum);
            // Names the minimum and span in a failure, which the loops would otherwise hide.
            const QByteArray where = QByteArray::number(minimum) + ' ' + QByteArray::number(span);
            QVERIFY2(range.bottom <= minimum && maximum <= range.top, where);
            // A failed check leaves the function, so the remainders below never divide by a zero
            // step.
            QVERIFY2(range.Span() >= LeastFittedSpan && range.step > 0, where);
            QVERIFY2(range.bottom % range.step == 0, where);
            QVERIFY2(range.top % range.step == 0 || range.top == TrendTopTenthMicrovolts, where);
            QVERIFY2(range.top <= TrendTopTenthMicrovolts, where);
            // Without this the axis could jump between two fits while the signal stands still.
            QVERIFY2(NextFittedRange(range, minimum, maximum) == range, where);
            // A count of noise either way.
            const std::uint32_t low = std::max(range.bottom, minimum - std::min(minimum, 625u));
            const std::uint32_t high = std::min(range.top, maximum + 625);
            QVERIFY2(NextFittedRange(range, low, high) == range, where);
        }
    }
}

void TrendToolsTest::fittedMarks_data() {
    QTest::addColumn<TVoltRange>("range");
    QTest::addColumn<double>("length");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar point = QLatin1Char('.');
    const TVoltRange millivolts{0, 1'000'000, 200'000};
    const TVoltRange flat{20'470'000, 20'490'000, 5'000};
    QTest::newRow("millivolts, tall: every 10 mV")
        << millivolts << 600.0 << point << "0.00 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.10";
    // Over 230 pixels, 20 mV are 46 pixels apart, but 10 mV would be 23, under the 28 asked for.
    QTest::newRow("millivolts, the window's own height: every 20 mV")
        << millivolts << 230.0 << point << "0.00 0.02 0.04 0.06 0.08 0.10";
    QTest::newRow("the user's separator")
        << millivolts << 230.0 << QChar(QLatin1Char(',')) << "0,00 0,02 0,04 0,06 0,08 0,10";
    // Marks half a millivolt apart need the fourth decimal to differ from each other.
    QTest::newRow("flat signal: four decimals")
        << flat << 230.0 << point << "2.0470 2.0475 2.0480 2.0485 2.0490";
    // Steps would be 5 pixels apart. The two ends are given even though they are only 20 apart
    // themselves.
    QTest::newRow("too short for a step between: the ends")
        << flat << 20.0 << point << "2.0470 2.0490";
    QTest::newRow("full range as before")
        << FullVoltRange << 230.0 << point << "0.0 0.5 1.0 1.5 2.0 2.5 3.0 3.5 4.0";
    // Half a volt is 28.08 pixels here, barely enough. The cut top at 4.096 V gets no mark of its
    // own.
    QTest::newRow("fitted to the full range, cut top")
        << TVoltRange{0, 40'960'000, 10'000'000} << 230.0 << point
        << "0.0 0.5 1.0 1.5 2.0 2.5 3.0 3.5 4.0";
}

void TrendToolsTest::fittedMarks() {
    QFETCH(TVoltRange, range);
    QFETCH(double, length);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    const std::vector<TVoltMark> marks = RangeVoltMarks(range, length, 28, separator);
    QCOMPARE(MarkTexts(marks), expected);
    // Within the range, in order, labels never closer than the spacing but for the two ends.
    for (std::size_t index = 0; index < marks.size(); ++index) {
        QVERIFY(marks[index].tenthMicrovolts >= range.bottom);
        QVERIFY(marks[index].tenthMicrovolts <= range.top);
        // The first mark has no predecessor, and a pair of ends may stand closer than the spacing.
        if (index == 0 || marks.size() == 2)
            continue;
        // Converts the voltage difference to pixels along an axis of the given length.
        const double apart = (marks[index].tenthMicrovolts - marks[index - 1].tenthMicrovolts) *
                             length / range.Span();
        QVERIFY2(apart >= 28, qPrintable(marks[index].text));
    }
}

void TrendToolsTest::spanMarks_data() {
    QTest::addColumn<int>("span");
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("expected");
    // At least 70 pixels between marks.
    QTest::newRow("10 s") << 10 << 600.0 << "now, 2 s ago, 4 s ago, 6 s ago, 8 s ago, 10 s ago";
    QTest::newRow("10 s, narrow") << 10 << 100.0 << "now, 10 s ago";
    QTest::newRow("1 min as before") << 60 << 600.0
                                     << "now, 10 s ago, 20 s ago, 30 s ago, 40 s ago, 50 s ago, "
                                        "60 s ago";
    // A pixel a second puts whole minutes 60 apart, under the 70 needed, so the marks go to every
    // other minute.
    QTest::newRow("10 min") << 600 << 600.0
                            << "now, 2 min ago, 4 min ago, 6 min ago, 8 min ago, 10 min ago";
    // Half minutes would be 75 pixels apart and fit, but the labels count whole minutes.
    QTest::newRow("10 min, wide: every minute, never half of one")
        << 600 << 1500.0
        << "now, 1 min ago, 2 min ago, 3 min ago, 4 min ago, 5 min ago, 6 min ago, 7 min ago, 8 "
           "min ago, 9 min ago, 10 min ago";
    QTest::newRow("10 min, too narrow for any: the ends") << 600 << 50.0 << "now, 10 min ago";
}

void TrendToolsTest::spanMarks() {
    QFETCH(int, span);
    QFETCH(double, length);
    QFETCH(QString, expected);
    QStringList texts;
    // The text depends on the span as well as the age: 60 seconds read "60 s ago" on the minute
    // and "1 min ago" on ten minutes.
    for (const int seconds : SpanTimeMarkSeconds(span, length, 70))
        texts << SpanTimeMarkText(seconds, span);
    QCOMPARE(texts.join(QStringLiteral(", ")), expected);
    if (span == 60) // the minute's marks are the plot's marks of old
        QCOMPARE(SpanTimeMarkSeconds(span, length, 70), TimeMarkSeconds(length, 70));
}

// The statistics cover exactly the samples the span shows, and say which span when empty.
void TrendToolsTest::statisticsOverTheSpanShown() {
    const TTrendHistory history = HistoryAt({1, 2, 3, -1, 10, 11, 12}); // counts 0 to 5
    // Both ends are inclusive, so the readings at 2, 3 and 10 s count, across the stop between
    // them. The end index is one past the last.
    const TShownSamples shown = SamplesShown(history, 2 * Second, 10 * Second);
    QCOMPARE(shown.first, std::size_t{1});
    QCOMPARE(shown.end, std::size_t{4});
    const TTrendStatistics statistics = StatisticsFrom(history, shown.first, shown.end);
    QCOMPARE(statistics[0].readings, 3u);
    QCOMPARE(statistics[0].minimum, TenthMicrovolts(1));
    QCOMPARE(statistics[0].maximum, TenthMicrovolts(3));
    // This span lies wholly in the gap. Only the equality of the two indexes matters, not where
    // they point.
    const TShownSamples none = SamplesShown(history, 4 * Second, 9 * Second);
    QCOMPARE(none.first, none.end);
    const TTrendStatistics empty = StatisticsFrom(history, none.first, none.end);
    // The last argument is the span in seconds, used for the wording, and is 60 when left out.
    QCOMPARE(StatisticsText(1, empty[1], QLatin1Char('.'), 10),
             QStringLiteral("Ch 1: no readings in the last 10 seconds"));
    QCOMPARE(StatisticsText(1, empty[1], QLatin1Char('.')),
             QStringLiteral("Ch 1: no readings in the last 60 seconds"));
    QCOMPARE(StatisticsText(0, empty[0], QLatin1Char('.'), 600),
             QStringLiteral("Ch 0: no readings in the last 10 minutes"));
}

void TrendToolsTest::nearestReading_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("until");
    QTest::addColumn<int>("expected"); // index, -1 for none
    // Readings at 1, 2, 3 s, polling stopped, then at 10, 11, 12 s.
    QTest::newRow("on a reading") << 2.0 << 0.0 << 20.0 << 1;
    QTest::newRow("nearer the earlier") << 2.4 << 0.0 << 20.0 << 1;
    // A tie of half a second each way goes to the later reading.
    QTest::newRow("halfway: the later") << 2.5 << 0.0 << 20.0 << 2;
    // 3 s from the reading before the gap and 4 s from the one after it. A stop does not keep the
    // cursor from finding either.
    QTest::newRow("in the gap, nearer its start") << 6.0 << 0.0 << 20.0 << 2;
    QTest::newRow("in the gap, nearer its end") << 7.0 << 0.0 << 20.0 << 3;
    // The reading at 1 s is closer to the cursor but lies outside the span, so index 1, at 2 s,
    // wins.
    QTest::newRow("before the span shown: its first") << 0.0 << 2.0 << 11.0 << 1;
    QTest::newRow("after the span shown: its last") << 30.0 << 2.0 << 11.0 << 4;
    QTest::newRow("after every reading") << 30.0 << 0.0 << 30.0 << 5;
    QTest::newRow("the span's ends included") << 11.0 << 11.0 << 11.0 << 4;
    QTest::newRow("nothing in the span shown") << 6.0 << 4.0 << 9.0 << -1;
}

void TrendToolsTest::nearestReading() {
    QFETCH(double, time);
    QFETCH(double, from);
    QFETCH(double, until);
    QFETCH(int, expected);
    const TTrendHistory history = HistoryAt({1, 2, 3, -1, 10, 11, 12});
    const std::optional<std::size_t> nearest =
        NearestReading(history, std::llround(time * Second), std::llround(from * Second),
                       std::llround(until * Second));
    // No index is negative, so -1 can stand for an empty result in the int column.
    QCOMPARE(nearest ? static_cast<int>(*nearest) : -1, expected);
}

void TrendToolsTest::readoutText() {
    TTrendSample sample;
    // A time other than zero makes the readout prove that it shows a difference and not the
    // cursor's clock.
    sample.monotonicNs = 5 * Second;
    sample.counts = {32768, 44}; // 2.048 V; 0.00275 V, a half at the fourth decimal
    // 12.35 s is exactly on a half of the tenth shown and goes up.
    QCOMPARE(ReadoutText(sample, 5 * Second + 12'350'000'000, QLatin1Char('.')),
             QStringLiteral("12.4 s ago: Ch 0 2.0480 V, Ch 1 0.0028 V"));
    // One nanosecond less must go down. Rounding to hundredths first would give 12.35 and then
    // wrongly 12.4.
    QCOMPARE(ReadoutText(sample, 5 * Second + 12'349'999'999, QLatin1Char(',')),
             QStringLiteral("12,3 s ago: Ch 0 2,0480 V, Ch 1 0,0028 V"));
    QCOMPARE(ReadoutText(sample, 5 * Second + 40'000'000, QLatin1Char('.')),
             QStringLiteral("0.0 s ago: Ch 0 2.0480 V, Ch 1 0.0028 V"));
    // Ages stay in seconds even at ten minutes, unlike the marks of that span.
    QCOMPARE(ReadoutText(sample, 605 * Second, QLatin1Char('.')),
             QStringLiteral("600.0 s ago: Ch 0 2.0480 V, Ch 1 0.0028 V"));
}

// Runs without a GUI application, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TrendToolsTest)
#include "test_trend_tools.moc"
