// The viewer's time marks, as a table: spans from seconds to weeks in the zone the recordings are
// written in (ctest runs this in Europe/Berlin), the date at local midnight, both changes of
// summer time, and a zone whose offset is not whole hours.

#include "ViewUnit/ViewTimeMarks.h"

#include <QDateTime>
#include <QtTest>

namespace {
std::int64_t At(const char *isoWithOffset) {
    const QDateTime time = QDateTime::fromString(QLatin1String(isoWithOffset), Qt::ISODateWithMs);
    return time.toMSecsSinceEpoch();
}

QStringList Texts(const std::vector<TViewTimeMark> &marks) {
    QStringList texts;
    for (const TViewTimeMark &mark : marks)
        texts << mark.text;
    return texts;
}
} // namespace

class ViewTimeMarksTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void marks_data();
    void marks();
    void stepsAreWholeInLocalTime();
    void readoutTime();
};

void ViewTimeMarksTest::marks_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("until");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint64>("firstMs"); // the first mark's time
    QTest::addColumn<qint64>("stepMs");  // between marks in UTC; 0 where it varies

    const auto row = [](const char *name, const char *from, const char *until, double length,
                        double spacing, const QStringList &texts, const char *first,
                        qint64 stepMs) {
        QTest::newRow(name) << qint64{At(from)} << qint64{At(until)} << length << spacing << texts
                            << qint64{At(first)} << stepMs;
    };
    constexpr qint64 Second = 1'000;
    constexpr qint64 Minute = 60 * Second;
    constexpr qint64 Hour = 60 * Minute;
    constexpr qint64 Day = 24 * Hour;
    row("ten seconds, every second", "2026-12-16T09:00:00.500+01:00",
        "2026-12-16T09:00:04.500+01:00", 400, 80, {"09:00:01", "09:00:02", "09:00:03", "09:00:04"},
        "2026-12-16T09:00:01.000+01:00", Second);
    row("a minute, every 15 s", "2026-12-16T09:00:00.000+01:00", "2026-12-16T09:01:00.000+01:00",
        300, 70, {"09:00:00", "09:00:15", "09:00:30", "09:00:45"}, "2026-12-16T09:00:00.000+01:00",
        15 * Second);
    row("an hour, every 10 min", "2026-12-16T09:03:00.000+01:00", "2026-12-16T10:03:00.000+01:00",
        700, 100, {"09:10", "09:20", "09:30", "09:40", "09:50", "10:00"},
        "2026-12-16T09:10:00.000+01:00", 10 * Minute);
    row("a day across midnight, every 3 h", "2026-12-16T17:30:00.000+01:00",
        "2026-12-17T17:30:00.000+01:00", 800, 90,
        {"18:00", "21:00", "Thu 17 Dec", "03:00", "06:00", "09:00", "12:00", "15:00"},
        "2026-12-16T18:00:00.000+01:00", 3 * Hour);
    row("minutes across midnight, the date at 00:00", "2026-12-31T23:58:00.000+01:00",
        "2027-01-01T00:02:30.000+01:00", 500, 100,
        {"23:58", "23:59", "Fri 1 Jan", "00:01", "00:02"}, "2026-12-31T23:58:00.000+01:00", Minute);
    row("a week, every 12 h", "2026-12-14T00:00:00.000+01:00", "2026-12-21T00:00:00.000+01:00",
        1600, 100,
        {"Mon 14 Dec", "12:00", "Tue 15 Dec", "12:00", "Wed 16 Dec", "12:00", "Thu 17 Dec", "12:00",
         "Fri 18 Dec", "12:00", "Sat 19 Dec", "12:00", "Sun 20 Dec", "12:00"},
        "2026-12-14T00:00:00.000+01:00", 12 * Hour);
    row("a week narrow, every day", "2026-12-14T06:00:00.000+01:00",
        "2026-12-21T06:00:00.000+01:00", 700, 90,
        {"Tue 15 Dec", "Wed 16 Dec", "Thu 17 Dec", "Fri 18 Dec", "Sat 19 Dec", "Sun 20 Dec",
         "Mon 21 Dec"},
        "2026-12-15T00:00:00.000+01:00", Day);
    row("five weeks, on Mondays", "2026-11-20T00:00:00.000+01:00", "2026-12-25T00:00:00.000+01:00",
        600, 80, {"Mon 23 Nov", "Mon 30 Nov", "Mon 7 Dec", "Mon 14 Dec", "Mon 21 Dec"},
        "2026-11-23T00:00:00.000+01:00", 7 * Day);
    // Summer time begins at 02:00 local: that hour is not on the clock.
    row("spring forward, hourly", "2026-03-28T23:30:00.000+01:00", "2026-03-29T05:30:00.000+02:00",
        500, 60, {"Sun 29 Mar", "01:00", "03:00", "04:00", "05:00"},
        "2026-03-29T00:00:00.000+01:00", Hour);
    // It ends at 03:00 local, which becomes 02:00 again: that hour is on the clock twice.
    row("fall back, hourly", "2026-10-24T23:30:00.000+02:00", "2026-10-25T04:30:00.000+01:00", 600,
        60, {"Sun 25 Oct", "01:00", "02:00", "02:00", "03:00", "04:00"},
        "2026-10-25T00:00:00.000+02:00", Hour);
    // Across the change with marks every 6 h: they keep to the local clock, 7 h apart once.
    row("fall back, every 6 h", "2026-10-24T22:00:00.000+02:00", "2026-10-26T01:00:00.000+01:00",
        500, 60, {"Sun 25 Oct", "06:00", "12:00", "18:00", "Mon 26 Oct"},
        "2026-10-25T00:00:00.000+02:00", 0);
}

void ViewTimeMarksTest::marks() {
    QFETCH(qint64, from);
    QFETCH(qint64, until);
    QFETCH(double, length);
    QFETCH(double, spacing);
    QFETCH(QStringList, texts);
    QFETCH(qint64, firstMs);
    QFETCH(qint64, stepMs);
    const std::vector<TViewTimeMark> marks = ViewTimeMarks(from, until, length, spacing);
    QCOMPARE(Texts(marks), texts);
    QCOMPARE(marks.front().utcMs, firstMs);
    for (std::size_t index = 1; index < marks.size(); ++index) {
        const std::int64_t between = marks[index].utcMs - marks[index - 1].utcMs;
        if (stepMs != 0)
            QCOMPARE(between, stepMs);
        // Never crowded, wherever the offset changes.
        QVERIFY2(static_cast<double>(between) * length / static_cast<double>(until - from) >=
                     spacing,
                 qPrintable(marks[index].text));
    }
    QVERIFY(marks.front().utcMs >= from);
    QVERIFY(marks.back().utcMs < until);
}

// In a zone 5 h 45 min from UTC, half hours fall on the local clock's :00 and :30.
void ViewTimeMarksTest::stepsAreWholeInLocalTime() {
    const auto offset = [](std::int64_t) {
        return 5 * 3600 + 45 * 60;
    };
    const std::int64_t from = At("2026-12-16T09:10:00.000+05:45");
    const std::int64_t until = At("2026-12-16T11:10:00.000+05:45");
    const std::vector<TViewTimeMark> marks = ViewTimeMarks(from, until, 400, 90, offset);
    QCOMPARE(Texts(marks), QStringList({"09:30", "10:00", "10:30", "11:00"}));
    QCOMPARE(marks.front().utcMs, At("2026-12-16T09:30:00.000+05:45"));
    // Nothing to mark in a span of no time or no room.
    QVERIFY(ViewTimeMarks(from, from, 400, 90, offset).empty());
    QVERIFY(ViewTimeMarks(from, until, 0, 90, offset).empty());
}

void ViewTimeMarksTest::readoutTime() {
    QCOMPARE(LocalTimeText(At("2026-12-16T08:01:02.345Z")),
             QStringLiteral("2026-12-16 09:01:02.345"));
    QCOMPARE(LocalTimeText(At("2026-07-01T23:59:59.999Z")),
             QStringLiteral("2026-07-02 01:59:59.999"));
}

QTEST_GUILESS_MAIN(ViewTimeMarksTest)
#include "test_view_time_marks.moc"
