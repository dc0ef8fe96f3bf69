#include "ViewLogic/MinMaxPyramid.h"

#include <algorithm>

namespace {
constexpr std::size_t WordBits = 64;
static_assert(TMinMaxPyramid::BlockRows == WordBits, "a block's error flags are one word");

constexpr std::size_t CeilDiv(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}
} // namespace

TMinMaxPyramid::TMinMaxPyramid(const std::vector<TRecordRow> &rows) {
    counts_.reserve(rows.size());
    errorBits_.reserve(CeilDiv(rows.size(), WordBits));
    Append(rows, 0);
    RebuildFromRow(0);
}

void TMinMaxPyramid::Extend(const std::vector<TRecordRow> &rows) {
    if (rows.size() < Size()) { // not an extension: rows were taken away
        *this = TMinMaxPyramid(rows);
        return;
    }
    const std::size_t before = Size();
    Append(rows, before);
    RebuildFromRow(before);
}

void TMinMaxPyramid::Append(const std::vector<TRecordRow> &rows, std::size_t first) {
    errorBits_.resize(CeilDiv(rows.size(), WordBits), 0);
    for (std::size_t i = first; i < rows.size(); ++i) {
        counts_.push_back(rows[i].counts);
        if (rows[i].error != 0)
            errorBits_[i / WordBits] |= std::uint64_t{1} << (i % WordBits);
    }
}

void TMinMaxPyramid::RebuildFromRow(std::size_t firstRow) {
    const std::size_t rowCount = Size();
    if (levels_.empty())
        levels_.emplace_back();
    std::size_t changed = firstRow / BlockRows;
    std::vector<TBlock> &blocks = levels_[0];
    blocks.resize(CeilDiv(rowCount, BlockRows));
    for (std::size_t b = changed; b < blocks.size(); ++b) {
        TBlock block;
        AddRows(block, b * BlockRows, std::min(rowCount, (b + 1) * BlockRows));
        blocks[b] = block;
    }
    for (std::size_t k = 1; levels_[k - 1].size() > 1; ++k) {
        if (levels_.size() == k)
            levels_.emplace_back();
        const std::vector<TBlock> &below = levels_[k - 1];
        std::vector<TBlock> &level = levels_[k];
        level.resize(CeilDiv(below.size(), LevelFanOut));
        changed /= LevelFanOut;
        for (std::size_t j = changed; j < level.size(); ++j) {
            TBlock block;
            const std::size_t last = std::min(below.size(), (j + 1) * LevelFanOut);
            for (std::size_t i = j * LevelFanOut; i < last; ++i)
                AddBlock(block, below[i]);
            level[j] = block;
        }
    }
}

void TMinMaxPyramid::AddRows(TBlock &block, std::size_t first, std::size_t end) const {
    const std::uint64_t failed = first < end ? errorBits_[first / WordBits] : 0;
    for (std::size_t i = first; i < end; ++i) {
        if ((failed >> (i % WordBits)) & 1)
            continue;
        ++block.readings;
        for (int c = 0; c < ChannelCount; ++c) {
            const std::uint16_t count = counts_[i][c];
            block.minimum[c] = std::min(block.minimum[c], count);
            block.maximum[c] = std::max(block.maximum[c], count);
            block.total[c] += count;
        }
    }
}

void TMinMaxPyramid::AddBlock(TBlock &into, const TBlock &block) {
    into.readings += block.readings;
    for (int c = 0; c < ChannelCount; ++c) {
        into.minimum[c] = std::min(into.minimum[c], block.minimum[c]);
        into.maximum[c] = std::max(into.maximum[c], block.maximum[c]);
        into.total[c] += block.total[c];
    }
}

TRowsSummary TMinMaxPyramid::Summary(std::size_t first, std::size_t end) const {
    end = std::min(end, Size());
    if (first >= end)
        return {};
    TBlock sum;
    const std::size_t firstBlock = first / BlockRows;
    if (firstBlock == (end - 1) / BlockRows) {
        AddRows(sum, first, end);
    } else {
        // Rows of the blocks cut at either end, then whole blocks, climbing while they fill one
        // block of the level above.
        std::size_t lo = CeilDiv(first, BlockRows);
        std::size_t hi = end / BlockRows;
        AddRows(sum, first, lo * BlockRows);
        AddRows(sum, hi * BlockRows, end);
        for (std::size_t k = 0; lo < hi; ++k) {
            const std::vector<TBlock> &level = levels_[k];
            if (k + 1 == levels_.size()) {
                for (; lo < hi; ++lo)
                    AddBlock(sum, level[lo]);
                break;
            }
            for (; lo < hi && lo % LevelFanOut != 0; ++lo)
                AddBlock(sum, level[lo]);
            for (; lo < hi && hi % LevelFanOut != 0; --hi)
                AddBlock(sum, level[hi - 1]);
            lo /= LevelFanOut;
            hi /= LevelFanOut;
        }
    }
    TRowsSummary summary;
    for (int c = 0; c < ChannelCount; ++c) {
        TChannelSummary &channel = summary.channels[c];
        channel.readings = sum.readings;
        channel.total = sum.total[c];
        if (sum.readings != 0) {
            channel.minimum = sum.minimum[c];
            channel.maximum = sum.maximum[c];
        }
    }
    summary.errors = (end - first) - sum.readings;
    return summary;
}

std::size_t TMinMaxPyramid::MemoryBytes() const {
    std::size_t bytes = counts_.capacity() * sizeof(TCounts) +
                        errorBits_.capacity() * sizeof(std::uint64_t) +
                        levels_.capacity() * sizeof(std::vector<TBlock>);
    for (const std::vector<TBlock> &level : levels_)
        bytes += level.capacity() * sizeof(TBlock);
    return bytes;
}
