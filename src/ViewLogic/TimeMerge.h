// Runs of items, each in order of time or not, as one sequence in order of time: stable (items
// with equal times keep their run's order, and runs keep the order of their keys, then the order
// given). Fast where each run is in order and the runs do not overlap, the usual case of a set of
// rotated files: then the runs are only put one after the other.
#pragma once

#include "platform/LargePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <type_traits>
#include <vector>

// `from` appended to `to`, and emptied. Where its items are plain bytes, a stretch at a time, each
// stretch's memory given back once copied: the peak of memory stays near the items' own, not
// that and `from` again (millions of rows read in two stretches of files at once).
template <typename T> void AppendGivingBack(std::vector<T> &to, std::vector<T> &from) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        constexpr std::size_t Stretch = (std::size_t{4} << 20) / sizeof(T);
        for (std::size_t at = 0; at < from.size(); at += Stretch) {
            const std::size_t end = std::min(from.size(), at + Stretch);
            to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
                      from.begin() + static_cast<std::ptrdiff_t>(end));
            ReturnPages(from.data() + at, (end - at) * sizeof(T));
        }
    } else {
        to.insert(to.end(), from.begin(), from.end());
    }
    std::vector<T>().swap(from);
}

// `runKeys[i]` places run i among the others (its earliest time, say); `timeOf(item)` is an
// item's time. The runs are emptied as they are taken.
template <typename T, typename TimeOf>
std::vector<T> MergeInTime(std::vector<std::vector<T>> runs,
                           const std::vector<std::int64_t> &runKeys, TimeOf timeOf) {
    const auto earlier = [&](const T &a, const T &b) {
        return timeOf(a) < timeOf(b);
    };
    if (runs.empty())
        return {};
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return runKeys[a] < runKeys[b]; });
    std::size_t total = 0;
    for (const std::vector<T> &run : runs)
        total += run.size();
    // The first run in order is the start of the sequence: not copied where it has the room.
    std::vector<T> merged = std::move(runs[order.front()]);
    if (!std::is_sorted(merged.begin(), merged.end(), earlier))
        std::stable_sort(merged.begin(), merged.end(), earlier);
    merged.reserve(total);
    order.erase(order.begin());
    for (const std::size_t index : order) {
        std::vector<T> &run = runs[index];
        if (!std::is_sorted(run.begin(), run.end(), earlier))
            std::stable_sort(run.begin(), run.end(), earlier);
        const std::size_t boundary = merged.size();
        AppendGivingBack(merged, run);
        if (boundary > 0 && boundary < merged.size() &&
            earlier(merged[boundary], merged[boundary - 1]))
            std::inplace_merge(merged.begin(),
                               merged.begin() + static_cast<std::ptrdiff_t>(boundary), merged.end(),
                               earlier);
    }
    return merged;
}
