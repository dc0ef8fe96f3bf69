// The console logger's pure parts: the tick deadlines, spans of time, the options' limits,
// rotated file names and the status line.

#include "FileNamePattern.h"
#include "LogOptions.h"
#include "LogReport.h"
#include "TickSchedule.h"
#include "TimeSpans.h"

#include <QTest>

// Qt Test runs each private slot as a test. A slot ending in `_data` fills a table, and the slot
// of the same name without the ending runs once per row, fetching the columns by name.
class TestLogLogic : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Deadlines lie at start + n * interval. Advance gets the time a scan ended and moves to the
    // first slot strictly after it, so a late scan does not shift the later ones.
    void deadlinesStayOnTheStartsGrid() {
        constexpr std::int64_t start = 1'000, interval = 200;
        TTickSchedule schedule(start, interval);
        QCOMPARE(schedule.Deadline(), start);
        schedule.Advance(start + 30); // a quick scan: the next slot
        QCOMPARE(schedule.Deadline(), start + 200);
        schedule.Advance(start + 399); // late within its slot: still the next one
        QCOMPARE(schedule.Deadline(), start + 400);
        schedule.Advance(start + 400); // ended right on the next deadline: that one is missed
        QCOMPARE(schedule.Deadline(), start + 600);
        // 1,150 is past the slots at 800 and 1,000, so the next one is 1,200.
        schedule.Advance(start + 1'150); // ran over two slots: they are skipped, not caught up
        QCOMPARE(schedule.Deadline(), start + 1'200);
        // The tick is the slot's number, 1,200 / 200 = 6, with skipped slots counted; Advance was
        // called only four times.
        QCOMPARE(schedule.Tick(), 6);
    }

    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms"); // -1: refused
        QTest::newRow("ms") << "200ms" << qint64(200);
        QTest::newRow("s") << "5s" << qint64(5'000);
        QTest::newRow("decimal s") << "1.5s" << qint64(1'500);
        QTest::newRow("min") << "10min" << qint64(600'000);
        QTest::newRow("h") << "8h" << qint64(28'800'000);
        QTest::newRow("d") << "2d" << qint64(172'800'000);
        QTest::newRow("whole ms of a decimal") << "0.001s" << qint64(1);
        // A tenth of a millisecond is refused, not rounded to 0.
        QTest::newRow("below a ms") << "0.0001s" << qint64(-1);
        QTest::newRow("no unit") << "200" << qint64(-1);
        // Minutes are spelled "min"; a bare "m" is no unit.
        QTest::newRow("unknown unit") << "5m" << qint64(-1);
        QTest::newRow("space") << "5 s" << qint64(-1);
        QTest::newRow("sign") << "-5s" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        // Nearly 10^12 days of 86,400,000 ms are about 8.6 x 10^19 ms, more than a signed 64-bit
        // number holds, so the parser has to refuse the product and not let it overflow.
        QTest::newRow("beyond any run") << "999999999999d" << qint64(-1);
    }
    void spans() {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        const std::optional<std::int64_t> parsed = ParseSpanMs(text);
        // No accepted span is negative, so -1 can stand for an empty result.
        QCOMPARE(parsed.value_or(-1), ms);
    }

    void spanAndClockTexts() {
        QCOMPARE(SpanText(200), QStringLiteral("200 ms"));
        QCOMPARE(SpanText(5'000), QStringLiteral("5 s"));
        QCOMPARE(SpanText(3'600'000), QStringLiteral("1 h"));
        // Only whole multiples move up to a larger unit: 1,500 ms is no whole number of seconds
        // and stays in milliseconds.
        QCOMPARE(SpanText(1'500), QStringLiteral("1500 ms"));
        // 3,723 s are 1 h, 2 min and 3 s; the remaining 999 ms are cut off, not rounded up.
        QCOMPARE(ClockText(3'723'999), QStringLiteral("1:02:03"));
        // 90,061 s are a day of 86,400 s and 3,661 s more. The hour is not padded to two digits,
        // also after a day.
        QCOMPARE(ClockText(90'061'000), QStringLiteral("1d 1:01:01"));
    }

    // The limits of the options, on either side: the interval's ends, and rotated names that
    // change at every midnight or hour (one without the date would be reused the next day).
    void options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // the start of the one line; empty: accepted
        const QString outside = QStringLiteral("--interval: '%1' is outside 10 ms to 1 h");
        const QString hourly = QStringLiteral("--rotate hourly needs the date and the hour");
        const QString daily = QStringLiteral("--rotate daily needs the date");
        QTest::newRow("interval, the shortest") << QStringList{"--interval", "10ms"} << "";
        QTest::newRow("interval, under the shortest")
            << QStringList{"--interval", "9ms"} << outside.arg("9ms");
        QTest::newRow("interval, the longest") << QStringList{"--interval", "1h"} << "";
        // The same limit in another unit, 3,600,000 ms, and with the value joined to the option by
        // an equals sign.
        QTest::newRow("interval, the longest in ms") << QStringList{"--interval=3600000ms"} << "";
        QTest::newRow("interval, a ms over the longest")
            << QStringList{"--interval", "3600001ms"} << outside.arg("3600001ms");
        QTest::newRow("hourly, date and hour")
            << QStringList{"--rotate", "hourly", "-o", "b-%Y%m%d-%H.csv"} << "";
        QTest::newRow("hourly, the hour alone")
            << QStringList{"--rotate", "hourly", "-o", "b-%H.csv"} << hourly;
        // Without the year the same name would come round again a year later.
        QTest::newRow("hourly, no year")
            << QStringList{"--rotate", "hourly", "-o", "b-%m%d-%H.csv"} << hourly;
        // Without the day, the same hour of every day in a month would share one name.
        QTest::newRow("hourly, no day")
            << QStringList{"--rotate", "hourly", "-o", "b-%Y%m-%H.csv"} << hourly;
        QTest::newRow("hourly, no hour")
            << QStringList{"--rotate", "hourly", "-o", "b-%Y%m%d.csv"} << hourly;
        // "%%" stands for a percent sign, so the H after it is plain text and the name has no
        // hour.
        QTest::newRow("hourly, a literal %H")
            << QStringList{"--rotate", "hourly", "-o", "b-%Y%m%d-%%H.csv"} << hourly;
        QTest::newRow("daily, the date")
            << QStringList{"--rotate", "daily", "-o", "b-%Y%m%d.csv"} << "";
        QTest::newRow("daily, the hour alone")
            << QStringList{"--rotate", "daily", "-o", "b-%H.csv"} << daily;
        QTest::newRow("daily, no year")
            << QStringList{"--rotate", "daily", "-o", "b-%m%d.csv"} << daily;
    }
    void options() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // Rows about the interval alone get a plain output name here, so that a missing one cannot
        // be what they are judged by; rows that bring their own keep it.
        if (!arguments.contains(QStringLiteral("-o")))
            arguments << QStringLiteral("-o") << QStringLiteral("b.csv");
        const TOptionsParse parse = ParseLogOptions(arguments);
        // An expected error that is empty needs a check of its own: every text starts with the
        // empty text, so startsWith would pass any error. Otherwise only the start is compared,
        // leaving the rest of the message free.
        QVERIFY2(error.isEmpty() ? parse.error.isEmpty() : parse.error.startsWith(error),
                 qPrintable(parse.error.isEmpty() ? QStringLiteral("accepted") : parse.error));
    }

    // The fields come from the time as written, with its own offset: the hour is 03, though in UTC
    // it would be 01.
    void namesFromTheRowsLocalTime() {
        const QString time = QStringLiteral("2026-03-29T03:00:00.123+02:00");
        QCOMPARE(ExpandFileName(QStringLiteral("bench-%Y%m%d.csv"), time),
                 QStringLiteral("bench-20260329.csv"));
        // Fields are replaced in the folders of a path too, and "%%" leaves a single percent sign.
        QCOMPARE(ExpandFileName(QStringLiteral("/logs/%Y/%m/b-%d-%H%%.csv"), time),
                 QStringLiteral("/logs/2026/03/b-29-03%.csv"));
        QVERIFY(NameChangesDaily(QStringLiteral("b-%Y%m%d.csv")));
        QVERIFY(!NameChangesDaily(QStringLiteral("b-%m%d.csv")));
        QVERIFY(!NameChangesDaily(QStringLiteral("b-%Y%m%%d.csv"))); // a literal "%d"
        QVERIFY(NameChangesHourly(QStringLiteral("b-%Y%m%d-%H.csv")));
        QVERIFY(!NameChangesHourly(QStringLiteral("b-%Y%m%d.csv")));
        // Any one field is enough here, even an hour that could not keep daily names apart.
        QVERIFY(HasDateFields(QStringLiteral("b-%H.csv")));
        QVERIFY(!HasDateFields(QStringLiteral("b-100%%.csv")));
        QCOMPARE(BadDateField(QStringLiteral("b-%Y%M.csv")), QStringLiteral("%M"));
        QCOMPARE(BadDateField(QStringLiteral("b-%Y%")), QStringLiteral("a lone %"));
        // An empty result means that there is nothing to object to; an escaped percent sign is no
        // bad field.
        QCOMPARE(BadDateField(QStringLiteral("b-%Y%%.csv")), QString());
    }

    // One progress value is changed step by step, so each check also depends on the fields set
    // before it.
    void statusLine() {
        TProgress progress;
        progress.rows = 1234;
        progress.failedScans = 2;
        // 32768 is half of 65536 and reads as half of 4.096 V; 8000 counts of 62.5 microvolts make
        // 0.5 V.
        progress.last.counts = {32768, 8000};
        progress.elapsedMs = 247'000;
        QCOMPARE(
            StatusText(progress),
            QStringLiteral("1234 rows, 2 failed | ch0 2.0480000 V  ch1 0.5000000 V | 0:04:07"));
        // The error takes the place of the voltages, although the counts are still set.
        progress.last.error = 7;
        // 3,353 s are 55 min 53 s. Until this is set, the line has no part for the time left.
        progress.leftMs = 3'353'000;
        QCOMPARE(StatusText(progress),
                 QStringLiteral("1234 rows, 2 failed | scan error 7 | 0:04:07 | 0:55:53 left"));
        // Having no rows outranks the error, which is still 7 here.
        progress.rows = 0;
        QCOMPARE(StatusText(progress),
                 QStringLiteral("0 rows, 2 failed | no reading yet | 0:04:07 | 0:55:53 left"));
    }
};

// Runs the tests without creating an application object, so a test added here cannot rely on one
// or on its event loop.
QTEST_APPLESS_MAIN(TestLogLogic)
#include "test_log_logic.moc"
