// Which stretches of the history the plot joins with a line: a run ends where polling stopped,
// so no line crosses time without readings.
#pragma once

#include "TrendHistory.h"

#include <cstddef>
#include <vector>

struct TTrendRun {
    std::size_t first = 0; // history indices, both included
    std::size_t last = 0;
    bool operator==(const TTrendRun &other) const {
        return first == other.first && last == other.last;
    }
};

// The runs that reach the samples from `first` on. A run that began earlier starts at the sample
// just before `first`, so its line comes in from the plot's left edge. `runs` is refilled in
// place: repaints reuse its storage.
void VisibleRuns(const TTrendHistory &history, std::size_t first, std::vector<TTrendRun> &runs);
