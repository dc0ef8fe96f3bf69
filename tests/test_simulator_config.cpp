// The simulator's settings: what each item sets, and the one-line error for every malformed form.

#include "SimConfig.h"
#include "SimSignals.h"

#include <QtTest>

// Feeds setting strings to sim::ParseSimConfig and compares the fields of the config it returns
// or, when it returns none, the message it leaves in the caller's error string. Accepted forms are
// compared field by field. Rejected ones are rows of a table that a single function runs through.
// The last function parses nothing and samples the two channel signals over scans 1 to 200. The
// functions share no members, so each can be read and changed by itself.
class SimulatorConfigTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void defaultIsOneCompatibleDevice();
    void itemsSetTheDevices();
    void malformed_data();
    void malformed();
    void signalsCoverTheRange();
};

void SimulatorConfigTest::defaultIsOneCompatibleDevice() {
    const sim::SimConfig config = sim::DefaultConfig();
    QVERIFY(config.devices[0].has_value());
    QCOMPARE(config.devices[0]->productId, 0x8070u);
    QCOMPARE(config.autoSlot, std::optional<int>(0));
    // 0 cannot be mistaken for a scan someone asked for, because "error=5@0" is rejected by the
    // table of malformed forms.
    QCOMPARE(config.errorAtScan, std::uint64_t(0));
}

void SimulatorConfigTest::itemsSetTheDevices() {
    std::string error;
    // One text covers the loose spellings together: a blank after a semicolon, a decimal product
    // id (32822 is 0x8036), an empty name after the colon, and blanks around the record path.
    const auto config = sim::ParseSimConfig(
        "slot3=0x8070:Bench A; slot5=32822:;slot7=0x1234:x:y;auto=5;error=0xFFFFFFFF@12;delay=250;"
        "record= /tmp/scan times.txt ",
        error);
    QVERIFY2(config.has_value(), error.c_str());
    QCOMPARE(config->devices[3]->productId, 0x8070u);
    QCOMPARE(config->devices[3]->name, std::string("Bench A"));
    QCOMPARE(config->devices[5]->productId, 0x8036u);
    QCOMPARE(config->devices[5]->name, std::string());
    // Only the first colon separates the product from the name; later ones belong to the name.
    QCOMPARE(config->devices[7]->name, std::string("x:y"));
    QVERIFY(!config->devices[0].has_value());
    // The explicit item wins over the slot that would be picked without it: slots 3, 5 and 7 are
    // set here.
    QCOMPARE(config->autoSlot, std::optional<int>(5));
    QCOMPARE(config->errorCode, 0xFFFFFFFFu);
    QCOMPARE(config->errorAtScan, std::uint64_t(12));
    QCOMPARE(config->delayMs, 250u);
    // Blanks at both ends of the path are dropped, the one inside it stays.
    QCOMPARE(config->recordPath, std::string("/tmp/scan times.txt"));
    QVERIFY(sim::DefaultConfig().recordPath.empty());

    // With no auto item the choice falls on slot 2 rather than 6, and not on an empty slot 0.
    QVERIFY(sim::ParseSimConfig("slot2=0x8036;slot6=0x8037", error)->autoSlot == 2);
    QVERIFY(!sim::ParseSimConfig("slot2=0x8036;auto=none", error)->autoSlot.has_value());
    // Empty text is valid and gives no device at all, unlike DefaultConfig(), which fills slot 0.
    const auto empty = sim::ParseSimConfig("", error);
    QVERIFY(empty && !empty->autoSlot && !empty->devices[0]);
    // 256 characters is the longest name accepted; the malformed table has the same item with 257.
    QVERIFY(sim::ParseSimConfig("slot1=1:" + std::string(256, 'n'), error).has_value());
    const auto longestDelay = sim::ParseSimConfig("delay=10000", error); // the largest allowed
    QVERIFY2(longestDelay.has_value(), error.c_str());
    QCOMPARE(longestDelay->delayMs, 10000u);
}

void SimulatorConfigTest::malformed_data() {
    QTest::addColumn<QByteArray>("text");
    // The part of the message that must quote the offending item.
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("no equals") << QByteArray("slot0") << QByteArray("'slot0'");
    QTest::newRow("slot 8") << QByteArray("slot8=0x8070") << QByteArray("'slot8=0x8070'");
    QTest::newRow("slot with two digits") << QByteArray("slot10=1") << QByteArray("'slot10=1'");
    QTest::newRow("product not a number") << QByteArray("slot1=abc") << QByteArray("'slot1=abc'");
    QTest::newRow("product too large")
        << QByteArray("slot1=0x100000000") << QByteArray("'slot1=0x100000000'");
    QTest::newRow("negative product") << QByteArray("slot1=-5") << QByteArray("'slot1=-5'");
    // The expected part has no closing quote, so a message that shortens the long item passes as
    // well.
    QTest::newRow("name too long")
        << QByteArray("slot1=1:" + QByteArray(257, 'n')) << QByteArray("'slot1=1:nnn");
    QTest::newRow("auto 9") << QByteArray("auto=9") << QByteArray("'auto=9'");
    QTest::newRow("error code 0") << QByteArray("error=0@3") << QByteArray("'error=0@3'");
    QTest::newRow("error without scan") << QByteArray("error=5") << QByteArray("'error=5'");
    QTest::newRow("error at scan 0") << QByteArray("error=5@0") << QByteArray("'error=5@0'");
    QTest::newRow("delay too long") << QByteArray("delay=10001") << QByteArray("'delay=10001'");
    QTest::newRow("record nowhere") << QByteArray("record= ") << QByteArray("'record= '");
    // The first item is well formed, so the message must quote the second one alone and not the
    // whole text.
    QTest::newRow("unknown key") << QByteArray("slot0=1;speed=3") << QByteArray("'speed=3'");
    QTest::newRow("control characters") << QByteArray("x\n\x01=")
                                        << QByteArray("'x?"
                                                      "?='");
}

void SimulatorConfigTest::malformed() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, named);
    std::string error;
    QVERIFY(!sim::ParseSimConfig(std::string_view(text.constData(), text.size()), error));
    QVERIFY2(error.find(named.toStdString()) != std::string::npos, error.c_str());
    QVERIFY(error.find("expected") != std::string::npos);
    QVERIFY(error.find('\n') == std::string::npos);
    QVERIFY(error.size() < 400);
}

void SimulatorConfigTest::signalsCoverTheRange() {
    // The lows start at the top and the highs at the bottom, so the first scan replaces all four.
    std::uint16_t low0 = 65535, high0 = 0, low1 = 65535, high1 = 0;
    bool distinct = false;
    for (std::uint64_t scan = 1; scan <= 200; ++scan) {
        const std::uint16_t a = sim::Channel0Count(scan), b = sim::Channel1Count(scan);
        low0 = std::min(low0, a), high0 = std::max(high0, a);
        low1 = std::min(low1, b), high1 = std::max(high1, b);
        distinct = distinct || a != b;
        // Slowly varying: no jump of more than a tenth of the range between two scans.
        QVERIFY(std::abs(a - sim::Channel0Count(scan + 1)) < 6600);
        QVERIFY(std::abs(b - sim::Channel1Count(scan + 1)) < 6600);
    }
    // Exact equality: within 200 scans each signal has to touch both ends of the 16-bit range, not
    // just come near them.
    QCOMPARE(low0, std::uint16_t(0));
    QCOMPARE(high0, std::uint16_t(65535));
    QCOMPARE(low1, std::uint16_t(0));
    QCOMPARE(high1, std::uint16_t(65535));
    QVERIFY(distinct);
}

QTEST_APPLESS_MAIN(SimulatorConfigTest)
#include "test_simulator_config.moc"
