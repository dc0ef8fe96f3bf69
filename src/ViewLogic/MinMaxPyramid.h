// Per channel, the good rows' fewest and most counts and their exact sum over any range of rows,
// in O(log n), for a plot of millions of rows and the statistics of what it shows.
#pragma once

#include "core/RecordRow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Per channel: the good rows' fewest/most counts and their sum, over any range of rows.
struct TChannelSummary {
    std::uint64_t readings = 0; // good rows
    std::uint16_t minimum = 0;  // counts; 0 when readings == 0
    std::uint16_t maximum = 0;
    std::uint64_t total = 0; // sum of counts
};
struct TRowsSummary {
    std::array<TChannelSummary, ChannelCount> channels{};
    std::uint64_t errors = 0; // error rows
};

// Built over rows ordered by utcMs (TRecordTimeline::Rows()); it keeps no pointer to them, but a
// copy of their counts and error flags (4 bytes and 1 bit a row) below blocks of 64 rows and
// levels of 16 blocks each: about 4.7 bytes a row in all (MemoryBytes()).
class TMinMaxPyramid {
  public:
    explicit TMinMaxPyramid(const std::vector<TRecordRow> &rows); // builds (off the event loop)
    // Rows were appended at the end since: only the last block of each level is made again.
    void Extend(const std::vector<TRecordRow> &rows);
    TRowsSummary Summary(std::size_t first, std::size_t end) const; // rows [first, end)

    std::size_t Size() const { return counts_.size(); } // rows covered
    std::size_t MemoryBytes() const;                    // what it holds on the heap

    static constexpr std::size_t BlockRows = 64;   // rows a block of the lowest level covers
    static constexpr std::size_t LevelFanOut = 16; // blocks of a level that one above covers

  private:
    using TCounts = std::array<std::uint16_t, ChannelCount>;
    struct TBlock {
        TBlock() { minimum.fill(0xFFFF); }
        std::array<std::uint16_t, ChannelCount> minimum;   // of good rows; 0xFFFF if none
        std::array<std::uint16_t, ChannelCount> maximum{}; // of good rows; 0 if none
        std::array<std::uint64_t, ChannelCount> total{};
        std::uint64_t readings = 0;

        void AddCounts(const TCounts &counts) { // a good row's, but for `readings`
            for (int c = 0; c < ChannelCount; ++c) {
                minimum[c] = std::min(minimum[c], counts[c]);
                maximum[c] = std::max(maximum[c], counts[c]);
                total[c] += counts[c];
            }
        }
        void Add(const TBlock &block) {
            for (int c = 0; c < ChannelCount; ++c) {
                minimum[c] = std::min(minimum[c], block.minimum[c]);
                maximum[c] = std::max(maximum[c], block.maximum[c]);
                total[c] += block.total[c];
            }
            readings += block.readings;
        }
    };

    void Append(const std::vector<TRecordRow> &rows, std::size_t first);
    void RebuildFromRow(std::size_t firstRow); // every block covering rows from firstRow on
    void AddRows(TBlock &block, std::size_t first, std::size_t end) const; // within one block
    // Rows none of which failed; their number is left to the caller.
    static void AddGoodRows(TBlock &sum, const TCounts *counts, std::size_t rows);

    std::vector<TCounts> counts_;             // each row's counts
    std::vector<std::uint64_t> errorBits_;    // bit i % 64 of word i / 64: row i failed
    std::vector<std::vector<TBlock>> levels_; // [0]: blocks of BlockRows rows; [k+1]: of [k]
};
