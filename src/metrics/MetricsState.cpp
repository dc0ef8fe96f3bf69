#include "MetricsState.h"

void TMetricsState::ScanLogged(const TReading &reading, bool rowWritten) {
    ++numbers.scans;
    numbers.lastScanWallMs = reading.wallMs;
    numbers.lastError = reading.error;
    if (rowWritten)
        ++numbers.rowsWritten;
    if (reading.error != 0) {
        ++numbers.failedScans;
    } else {
        ++numbers.goodReadings;
        for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
            numbers.lastCounts[channel] = reading.counts[channel];
            numbers.countSums[channel] += reading.counts[channel];
        }
    }
    Publish();
}

// A sequence lock: the count goes odd, the fields are stored, the count goes even again. A
// reader that saw the same even count before and after its copy saw no store in between. The
// fields' stores release and their loads acquire (no fences, which thread sanitizers cannot
// follow): a reader that loads a field stored after the count went odd then loads that odd count
// or a later one. On x86 each is a plain move.
void TMetricsState::Publish() {
    constexpr auto release = std::memory_order_release;
    const std::uint64_t before = sequence.load(std::memory_order_relaxed);
    sequence.store(before + 1, std::memory_order_relaxed);
    scans.store(numbers.scans, release);
    failedScans.store(numbers.failedScans, release);
    rowsWritten.store(numbers.rowsWritten, release);
    lastScanWallMs.store(numbers.lastScanWallMs, release);
    lastError.store(numbers.lastError, release);
    goodReadings.store(numbers.goodReadings, release);
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        lastCounts[channel].store(numbers.lastCounts[channel], release);
        countSums[channel].store(numbers.countSums[channel], release);
    }
    sequence.store(before + 2, release);
}

TMetricsSnapshot TMetricsState::Snapshot() const {
    constexpr auto acquire = std::memory_order_acquire;
    TMetricsSnapshot copy;
    for (;;) {
        const std::uint64_t before = sequence.load(acquire);
        if (before % 2 != 0)
            continue; // a tick is publishing: its stores take less time than a page
        copy.scans = scans.load(acquire);
        copy.failedScans = failedScans.load(acquire);
        copy.rowsWritten = rowsWritten.load(acquire);
        copy.lastScanWallMs = lastScanWallMs.load(acquire);
        copy.lastError = lastError.load(acquire);
        copy.goodReadings = goodReadings.load(acquire);
        for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
            copy.lastCounts[channel] = lastCounts[channel].load(acquire);
            copy.countSums[channel] = countSums[channel].load(acquire);
        }
        if (sequence.load(std::memory_order_relaxed) == before)
            return copy;
    }
}

bool SameNumbers(const TMetricsSnapshot &a, const TMetricsSnapshot &b) {
    return a.scans == b.scans && a.failedScans == b.failedScans && a.rowsWritten == b.rowsWritten &&
           a.lastScanWallMs == b.lastScanWallMs && a.lastError == b.lastError &&
           a.goodReadings == b.goodReadings && a.lastCounts == b.lastCounts &&
           a.countSums == b.countSums;
}
