/*
 * Keeps readings in time order in a ring whose live part is Count entries from Oldest. Add drops
 * expired samples, then grows the ring or gives up the oldest. RunEnded carries a stop or failure
 * over to the next good reading.
 */
#include "TrendHistory.h"

void TTrendHistory::Add(const TReading &reading) {
    if (reading.error != 0) {
        RunEnded = true;
        return;
    }
    DropOlderThan(reading.monotonicNs - KeptNs);
    if (Count == Ring.size())
        Grow();
    if (Count == Ring.size()) { // at the most: the oldest gives way
        Oldest = (Oldest + 1) % Ring.size();
        --Count;
    }
    TTrendSample &sample = Ring[(Oldest + Count) % Ring.size()];
    sample.monotonicNs = reading.monotonicNs;
    sample.counts = reading.counts;
    sample.startsRun = RunEnded || Count == 0;
    ++Count;
    RunEnded = false;
}

void TTrendHistory::Stop() {
    RunEnded = true;
}

std::size_t TTrendHistory::FirstFrom(std::int64_t timeNs) const {
    // Samples are in time order: a binary search over the ring's logical order.
    std::size_t low = 0;
    std::size_t high = Count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle].monotonicNs < timeNs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TTrendHistory::DropOlderThan(std::int64_t timeNs) {
    // Count is tested first, as an empty ring has no entry to read.
    while (Count > 0 && Ring[Oldest].monotonicNs <= timeNs) {
        Oldest = (Oldest + 1) % Ring.size();
        --Count;
    }
}

void TTrendHistory::Grow() {
    const std::size_t capacity = Ring.empty() ? FirstCapacity : Ring.size() * 2;
    // Sizes go 3072, 6144, 12288; 24576 is refused, and Add then gives up the oldest.
    if (capacity > MostCapacity)
        return;
    std::vector<TTrendSample> grown(capacity);
    // Copying in logical order unwraps the ring, so Oldest can restart at 0.
    for (std::size_t index = 0; index < Count; ++index)
        grown[index] = (*this)[index];
    Ring.swap(grown);
    Oldest = 0;
}
