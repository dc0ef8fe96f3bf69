#include "MetricsState.h"

void TMetricsState::ScanLogged(const TReading &reading, bool rowWritten) {
    const std::lock_guard<std::mutex> held(lock);
    ++numbers.scans;
    numbers.lastScanWallMs = reading.wallMs;
    numbers.lastError = reading.error;
    if (rowWritten)
        ++numbers.rowsWritten;
    if (reading.error != 0) {
        ++numbers.failedScans;
        return;
    }
    ++numbers.goodReadings;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        numbers.lastCounts[channel] = reading.counts[channel];
        numbers.countSums[channel] += reading.counts[channel];
    }
}

TMetricsSnapshot TMetricsState::Snapshot() const {
    const std::lock_guard<std::mutex> held(lock);
    return numbers;
}

bool SameNumbers(const TMetricsSnapshot &a, const TMetricsSnapshot &b) {
    return a.scans == b.scans && a.failedScans == b.failedScans && a.rowsWritten == b.rowsWritten &&
           a.lastScanWallMs == b.lastScanWallMs && a.lastError == b.lastError &&
           a.goodReadings == b.goodReadings && a.lastCounts == b.lastCounts &&
           a.countSums == b.countSums;
}
