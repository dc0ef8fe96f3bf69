// The simulated library's scans through its own ADC_GetScan, as the program calls it: which scan
// an error=<code>@<N> item fails, and that every other scan writes both channels.

#include "korvex.h"

#include <QtTest>

#include <array>
#include <cstdlib>

namespace {
// The simulator reads KORVEX_SIM once, at its first call: this whole test runs on one setting.
constexpr std::uint32_t Code = 0xBAD;
constexpr int FailingScan = 3; // counted from 1, as error=<code>@<N> documents it
const char Setting[] = "slot0=0x8070:Bench ADC;error=0xBAD@3";

// Marks the buffer so an entry the scan did not write shows.
constexpr std::uint16_t Unwritten = 0xA5A5;
} // namespace

class SimulatorScansTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void onlyTheNamedScanFails();
};

void SimulatorScansTest::onlyTheNamedScanFails() {
    QCOMPARE(GetDevices(), 1u); // the setting was accepted

    std::array<std::uint16_t, KORVEX_SCAN_MAX_COUNTS> previous;
    previous.fill(Unwritten);
    for (int scan = 1; scan <= 2 * FailingScan; ++scan) {
        std::array<std::uint16_t, KORVEX_SCAN_MAX_COUNTS> counts;
        counts.fill(Unwritten);
        const std::uint32_t result = ADC_GetScan(KORVEX_AUTO_DEVICE_INDEX, counts.data());
        if (scan == FailingScan) {
            QCOMPARE(result, Code);
            continue;
        }
        QVERIFY2(result == 0,
                 qPrintable(QStringLiteral("scan %1 failed with %2").arg(scan).arg(result)));
        // Both channels written, from the first scan on, and the signals move between scans.
        QVERIFY2(counts[0] != Unwritten && counts[1] != Unwritten,
                 qPrintable(QStringLiteral("scan %1 left a channel unwritten").arg(scan)));
        QVERIFY(counts[0] != previous[0] && counts[1] != previous[1]);
        previous = counts;
    }
}

int main(int argc, char **argv) {
    setenv("KORVEX_SIM", Setting, 1);
    SimulatorScansTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_simulator_scans.moc"
