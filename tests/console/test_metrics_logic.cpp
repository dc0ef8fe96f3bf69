// The metrics' pure parts: the state ticks update, the page a scrape gets, and the address
// --metrics listens on.

#include "metrics/Exposition.h"
#include "metrics/ExpositionCache.h"
#include "metrics/ListenAddress.h"
#include "metrics/MetricsState.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {
// Leaves error at its default, which counts as a good scan: after one, the page's last error code
// reads 0. Tests that don't care when the scan happened take the default time.
TReading Good(std::uint16_t ch0, std::uint16_t ch1, std::int64_t wallMs = 1'797'474'182'005) {
    TReading reading;
    reading.wallMs = wallMs;
    reading.counts = {ch0, ch1};
    return reading;
}

// Leaves the counts at their defaults. They are no measurement, so neither the channel values nor
// the sums may take them in.
TReading Failed(std::uint32_t error, std::int64_t wallMs) {
    TReading reading;
    reading.wallMs = wallMs;
    reading.error = error;
    return reading;
}

TDeviceLabels Labels(const QString &device = QStringLiteral("Bench ADC")) {
    return {QStringLiteral("3"), QStringLiteral("0x8070"), device, QStringLiteral("1.2.3")};
}

// The page's samples, name and labels to value; comments left out.
QMap<QByteArray, QByteArray> Samples(const QByteArray &page) {
    // A map holds one value per key, so of two samples with the same name and labels only the
    // later one would be seen here.
    QMap<QByteArray, QByteArray> samples;
    for (const QByteArray &line : page.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Label values may hold spaces, as "Bench ADC" does, so the value starts after the last
        // space of the line, not the first.
        const qsizetype space = line.lastIndexOf(' ');
        samples.insert(line.left(space), line.mid(space + 1));
    }
    return samples;
}
} // namespace

// Each test builds its own TMetricsState, so none depends on the counters another left behind. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestMetricsLogic : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The whole key list is compared, so a channel or last-scan sample on the page before the
    // first scan fails here. QMap returns its keys sorted, so the expected list stands in byte
    // order, not in page order: "scan_failures" comes before "scans" because '_' sorts before 's'.
    void beforeAnyScanOnlyCountersAndInfo() {
        const TMetricsState state(Labels());
        const QByteArray page = ExpositionText(state.Snapshot(), state.Labels());
        const QMap<QByteArray, QByteArray> samples = Samples(page);
        QCOMPARE(samples.keys(),
                 QList<QByteArray>({"adcview_device_info{slot=\"3\",product_id=\"0x8070\","
                                    "device=\"Bench ADC\",version=\"1.2.3\"}",
                                    "adcview_rows_written_total", "adcview_scan_failures_total",
                                    "adcview_scans_total"}));
        QCOMPARE(samples.value("adcview_scans_total"), QByteArray("0"));
        // The Prometheus text format wants a line feed after the last line too.
        QVERIFY(page.endsWith('\n'));
    }

    void readingsAndFailedScans() {
        TMetricsState state(Labels());
        // One count is 0.0000625 V, so these two scans give channel 0 the readings 2.048 V and
        // 0.0000625 V, sum 2.0480625, and channel 1 the readings 0.5 V and 4.0959375 V, sum
        // 4.5959375.
        state.ScanLogged(Good(32768, 8000), true);
        state.ScanLogged(Good(1, 65535), true);
        // A failed scan still gets its row, so scans and rows both reach 3 while failures stand at
        // 1. It also moves the timestamp, here to the .250 checked below.
        state.ScanLogged(Failed(7, 1'797'474'182'250), true);
        QMap<QByteArray, QByteArray> samples =
            Samples(ExpositionText(state.Snapshot(), state.Labels()));
        QCOMPARE(samples.value("adcview_scans_total"), QByteArray("3"));
        QCOMPARE(samples.value("adcview_scan_failures_total"), QByteArray("1"));
        QCOMPARE(samples.value("adcview_rows_written_total"), QByteArray("3"));
        QCOMPARE(samples.value("adcview_last_scan_error_code"), QByteArray("7"));
        QCOMPARE(samples.value("adcview_last_scan_timestamp_seconds"),
                 QByteArray("1797474182.250"));
        // The latest good reading stays through the failed scan, exact to the count.
        QCOMPARE(samples.value("adcview_channel_volts{channel=\"0\"}"), QByteArray("0.0000625"));
        QCOMPARE(samples.value("adcview_channel_volts{channel=\"1\"}"), QByteArray("4.0959375"));
        QCOMPARE(samples.value("adcview_channel_raw{channel=\"1\"}"), QByteArray("65535"));
        QCOMPARE(samples.value("adcview_reading_volts_sum{channel=\"0\"}"),
                 QByteArray("2.0480625"));
        // Two, not three: the failed scan counts as a scan but adds no reading to the sum or the
        // count.
        QCOMPARE(samples.value("adcview_reading_volts_count{channel=\"0\"}"), QByteArray("2"));
        QCOMPARE(samples.value("adcview_reading_volts_sum{channel=\"1\"}"),
                 QByteArray("4.5959375"));

        // The good scan clears error 7 and moves the timestamp even though its row is lost; scans
        // go to 4 and rows stay at 3.
        state.ScanLogged(Good(2, 3, 1'797'474'183'000), false); // its row was not written
        samples = Samples(ExpositionText(state.Snapshot(), state.Labels()));
        QCOMPARE(samples.value("adcview_last_scan_error_code"), QByteArray("0"));
        QCOMPARE(samples.value("adcview_last_scan_timestamp_seconds"),
                 QByteArray("1797474183.000"));
        QCOMPARE(samples.value("adcview_rows_written_total"), QByteArray("3"));
        QCOMPARE(samples.value("adcview_scans_total"), QByteArray("4"));
    }

    // A sum that floating point would round: a million readings of the largest count and one
    // of 1, exact to the tenth of a microvolt.
    void sumsStayExactOverManyReadings() {
        TMetricsState state(Labels());
        // The channel 0 sum ends at 65535 x 1,000,000 + 1 = 65,535,000,001 counts, more than 32
        // bits hold. Times 0.0000625 V that is 4095937.5000625, and the last digits show whether
        // the single count survived.
        for (int n = 0; n < 1'000'000; ++n)
            state.ScanLogged(Good(65535, 1), true);
        state.ScanLogged(Good(1, 1), true);
        const QMap<QByteArray, QByteArray> samples =
            Samples(ExpositionText(state.Snapshot(), state.Labels()));
        QCOMPARE(samples.value("adcview_reading_volts_sum{channel=\"0\"}"),
                 QByteArray("4095937.5000625"));
        // Channel 1 reads 1 every time: 1,000,001 counts x 0.0000625 V = 62.5000625 V.
        QCOMPARE(samples.value("adcview_reading_volts_sum{channel=\"1\"}"),
                 QByteArray("62.5000625"));
        QCOMPARE(samples.value("adcview_reading_volts_count{channel=\"1\"}"),
                 QByteArray("1000001"));
    }

    void onlyFailedScansGiveNoChannelMetrics() {
        TMetricsState state(Labels());
        state.ScanLogged(Failed(9, 1'000), true);
        const QByteArray page = ExpositionText(state.Snapshot(), state.Labels());
        // Searches the raw page rather than the samples, so HELP and TYPE lines for metrics
        // without a value are ruled out as well.
        QVERIFY(!page.contains("adcview_channel_"));
        QVERIFY(!page.contains("adcview_reading_volts"));
        // The line feeds on both sides pin down a complete sample line; the name alone would also
        // match its comment lines.
        QVERIFY(page.contains("\nadcview_last_scan_timestamp_seconds 1.000\n"));
    }

    // Scrapes between two ticks share one page; each scan, good or failed, and a row that could
    // not be written, makes it anew.
    void cachedPageFollowsEveryScan() {
        TMetricsState state(Labels());
        // The cache has to notice scans logged to state after this point, so it is tied to that
        // very object; keep state declared first so that it outlives the cache.
        TExpositionCache cache(state);
        // Builds the expected page from the state without the cache, and copies it to std::string
        // to compare with what Page() returns.
        const auto fresh = [&state] {
            const QByteArray page = ExpositionText(state.Snapshot(), state.Labels());
            return std::string(page.constData(), static_cast<std::size_t>(page.size()));
        };
        QCOMPARE(cache.Page(), fresh());
        // The third scan repeats the first one's counts at a later time, and the fifth repeats the
        // fourth in everything, time included. Even then the page must change, since the scan
        // total and the sums grow.
        const TReading scans[] = {Good(8000, 100, 1'000), Failed(7, 1'200), Good(8000, 100, 1'400),
                                  Good(8001, 100, 1'600), Good(8001, 100, 1'600)};
        for (const TReading &scan : scans) {
            // Fetching the page before the scan makes sure the cache holds one that the scan has
            // to replace.
            const std::string before = cache.Page();
            // The two scans at 1'600 are the ones whose row is not written.
            state.ScanLogged(scan, scan.wallMs != 1'600);
            QCOMPARE(cache.Page(), fresh());
            // Equality with a fresh page is not enough: if the state ignored a scan, both pages
            // would agree and still be old.
            QVERIFY(cache.Page() != before);
        }
    }

    // Whole seconds, a point and always three digits of milliseconds: ".29" would be read as
    // 0.29 s.
    void scanTimestamps_data() {
        QTest::addColumn<qint64>("wallMs");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole second") << qint64(1'797'474'182'000) << QByteArray("1797474182.000");
        // The remainder 5 must be padded to "005"; the rows around it cover one, two and three
        // digits and their limits.
        QTest::newRow("1 to 9 ms") << qint64(1'797'474'182'005) << QByteArray("1797474182.005");
        QTest::newRow("10 to 99 ms") << qint64(1'797'474'182'029) << QByteArray("1797474182.029");
        QTest::newRow("10 ms") << qint64(1'797'474'182'010) << QByteArray("1797474182.010");
        QTest::newRow("99 ms") << qint64(1'797'474'182'099) << QByteArray("1797474182.099");
        QTest::newRow("100 ms and more")
            << qint64(1'797'474'182'250) << QByteArray("1797474182.250");
        QTest::newRow("999 ms") << qint64(1'797'474'182'999) << QByteArray("1797474182.999");
        // 29 ms is less than a second: the seconds part is 0 and must still be printed.
        QTest::newRow("first second") << qint64(29) << QByteArray("0.029");
    }
    void scanTimestamps() {
        QFETCH(qint64, wallMs);
        QFETCH(QByteArray, text);
        TMetricsState state(Labels());
        state.ScanLogged(Good(1, 2, wallMs), true);
        QCOMPARE(Samples(ExpositionText(state.Snapshot(), state.Labels()))
                     .value("adcview_last_scan_timestamp_seconds"),
                 text);
    }

    // Backslash, double quote and line feed escaped wherever they stand, alone or together; the
    // page keeps one line per sample, and no line the name could have forged.
    void deviceNamesEscaped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << "Bench ADC" << QByteArray("Bench ADC");
        QTest::newRow("line feed alone") << "Bench\nADC" << QByteArray("Bench\\nADC");
        QTest::newRow("quote alone") << "Bench \"ADC\"" << QByteArray("Bench \\\"ADC\\\"");
        QTest::newRow("backslash alone") << "Bench\\ADC" << QByteArray("Bench\\\\ADC");
        QTest::newRow("line feed at the end") << "Bench\n" << QByteArray("Bench\\n");
        // Mixes all three characters. Escaping in separate passes only works with backslashes
        // first; otherwise the backslash put in for a quote or line feed would itself be doubled.
        QTest::newRow("every one, and a forged line")
            << "a\"b\\c\nd} 1\n# x" << QByteArray("a\\\"b\\\\c\\nd} 1\\n# x");
        // The two bytes c3 a4 are the UTF-8 form of U+00E4. The t after them is no hex digit, so
        // it ends the escape in the literal.
        QTest::newRow("UTF-8 untouched")
            << QStringLiteral("Ger\u00e4t") << QByteArray("Ger\xc3\xa4t");
    }
    void deviceNamesEscaped() {
        QFETCH(QString, name);
        QFETCH(QByteArray, escaped);
        QCOMPARE(EscapedLabelValue(name), escaped);
        const TMetricsState state(Labels(name));
        const QByteArray page = ExpositionText(state.Snapshot(), state.Labels());
        // The label must be closed properly and followed by the version and the value 1 on the
        // same line.
        QVERIFY2(page.contains(",device=\"" + escaped + "\",version=\"1.2.3\"} 1\n"),
                 page.constData());
        // If the line feeds of the forged name got through, lines starting with "d} 1" and "# x"
        // would appear, and neither matches an allowed start.
        for (const QByteArray &line : page.split('\n'))
            QVERIFY2(line.isEmpty() || line.startsWith("# HELP adcview_") ||
                         line.startsWith("# TYPE adcview_") || line.startsWith("adcview_"),
                     line.constData());
        // Once each in the HELP line, the TYPE line and the one sample.
        QCOMPARE(page.count("adcview_device_info"), 3);
    }

    // The run's thread publishes while the server's copies: every copy must be one tick's
    // numbers whole, never fields of two ticks. Each tick's counts are tied to its scan number,
    // so a copy mixing two ticks breaks one of the sums.
    void snapshotsAreNeverTorn() {
        TMetricsState state(Labels());
        constexpr std::uint64_t Ticks = 2'000'000;
        std::atomic<bool> done{false};
        std::uint64_t copies = 0;
        std::uint64_t lastScans = 0;
        // The server thread writes torn, copies and lastScans without a lock. The test's thread
        // reads torn and copies only after join(), which makes that sound; don't read them
        // earlier.
        QString torn;
        std::thread server([&] {
            // Stops at the first mixed copy, so the message describes that one.
            while (!done.load() && torn.isEmpty()) {
                const TMetricsSnapshot copy = state.Snapshot();
                ++copies;
                const std::uint64_t scans = copy.scans;
                // Scan n (from 1) fails when n % 5 == 0 and its row is lost when n % 7 == 0;
                // a good one reads 1 + n % 2 on channel 0 and 3 - n % 2 on channel 1.
                const std::uint64_t good = scans - scans / 5;
                // Odd scan numbers less the odd multiples of 5. For 12 scans: 6 odd, less one (5),
                // gives 5; with 10 good scans channel 0 sums to 10 + 5 = 15 and channel 1 to 3 x
                // 10 - 5 = 25.
                const std::uint64_t oddGood = (scans + 1) / 2 - (scans / 5 + 1) / 2;
                // The scan before a failed one is always good, as multiples of 5 are never
                // neighbours. At 0 scans this wraps around, which is why the lastCounts checks
                // below treat 0 separately.
                const std::uint64_t lastGood = scans % 5 != 0 ? scans : scans - 1;
                // Holds for the empty state too, which the server may copy before the first tick.
                // The last condition adds that a later copy never goes back to an older tick.
                const bool whole =
                    copy.failedScans == scans / 5 && copy.goodReadings == scans - scans / 5 &&
                    copy.scans == copy.failedScans + copy.goodReadings &&
                    copy.rowsWritten == scans - scans / 7 &&
                    copy.lastScanWallMs == static_cast<std::int64_t>(scans) * 10 &&
                    copy.lastError == (scans > 0 && scans % 5 == 0 ? 4u : 0u) &&
                    copy.countSums[0] == good + oddGood &&
                    copy.countSums[1] == 3 * good - oddGood &&
                    copy.lastCounts[0] == (scans == 0 ? 0 : 1 + lastGood % 2) &&
                    copy.lastCounts[1] == (scans == 0 ? 0 : 3 - lastGood % 2) && scans >= lastScans;
                if (!whole)
                    torn = QStringLiteral("scans %1, failed %2, good %3, rows %4, sums %5 %6")
                               .arg(scans)
                               .arg(copy.failedScans)
                               .arg(copy.goodReadings)
                               .arg(copy.rowsWritten)
                               .arg(copy.countSums[0])
                               .arg(copy.countSums[1]);
                lastScans = scans;
            }
        });
        // Starts at 1 so that n equals the scan total once its tick is published; the formulas
        // above rely on it.
        for (std::uint64_t n = 1; n <= Ticks; ++n) {
            const auto wallMs = static_cast<std::int64_t>(n) * 10;
            if (n % 5 == 0) {
                // At multiples of 35 the scan fails and its row is lost as well, so both counters
                // are tested together.
                state.ScanLogged(Failed(4, wallMs), n % 7 != 0);
                continue;
            }
            const auto odd = static_cast<std::uint16_t>(n % 2);
            state.ScanLogged(Good(static_cast<std::uint16_t>(1 + odd),
                                  static_cast<std::uint16_t>(3 - odd), wallMs),
                             n % 7 != 0);
        }
        // Must come before join(): without a torn copy, this flag is the only thing that ends the
        // server's loop.
        done.store(true);
        server.join();
        QVERIFY2(torn.isEmpty(), qPrintable(torn));
        // Without a single copy the check above would pass having tested nothing.
        QVERIFY(copies > 0);
        QCOMPARE(state.Snapshot().scans, Ticks);
    }

    void listenAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::newRow("port alone: loopback") << "9464"
                                              << "127.0.0.1:9464";
        QTest::newRow("IPv4") << "0.0.0.0:9464"
                              << "0.0.0.0:9464";
        QTest::newRow("IPv4 host") << "192.168.1.20:1"
                                   << "192.168.1.20:1";
        QTest::newRow("IPv6 loopback") << "[::1]:9464"
                                       << "[::1]:9464";
        // The highest port; 65536 below is the first one refused.
        QTest::newRow("IPv6 any") << "[::]:65535"
                                  << "[::]:65535";
        // The whole text is itself a valid IPv6 address, so the port cannot be told from the last
        // group.
        QTest::newRow("IPv6 without brackets") << "::1:9464"
                                               << "";
        QTest::newRow("brackets without port") << "[::1]"
                                               << "";
        QTest::newRow("IPv4 in brackets") << "[127.0.0.1]:9464"
                                          << "";
        QTest::newRow("IPv6 scope") << "[fe80::1%eth0]:9464"
                                    << "";
        QTest::newRow("name") << "localhost:9464"
                              << "";
        QTest::newRow("empty address") << ":9464"
                                       << "";
        QTest::newRow("empty port") << "127.0.0.1:"
                                    << "";
        // Binding to port 0 lets the system pick a port, and a scraper would not know which.
        QTest::newRow("port 0") << "0"
                                << "";
        QTest::newRow("port too big") << "65536"
                                      << "";
        // Lenient number parsers accept a sign or outer spaces; this row and the next demand
        // digits only.
        QTest::newRow("port sign") << "+9464"
                                   << "";
        QTest::newRow("port with space") << "9464 "
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bad IPv4") << "256.1.1.1:9464"
                                  << "";
    }
    void listenAddresses() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        const TListenAddressParse parse = ParseListenAddress(text);
        QCOMPARE(parse.address ? parse.address->Text() : QString(), address);
        // An error text comes exactly when there is no address: never both, never neither.
        QCOMPARE(parse.error.isEmpty(), parse.address.has_value());
    }
};

// No application object is created, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestMetricsLogic)
#include "test_metrics_logic.moc"
