// The trend's history: ten minutes of readings kept by time in a ring that stops allocating once
// it holds them, and the runs that stops and failed scans cut it into.

#include "TrendUnit/TrendHistory.h"
#include "TrendUnit/TrendRuns.h"

#include <QtTest>

// Adds readings with made-up times to a TTrendHistory and checks which samples remain, where they
// are stored and how they divide into runs. Time is only the number in each reading, so ten
// minutes or several hours pass without waiting. Stops and failed scans leave no sample of their
// own; the next good sample carries startsRun, and VisibleRuns turns these marks into index
// ranges. Played and RunsText let the table write both sides as short texts, so "ggsgg" is
// expected to give "0-1 2-3".
Q_DECLARE_METATYPE(std::vector<TTrendRun>)

namespace {
// Five readings a second, so ten minutes hold 3,000 of them.
constexpr std::int64_t Tick = 200'000'000; // ns

TReading Good(std::int64_t timeNs, std::uint16_t count = 1000) {
    TReading reading;
    reading.monotonicNs = timeNs;
    // The second channel is one above the first, so swapped channels show. For 65535 the cast
    // wraps it to 0.
    reading.counts = {count, static_cast<std::uint16_t>(count + 1)};
    return reading;
}

// Plays events, one per tick: 'g' a good reading, 'e' a failed scan, 's' polling stopped.
TTrendHistory Played(const QString &events) {
    TTrendHistory history;
    std::int64_t time = 0;
    for (const QChar event : events) {
        // Time moves on for a stop too, so the readings after it are a tick later than they would
        // be without it.
        time += Tick;
        if (event == QLatin1Char('g')) {
            history.Add(Good(time));
        } else if (event == QLatin1Char('e')) {
            TReading failed;
            failed.monotonicNs = time;
            failed.error = 5;
            history.Add(failed);
        } else {
            // Any character other than 'g' and 'e' counts as a stop.
            history.Stop();
        }
    }
    return history;
}

QString RunsText(const std::vector<TTrendRun> &runs) {
    QStringList parts;
    for (const TTrendRun &run : runs)
        parts << QStringLiteral("%1-%2").arg(run.first).arg(run.last);
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TrendHistoryTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void runs_data();
    void runs();
    void keepsTenMinutesByTime();
    void aLongPauseDropsWhatIsOlder();
    void noAllocationOnceFull();
    void fasterReadingsGrowTheRingToItsMost();
    void firstFrom_data();
    void firstFrom();
    void storesCountsAndTimes();
};

void TrendHistoryTest::runs_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("first");
    // Runs are written as first and last sample index, both included. Only good readings are
    // counted: "ggesgg" has samples 0 to 3.
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("one run") << "gggg" << 0 << "0-3";
    QTest::newRow("stop and go") << "ggsgg" << 0 << "0-1 2-3";
    QTest::newRow("failed scan, then stop") << "ggesgg" << 0 << "0-1 2-3";
    QTest::newRow("failed scan alone") << "ggegg" << 0 << "0-1 2-3";
    QTest::newRow("two stops in a row") << "gssg" << 0 << "0-0 1-1";
    QTest::newRow("stop before the first reading") << "sgg" << 0 << "0-1";
    // Sample 2 is the first shown, but its run began at 0, so the range starts one sample earlier,
    // at 1, to give the line a point to come in from.
    QTest::newRow("a run that began before the first shown comes in from the left")
        << "gggsgg" << 2 << "1-2 3-4";
    // Sample 3 begins its own run, so no earlier sample is taken in.
    QTest::newRow("the first shown starts a run") << "gggsgg" << 3 << "3-4";
    // 5 is the number of samples, the same value FirstFrom returns when all are older than the
    // time asked for.
    QTest::newRow("nothing within the shown time") << "gggsgg" << 5 << "";
}

void TrendHistoryTest::runs() {
    QFETCH(QString, events);
    QFETCH(int, first);
    QFETCH(QString, expected);
    // A leftover 7-9 in the result would show that the vector was not cleared.
    std::vector<TTrendRun> runs{{7, 9}}; // refilled, not appended to
    VisibleRuns(Played(events), static_cast<std::size_t>(first), runs);
    QCOMPARE(RunsText(runs), expected);
}

void TrendHistoryTest::keepsTenMinutesByTime() {
    TTrendHistory history;
    // 250 readings more than ten minutes hold. The newest is tick 3,250 and the oldest kept is
    // tick 251, 599.8 s before it; tick 250 is exactly 600 s older and must be gone.
    const int ticks = 3'000 + 250;
    for (int tick = 1; tick <= ticks; ++tick)
        history.Add(Good(tick * Tick, static_cast<std::uint16_t>(tick)));
    // Readings less than ten minutes older than the newest: 3,000 of 200 ms ticks.
    QCOMPARE(history.Size(), std::size_t(3'000));
    QCOMPARE(history[0].monotonicNs, std::int64_t{ticks - 2'999} * Tick);
    QCOMPARE(history[history.Size() - 1].monotonicNs, std::int64_t{ticks} * Tick);
    QCOMPARE(history[0].counts[0], std::uint16_t(ticks - 2'999));
}

void TrendHistoryTest::aLongPauseDropsWhatIsOlder() {
    TTrendHistory history;
    for (int tick = 1; tick <= 10; ++tick)
        history.Add(Good(tick * Tick));
    history.Stop();
    // This is 601.9 s. Tick 10, at 2.0 s, is then 599.9 s old and stays, while tick 9, at 1.8 s,
    // is 600.1 s old and goes. One tick later tick 10 is 600.1 s old and goes too.
    const std::int64_t later = 10 * Tick + TTrendHistory::KeptNs - Tick / 2;
    history.Add(Good(later));
    QCOMPARE(history.Size(), std::size_t(2)); // 10 * Tick is still within ten minutes
    QCOMPARE(history[0].monotonicNs, 10 * Tick);
    QVERIFY(history[1].startsRun);
    history.Add(Good(later + Tick));
    QCOMPARE(history.Size(), std::size_t(2));
    QCOMPARE(history[0].monotonicNs, later);
}

void TrendHistoryTest::noAllocationOnceFull() {
    TTrendHistory history;
    QCOMPARE(history.Capacity(), std::size_t(0)); // nothing until the first reading
    history.Add(Good(Tick));
    const std::size_t capacity = history.Capacity();
    QVERIFY(capacity >= 3'000);
    // Taken while the ring holds a single reading, so it is the address of the place filled first.
    // The range check at the end counts the capacity from here.
    const TTrendSample *storage = &history[0];
    // 100,000 ticks are 20,000 s, over thirty times what is kept, so places are reused again and
    // again.
    for (int tick = 2; tick <= 100'000; ++tick) {
        // Stops are mixed in so that a run's beginning is shown to need no storage either.
        if (tick % 1'000 == 0)
            history.Stop();
        history.Add(Good(tick * Tick));
    }
    QCOMPARE(history.Capacity(), capacity);
    // The ring is the same storage: every sample lies within what the first reading allocated.
    for (std::size_t index = 0; index < history.Size(); ++index) {
        const TTrendSample *sample = &history[index];
        QVERIFY(sample >= storage && sample < storage + capacity);
    }
}

void TrendHistoryTest::fasterReadingsGrowTheRingToItsMost() {
    TTrendHistory history;
    const std::int64_t fast = Tick / 10; // 20 ms: more than the most the ring will hold
    // 500 more than fit, so the 500 oldest have to make way: the first one left carries the count
    // 501.
    const int readings = static_cast<int>(TTrendHistory::MostCapacity) + 500;
    for (int index = 1; index <= readings; ++index)
        history.Add(Good(index * fast, static_cast<std::uint16_t>(index)));
    QCOMPARE(history.Capacity(), TTrendHistory::MostCapacity);
    QCOMPARE(history.Size(), TTrendHistory::MostCapacity);
    QCOMPARE(history[history.Size() - 1].counts[0], std::uint16_t(readings));
    QCOMPARE(history[0].counts[0], std::uint16_t(readings - TTrendHistory::MostCapacity + 1));
    // Strictly rising times show that neither growing nor wrapping mixed up the order.
    for (std::size_t index = 1; index < history.Size(); ++index)
        QVERIFY(history[index - 1].monotonicNs < history[index].monotonicNs);
}

void TrendHistoryTest::firstFrom_data() {
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("expected");
    // Samples at 1, 2, ..., 5 ticks.
    QTest::newRow("before all") << qint64{0} << 0;
    QTest::newRow("on the first") << qint64{Tick} << 0;
    // 2.5 ticks lies between samples 2 and 3; the first one not before it is the third, index 2.
    QTest::newRow("between") << qint64{Tick * 5 / 2} << 2;
    QTest::newRow("on the newest") << qint64{5 * Tick} << 4;
    // Past the newest the result equals the size and is not an index that may be read.
    QTest::newRow("after all") << qint64{5 * Tick + 1} << 5;
}

void TrendHistoryTest::firstFrom() {
    QFETCH(qint64, time);
    QFETCH(int, expected);
    TTrendHistory history;
    for (int tick = 1; tick <= 5; ++tick)
        history.Add(Good(tick * Tick));
    QCOMPARE(history.FirstFrom(time), std::size_t(expected));

    // The same five samples stored across the ring's end: 3,070 earlier readings, 100 ms apart,
    // all older than ten minutes by then, leave the oldest at the ring's last two places.
    TTrendHistory wrapped;
    // These readings span only 307 s, so none is dropped while they are added and 3,070 places are
    // taken.
    for (int index = 1; index <= 3'070; ++index)
        wrapped.Add(Good(index * Tick / 2));
    // The wrap depends on this number: 3,072 places less 3,070 leaves two before the end.
    QCOMPARE(wrapped.Capacity(), std::size_t(3'072));
    // 307 s plus 600 s is 907 s. The first new reading, at 907.2 s, is 600.2 s after the newest
    // old one, so it clears out all of them.
    const std::int64_t start = 3'070 * Tick / 2 + TTrendHistory::KeptNs;
    for (int tick = 1; tick <= 5; ++tick)
        wrapped.Add(Good(start + tick * Tick));
    QCOMPARE(wrapped.Size(), std::size_t(5));
    // Samples 0 and 1 take the last two places and samples 2 to 4 the first three, so the newest
    // has a lower address than the oldest.
    QVERIFY(&wrapped[4] < &wrapped[0]); // wrapped indeed
    QCOMPARE(wrapped.FirstFrom(start + time), std::size_t(expected));
}

void TrendHistoryTest::storesCountsAndTimes() {
    TTrendHistory history;
    history.Add(Good(Tick, 65535));
    // The failed reading carries counts, 7 and 8, which must not turn up in the history.
    TReading failed = Good(2 * Tick, 7);
    failed.error = 1;
    history.Add(failed);
    history.Add(Good(3 * Tick, 0));
    QCOMPARE(history.Size(), std::size_t(2));
    QCOMPARE(history[0].counts, (std::array<std::uint16_t, 2>{65535, 0}));
    QCOMPARE(history[1].counts, (std::array<std::uint16_t, 2>{0, 1}));
    QCOMPARE(history[1].monotonicNs, 3 * Tick);
    // The first sample starts a run because nothing precedes it, the second because a failed scan
    // lies between them.
    QVERIFY(history[0].startsRun && history[1].startsRun);
}

QTEST_GUILESS_MAIN(TrendHistoryTest)
#include "test_trend_history.moc"
