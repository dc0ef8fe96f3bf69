// The recording's lines: header, rows of good and failed scans, quoting, the time and elapsed
// columns, local time and the proposed file name. Free of windows.

#include "RecordUnit/RecordFileName.h"
#include "core/CsvRow.h"
#include "platform/LocalTime.h"

#include <QtTest>

namespace {
TReading Good(std::uint16_t ch0, std::uint16_t ch1) {
    TReading reading;
    reading.counts[0] = ch0;
    reading.counts[1] = ch1;
    return reading;
}

TReading Failed(std::uint32_t code) {
    TReading reading;
    reading.error = code;
    return reading;
}

const QString Time = QStringLiteral("2026-12-16T09:01:02.345+01:00");
} // namespace

Q_DECLARE_METATYPE(TReading)

class CsvRowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void header();
    void row_data();
    void row();
    void elapsed_data();
    void elapsed();
    void field_data();
    void field();
    void isoTime_data();
    void isoTime();
    void agreesWithTheSystemClock();
    void localTime_data();
    void localTime();
    void everyZoneChecked();
    void cleanupTestCase();

  private:
    QByteArray zoneBefore = qgetenv("TZ");
    int zoneRowsRun = 0;
};

void CsvRowTest::header() {
    QCOMPARE(CsvHeader(),
             QByteArray("time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error\n"));
}

void CsvRowTest::row_data() {
    QTest::addColumn<qint64>("elapsedNs");
    QTest::addColumn<TReading>("reading");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("zero") << qint64(0) << Good(0, 0)
                          << QByteArray(",0.000,0,0.0000000,0,0.0000000,\n");
    QTest::newRow("full scale and half") << qint64(1'234'567'890) << Good(65535, 32768)
                                         << QByteArray(",1.234,65535,4.0959375,32768,2.0480000,\n");
    QTest::newRow("one count") << qint64(200'000'000) << Good(1, 16)
                               << QByteArray(",0.200,1,0.0000625,16,0.0010000,\n");
    QTest::newRow("error, largest code")
        << qint64(600'000'000) << Failed(4294967295u) << QByteArray(",0.600,,,,,4294967295\n");
    QTest::newRow("error 1") << qint64(12'000'000'000) << Failed(1)
                             << QByteArray(",12.000,,,,,1\n");
    // A failed scan's counts are never read, whatever the buffer held.
    TReading failedWithCounts = Good(4242, 4242);
    failedWithCounts.error = 7;
    QTest::newRow("error with counts")
        << qint64(0) << failedWithCounts << QByteArray(",0.000,,,,,7\n");
}

void CsvRowTest::row() {
    QFETCH(qint64, elapsedNs);
    QFETCH(TReading, reading);
    QFETCH(QByteArray, line);
    QCOMPARE(CsvRow(Time, elapsedNs, reading), Time.toUtf8() + line);
}

void CsvRowTest::elapsed_data() {
    QTest::addColumn<qint64>("ns");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0.000";
    QTest::newRow("below a millisecond") << qint64(999'999) << "0.000";
    QTest::newRow("one millisecond") << qint64(1'000'000) << "0.001";
    QTest::newRow("cut, not rounded") << qint64(1'999'999'999) << "1.999";
    QTest::newRow("an hour") << qint64(3'600'000'000'000) << "3600.000";
    QTest::newRow("a year") << qint64(31'536'000'123'456'789) << "31536000.123";
    QTest::newRow("negative") << qint64(-5'000'000) << "0.000";
}

void CsvRowTest::elapsed() {
    QFETCH(qint64, ns);
    QFETCH(QString, text);
    QCOMPARE(ElapsedSeconds(ns), text);
}

void CsvRowTest::field_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "2026-12-16T09:01:02.345+01:00"
                           << "2026-12-16T09:01:02.345+01:00";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quotes") << "say \"hi\""
                            << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("non-ASCII") << QStringLiteral("M\u00e4rz") << QStringLiteral("M\u00e4rz");
}

void CsvRowTest::field() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvField(text), field);
}

void CsvRowTest::isoTime_data() {
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<QString>("text");
    const qint64 winter = 1797411662345; // 2026-12-16T09:01:02.345Z
    const qint64 summer = 1781600462005; // 2026-06-16T09:01:02.005Z
    QTest::newRow("UTC") << 0 << winter << "2026-12-16T09:01:02.345+00:00";
    QTest::newRow("east, whole hour") << 3600 << winter << "2026-12-16T10:01:02.345+01:00";
    QTest::newRow("west") << -5 * 3600 << winter << "2026-12-16T04:01:02.345-05:00";
    QTest::newRow("half hour east") << 5 * 3600 + 1800 << winter << "2026-12-16T14:31:02.345+05:30";
    QTest::newRow("half hour west")
        << -(3 * 3600 + 1800) << summer << "2026-06-16T05:31:02.005-03:30";
    QTest::newRow("previous day") << -10 * 3600 << qint64(1797380000000)
                                  << "2026-12-15T14:13:20.000-10:00";
}

void CsvRowTest::isoTime() {
    QFETCH(int, offsetSeconds);
    QFETCH(qint64, wallMs);
    QFETCH(QString, text);
    QCOMPARE(IsoTime(wallMs, offsetSeconds), text);
}

// The local time of the rows and of the proposed file name, both from the system's zone. On Linux
// each row sets TZ. A Windows program takes its zone from the system's settings, which it cannot
// change: under Wine those follow TZ as the process starts, so each zone is a run of its own
// (tests/CMakeLists.txt) and runs only its rows. There the C runtime reads TZ in a form of its
// own: "Asia/Kolkata" would be UTC to it.
void CsvRowTest::localTime_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    const qint64 winter = 1797411662345;  // 2026-12-16T09:01:02.345Z
    const qint64 summer = 1781600462005;  // 2026-06-16T09:01:02.005Z
    const qint64 january = 1768554062345; // 2026-01-16T09:01:02.345Z
    const qint64 july = 1784192462005;    // 2026-07-16T09:01:02.005Z
    const qint64 evening = 1797457637322; // 2026-12-16T21:47:17.322Z
    // TZ as POSIX writes it, which needs no time zone database (Linux only).
    QTest::newRow("POSIX UTC") << QByteArray("UTC0") << winter << "2026-12-16T09:01:02.345+00:00"
                               << "adcview-20261216-090102.csv";
    QTest::newRow("POSIX east, whole hour")
        << QByteArray("CET-1") << winter << "2026-12-16T10:01:02.345+01:00"
        << "adcview-20261216-100102.csv";
    QTest::newRow("POSIX half hour west")
        << QByteArray("NST3:30") << summer << "2026-06-16T05:31:02.005-03:30"
        << "adcview-20260616-053102.csv";
    QTest::newRow("POSIX summer time")
        << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << summer << "2026-06-16T11:01:02.005+02:00"
        << "adcview-20260616-110102.csv";
    QTest::newRow("POSIX winter time")
        << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << winter << "2026-12-16T10:01:02.345+01:00"
        << "adcview-20261216-100102.csv";
    // Zone names, as a shell sets them, on both systems.
    QTest::newRow("Berlin, July") << QByteArray("Europe/Berlin") << july
                                  << "2026-07-16T11:01:02.005+02:00"
                                  << "adcview-20260716-110102.csv";
    QTest::newRow("Berlin, January")
        << QByteArray("Europe/Berlin") << january << "2026-01-16T10:01:02.345+01:00"
        << "adcview-20260116-100102.csv";
    QTest::newRow("Kolkata, the next day")
        << QByteArray("Asia/Kolkata") << evening << "2026-12-17T03:17:17.322+05:30"
        << "adcview-20261217-031717.csv";
    QTest::newRow("Kolkata, July")
        << QByteArray("Asia/Kolkata") << july << "2026-07-16T14:31:02.005+05:30"
        << "adcview-20260716-143102.csv";
}

void CsvRowTest::localTime() {
    QFETCH(QByteArray, zone);
    QFETCH(qint64, wallMs);
    QFETCH(QString, text);
    QFETCH(QString, fileName);
#ifdef Q_OS_WIN
    if (zoneBefore != zone)
        QSKIP("the system's zone is another one in this run");
#else
    qputenv("TZ", zone);
#endif
    ++zoneRowsRun;
    QCOMPARE(LocalIsoTime(wallMs), text);
    QCOMPARE(RecordFileName(wallMs), fileName);
}

// The zone's local time now, as the system's own clock tells it (on Windows its local time, which
// Qt reads from the system, not from the C runtime).
void CsvRowTest::agreesWithTheSystemClock() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDateTime system = QDateTime::currentDateTime();
    const QDateTime local = LocalDateTime(now);
    const auto wallClock = [](const QDateTime &time) {
        return QDateTime(time.date(), time.time(), Qt::UTC);
    };
    QVERIFY2(qAbs(wallClock(local).msecsTo(wallClock(system))) < 2000,
             qPrintable(local.toString(Qt::ISODateWithMs) + QStringLiteral(" against ") +
                        system.toString(Qt::ISODateWithMs)));
}

// A Windows run for a zone must have found that zone's rows.
void CsvRowTest::everyZoneChecked() {
#ifndef Q_OS_WIN
    QSKIP("every row sets its zone here");
#else
    if (zoneBefore.isEmpty())
        QSKIP("no TZ: the zone rows run in the runs that set one");
    QVERIFY2(zoneRowsRun > 0, zoneBefore.constData());
#endif
}

void CsvRowTest::cleanupTestCase() {
    if (zoneBefore.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
}

QTEST_GUILESS_MAIN(CsvRowTest)
#include "test_csv_row.moc"
