// What the metrics endpoint knows of a run: the numbers a tick updates, taken from the tick's
// thread and copied out by the server's. The tick publishes them without a lock (a sequence
// count around the copy, every shared field atomic): a scrape never holds up a tick, and the
// server copies again when a tick was publishing meanwhile. Rendering happens on the copy.
#pragma once

#include "LogObserver.h"
#include "core/DeviceTypes.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

// The device a run logs and the program, for the info metric; fixed before the server starts.
struct TDeviceLabels {
    QString slot;      // "0" to "7", or "auto" for the library's automatic device
    QString productId; // "0x8070"
    QString device;    // the name as the selection dialog shows it
    QString version;   // the program's
};

struct TMetricsSnapshot {
    std::uint64_t scans = 0;
    std::uint64_t failedScans = 0;
    std::uint64_t rowsWritten = 0;
    std::int64_t lastScanWallMs = 0; // meaningful once scans > 0
    std::uint32_t lastError = 0;
    std::uint64_t goodReadings = 0;                       // scans without an error
    std::array<std::uint16_t, ChannelCount> lastCounts{}; // the latest good reading's
    std::array<std::uint64_t, ChannelCount> countSums{};  // over every good reading
};

bool SameNumbers(const TMetricsSnapshot &a, const TMetricsSnapshot &b);

// ScanLogged from one thread (the run's); Snapshot from any.
class TMetricsState final : public TLogObserver {
  public:
    explicit TMetricsState(TDeviceLabels deviceLabels) : labels(std::move(deviceLabels)) {}

    void ScanLogged(const TReading &reading, bool rowWritten) override;
    TMetricsSnapshot Snapshot() const;
    const TDeviceLabels &Labels() const { return labels; }

  private:
    void Publish();

    const TDeviceLabels labels;
    TMetricsSnapshot numbers; // the run's thread's own
    // Odd while the run's thread writes the fields below.
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<std::uint64_t> scans{0};
    std::atomic<std::uint64_t> failedScans{0};
    std::atomic<std::uint64_t> rowsWritten{0};
    std::atomic<std::int64_t> lastScanWallMs{0};
    std::atomic<std::uint32_t> lastError{0};
    std::atomic<std::uint64_t> goodReadings{0};
    std::array<std::atomic<std::uint16_t>, ChannelCount> lastCounts{};
    std::array<std::atomic<std::uint64_t>, ChannelCount> countSums{};
};
