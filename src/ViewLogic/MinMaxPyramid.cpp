/*
 * Answers what the minimum, maximum, total and number of errors are over a range of rows without
 * reading them all. Append stores the counts and one error bit a row; RebuildFromRow then
 * condenses them into blocks of 64 rows, and those level by level into larger blocks up to a
 * single one. It must follow each Append, since Summary combines loose rows at the range's ends
 * with ready blocks between them. Failed rows keep their place in the counts, so one index serves
 * both arrays, but stay out of the figures.
 */
#include "ViewLogic/MinMaxPyramid.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t WordBits = 64;
static_assert(TMinMaxPyramid::BlockRows == WordBits, "a block's error flags are one word");

constexpr std::size_t CeilDiv(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}
} // namespace

TMinMaxPyramid::TMinMaxPyramid(const std::vector<TRecordRow> &rows) {
    counts_.reserve(rows.size());
    // Comes after the reserve, which gives the memory its final place for this load, and before
    // Append writes to it.
    AdviseLargePages(counts_.data(), counts_.capacity() * sizeof(TCounts));
    errorBits_.reserve(CeilDiv(rows.size(), WordBits));
    Append(rows, 0);
    RebuildFromRow(0);
}

void TMinMaxPyramid::Extend(const std::vector<TRecordRow> &rows) {
    // Only the number of rows is compared: rows already stored are taken to be unchanged and are
    // not read again.
    if (rows.size() < Size()) { // not an extension: rows were taken away
        *this = TMinMaxPyramid(rows);
        return;
    }
    const std::size_t before = Size();
    Append(rows, before);
    RebuildFromRow(before);
}

void TMinMaxPyramid::Append(const std::vector<TRecordRow> &rows, std::size_t first) {
    // Keeps the flags already stored and zeroes the new words, so that flags can be OR-ed in
    // below.
    errorBits_.resize(CeilDiv(rows.size(), WordBits), 0);
    // A word of flags at a time, without a branch a row, and the counts put in without being
    // set to zeros first: millions of rows pass here on a load.
    std::array<TCounts, WordBits> counts;
    for (std::size_t i = first; i < rows.size();) {
        const std::size_t wordStart = i;
        // The end of the flag word that holds row i. An extension may start inside a word: from
        // row 70 the first pass ends at 128 and takes 58 rows.
        const std::size_t wordEnd = std::min(rows.size(), (i / WordBits + 1) * WordBits);
        std::uint64_t failed = 0;
        for (; i < wordEnd; ++i) {
            counts[i - wordStart] = rows[i].counts;
            failed |= std::uint64_t{rows[i].error != 0} << (i % WordBits);
        }
        counts_.insert(counts_.end(), counts.begin(),
                       counts.begin() + static_cast<std::ptrdiff_t>(wordEnd - wordStart));
        // i has moved past the word, hence i - 1. OR keeps the flags of earlier rows in a word
        // that was partly filled.
        errorBits_[(i - 1) / WordBits] |= failed;
    }
}

void TMinMaxPyramid::RebuildFromRow(std::size_t firstRow) {
    const std::size_t rowCount = Size();
    if (levels_.empty())
        levels_.emplace_back();
    // The block holding the first new row may have been partly filled, so it is made anew: from
    // row 130 that is block 2, rows 128 to 191. Blocks before it stay.
    std::size_t changed = firstRow / BlockRows;
    std::vector<TBlock> &blocks = levels_[0];
    if (blocks.capacity() == 0) {
        blocks.reserve(CeilDiv(rowCount, BlockRows));
        AdviseLargePages(blocks.data(), blocks.capacity() * sizeof(TBlock));
    }
    blocks.resize(std::min(blocks.size(), changed));
    for (std::size_t b = changed; b < CeilDiv(rowCount, BlockRows); ++b) {
        TBlock block;
        AddRows(block, b * BlockRows, std::min(rowCount, (b + 1) * BlockRows));
        blocks.push_back(block);
    }
    // Stops once the level below has a single block, or none when there are no rows.
    for (std::size_t k = 1; levels_[k - 1].size() > 1; ++k) {
        if (levels_.size() == k)
            levels_.emplace_back();
        // Both references are taken after emplace_back, which may move the vectors inside levels_.
        const std::vector<TBlock> &below = levels_[k - 1];
        std::vector<TBlock> &level = levels_[k];
        level.resize(CeilDiv(below.size(), LevelFanOut));
        changed /= LevelFanOut;
        for (std::size_t j = changed; j < level.size(); ++j) {
            // Started empty: adding to the old block would count its earlier rows twice.
            TBlock block;
            const std::size_t last = std::min(below.size(), (j + 1) * LevelFanOut);
            for (std::size_t i = j * LevelFanOut; i < last; ++i)
                block.Add(below[i]);
            level[j] = block;
        }
    }
}

// The range must lie within one block, because a single word of flags is read. The early return
// also keeps an empty range at the very end from reading a word past the last.
void TMinMaxPyramid::AddRows(TBlock &block, std::size_t first, std::size_t end) const {
    if (first >= end)
        return;
    // The rows' failure flags from bit 0 on; the good rows between failed ones a run at a time.
    const std::size_t length = end - first;
    std::uint64_t failed = errorBits_[first / WordBits] >> (first % WordBits);
    // A full word skips the mask, as shifting by 64 is undefined. In a shorter range the mask
    // drops the flags of rows beyond it, which would be counted as failures.
    if (length < WordBits)
        failed &= (std::uint64_t{1} << length) - 1;
    const TCounts *counts = counts_.data() + first;
    TBlock rows; // of its own, which the compiler keeps in registers
    for (std::size_t i = 0; i < length;) {
        const std::uint64_t ahead = failed >> i;
        // With 8 rows of which 2 and 5 failed, the runs are 0 to 1, 3 to 4 and 6 to 7. Two failed
        // rows side by side give an empty run.
        const std::size_t runEnd = ahead == 0 ? length : i + std::size_t(__builtin_ctzll(ahead));
        AddGoodRows(rows, counts + i, runEnd - i);
        i = runEnd + 1;
    }
    rows.readings = length - std::bitset<WordBits>(failed).count();
    block.Add(rows);
}

#if defined(__SSE2__)
// Four rows a step: eight counts side by side, channel 0 in the even lanes. Counts are unsigned
// and SSE2 compares signed 16-bit lanes: with the top bit flipped, the order is the same. Each
// 32-bit lane of the sums adds at most 2 counts a step, 32 in a block's 16 steps.
void TMinMaxPyramid::AddGoodRows(TBlock &sum, const TCounts *counts, std::size_t rows) {
    static_assert(ChannelCount == 2 && sizeof(TCounts) == 4, "two 16-bit counts a row");
    const __m128i flip = _mm_set1_epi16(INT16_MIN);
    const __m128i zero = _mm_setzero_si128();
    __m128i minimum = _mm_set1_epi16(INT16_MAX); // 0xFFFF flipped
    __m128i maximum = flip;                      // 0 flipped
    __m128i total = zero;
    std::size_t i = 0;
    for (; i + 4 <= rows; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(counts + i));
        const __m128i flipped = _mm_xor_si128(four, flip);
        minimum = _mm_min_epi16(minimum, flipped);
        maximum = _mm_max_epi16(maximum, flipped);
        // Totals take the unflipped counts. Interleaving with zero widens them to 32 bits, and the
        // lanes come out as channels 0, 1, 0, 1.
        total = _mm_add_epi32(
            total, _mm_add_epi32(_mm_unpacklo_epi16(four, zero), _mm_unpackhi_epi16(four, zero)));
    }
    alignas(16) std::uint16_t minima[8], maxima[8];
    alignas(16) std::uint32_t totals[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(minima), _mm_xor_si128(minimum, flip));
    _mm_store_si128(reinterpret_cast<__m128i *>(maxima), _mm_xor_si128(maximum, flip));
    _mm_store_si128(reinterpret_cast<__m128i *>(totals), total);
    // If no step of four ran, the lanes still hold 0xFFFF and 0, which change neither minimum nor
    // maximum.
    for (std::size_t lane = 0; lane < 8; ++lane) {
        const std::size_t c = lane % 2;
        sum.minimum[c] = std::min(sum.minimum[c], minima[lane]);
        sum.maximum[c] = std::max(sum.maximum[c], maxima[lane]);
    }
    for (std::size_t lane = 0; lane < 4; ++lane)
        sum.total[lane % 2] += totals[lane];
    for (; i < rows; ++i)
        sum.AddCounts(counts[i]);
}
#else
void TMinMaxPyramid::AddGoodRows(TBlock &sum, const TCounts *counts, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i)
        sum.AddCounts(counts[i]);
}
#endif

TRowsSummary TMinMaxPyramid::Summary(std::size_t first, std::size_t end) const {
    end = std::min(end, Size());
    if (first >= end)
        return {};
    TBlock sum;
    const std::size_t firstBlock = first / BlockRows;
    // Within one block the split below would fail: rows 10 to 19 would give lo 1 and hi 0, and so
    // rows outside the range.
    if (firstBlock == (end - 1) / BlockRows) {
        AddRows(sum, first, end);
    } else {
        // Rows of the blocks cut at either end, then whole blocks, climbing while they fill one
        // block of the level above.
        std::size_t lo = CeilDiv(first, BlockRows);
        // For rows 100 to 999, lo is 2 and hi is 15: rows 100 to 127 and 960 to 999 are added
        // singly, blocks 2 to 14 whole.
        std::size_t hi = end / BlockRows;
        AddRows(sum, first, lo * BlockRows);
        AddRows(sum, hi * BlockRows, end);
        for (std::size_t k = 0; lo < hi; ++k) {
            const std::vector<TBlock> &level = levels_[k];
            if (k + 1 == levels_.size()) {
                for (; lo < hi; ++lo)
                    sum.Add(level[lo]);
                break;
            }
            // Takes blocks off both ends until lo and hi fall on the edges of blocks one level up,
            // so the divisions below lose nothing. If they meet first, the sum is complete.
            for (; lo < hi && lo % LevelFanOut != 0; ++lo)
                sum.Add(level[lo]);
            for (; lo < hi && hi % LevelFanOut != 0; --hi)
                sum.Add(level[hi - 1]);
            lo /= LevelFanOut;
            hi /= LevelFanOut;
        }
    }
    TRowsSummary summary;
    for (int c = 0; c < ChannelCount; ++c) {
        TChannelSummary &channel = summary.channels[c];
        channel.readings = sum.readings;
        channel.total = sum.total[c];
        // Without a good reading the sum's minimum and maximum are only starting values, so the
        // summary keeps its defaults.
        if (sum.readings != 0) {
            channel.minimum = sum.minimum[c];
            channel.maximum = sum.maximum[c];
        }
    }
    // A row is either a reading or an error; end was already cut to the stored rows.
    summary.errors = (end - first) - sum.readings;
    return summary;
}

std::size_t TMinMaxPyramid::MemoryBytes() const {
    // Capacity, not size: memory reserved but not yet filled counts too.
    std::size_t bytes = counts_.capacity() * sizeof(TCounts) +
                        errorBits_.capacity() * sizeof(std::uint64_t) +
                        levels_.capacity() * sizeof(std::vector<TBlock>);
    for (const std::vector<TBlock> &level : levels_)
        bytes += level.capacity() * sizeof(TBlock);
    return bytes;
}
