/*
 * Splits the history into index ranges, opening a new one at each later sample flagged startsRun.
 */
#include "TrendRuns.h"

void VisibleRuns(const TTrendHistory &history, std::size_t first, std::vector<TTrendRun> &runs) {
    runs.clear();
    if (first >= history.Size())
        return;
    if (first > 0 && !history[first].startsRun)
        --first;
    // Opened whatever the sample's flag, so that runs.back() below has an element.
    runs.push_back({first, first});
    for (std::size_t index = first + 1; index < history.Size(); ++index) {
        if (history[index].startsRun)
            runs.push_back({index, index});
        else
            runs.back().last = index;
    }
}
