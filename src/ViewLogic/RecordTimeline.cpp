/*
 * Holds the rows in one vector whose order by utcMs the binary searches and the gap test rely on.
 * Assign replaces the rows, while Append puts new ones at the end or, where they reach back in
 * time, merges them in. Both leave behind whether the old rows kept their places, and a gap limit
 * taken from sampled spacings, which Joined compares neighbours with.
 */
#include "RecordTimeline.h"

#include "TimeMerge.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <limits>

namespace {
const auto TimeOf = [](const TRecordRow &row) {
    return row.utcMs;
};
const auto Earlier = [](const TRecordRow &a, const TRecordRow &b) {
    return a.utcMs < b.utcMs;
};

// Spacings sampled for the median: enough for a steady figure, few enough to be quick.
constexpr std::size_t SpacingSamples = 4096;
} // namespace

void TRecordTimeline::Assign(std::vector<std::vector<TRecordRow>> files) {
    // The usual load, one run of rows in order: taken as it is, after one look through it.
    if (files.size() == 1 && std::is_sorted(files.front().begin(), files.front().end(), Earlier)) {
        rows = std::move(files.front());
    } else {
        rows = Merged(std::move(files));
    }
    lastAppendAtEnd = true;
    spacingsSampled = 0;
    MeasureSpacing();
}

std::vector<TRecordRow> TRecordTimeline::Merged(std::vector<std::vector<TRecordRow>> files) {
    std::vector<std::int64_t> earliest;
    earliest.reserve(files.size());
    for (const std::vector<TRecordRow> &file : files) {
        const auto first = std::min_element(file.begin(), file.end(), Earlier);
        // An empty file last: the first run, with room for all rows, stays the start.
        earliest.push_back(first == file.end() ? std::numeric_limits<std::int64_t>::max()
                                               : first->utcMs);
    }
    return MergeInTime(std::move(files), earliest, TimeOf);
}

void TRecordTimeline::Append(const std::vector<TRecordRow> &newRows) {
    const std::size_t boundary = rows.size();
    // With old rows ending at 1000, new rows at 1000 and 1200 go at the end, as equal times count
    // as in order; a first new row at 900 leads to the merge, after which old indexes no longer
    // hold.
    const bool atEnd = boundary == 0 || newRows.empty() ||
                       (newRows.front().utcMs >= rows.back().utcMs &&
                        std::is_sorted(newRows.begin(), newRows.end(), Earlier));
    if (atEnd) {
        rows.insert(rows.end(), newRows.begin(), newRows.end());
    } else {
        std::vector<std::vector<TRecordRow>> parts(2);
        parts[0] = std::move(rows);
        parts[1] = newRows;
        // Equal keys: neither part is ranked by its earliest row, and the old rows are passed
        // first.
        rows = MergeInTime(std::move(parts), {0, 0}, TimeOf);
    }
    lastAppendAtEnd = atEnd;
    // Once the sample is full, the gap limit stays as it is until the next Assign, so later
    // appends don't pay for measuring.
    if (spacingsSampled < SpacingSamples)
        MeasureSpacing();
}

TRecordTimeline TRecordTimeline::WithAppended(const std::vector<TRecordRow> &newRows) const {
    TRecordTimeline copy;
    // Room for both parts is taken at once, so adding at the end does not move the rows again.
    copy.rows.reserve(rows.size() + newRows.size());
    AdviseLargePages(copy.rows.data(), copy.rows.capacity() * sizeof(TRecordRow));
    copy.rows.insert(copy.rows.end(), rows.begin(), rows.end());
    // Append may skip measuring, so the copy needs the limit and the sample count it belongs to.
    copy.gapMs = gapMs;
    copy.spacingsSampled = spacingsSampled;
    copy.Append(newRows);
    return copy;
}

const std::vector<TRecordRow> &TRecordTimeline::Rows() const {
    return rows;
}

std::size_t TRecordTimeline::Size() const {
    return rows.size();
}

// For times 100, 200, 200, 300, FirstFrom(200) is 1 and FirstAfter(200) is 3.
std::size_t TRecordTimeline::FirstFrom(std::int64_t utcMs) const {
    return static_cast<std::size_t>(
        std::lower_bound(rows.begin(), rows.end(), utcMs,
                         [](const TRecordRow &row, std::int64_t ms) { return row.utcMs < ms; }) -
        rows.begin());
}

std::size_t TRecordTimeline::FirstAfter(std::int64_t utcMs) const {
    return static_cast<std::size_t>(
        std::upper_bound(rows.begin(), rows.end(), utcMs,
                         [](std::int64_t ms, const TRecordRow &row) { return ms < row.utcMs; }) -
        rows.begin());
}

bool TRecordTimeline::LastAppendAtEnd() const {
    return lastAppendAtEnd;
}

bool TRecordTimeline::Joined(std::size_t index) const {
    if (index == 0 || index >= rows.size())
        return false;
    const TRecordRow &before = rows[index - 1];
    const TRecordRow &row = rows[index];
    // A distance of exactly gapMs still joins: at a limit of 600, rows 600 ms apart are joined,
    // 601 ms apart not.
    return before.error == 0 && row.error == 0 && row.utcMs - before.utcMs <= gapMs;
}

std::int64_t TRecordTimeline::GapMs() const {
    return gapMs;
}

void TRecordTimeline::MeasureSpacing() {
    // Without the check, an empty timeline would wrap around to a huge count.
    const std::size_t spacings = rows.size() < 2 ? 0 : rows.size() - 1;
    spacingsSampled = std::min(spacings, SpacingSamples);
    if (spacingsSampled == 0) {
        gapMs = 1;
        return;
    }
    std::vector<std::int64_t> sample(spacingsSampled);
    for (std::size_t i = 0; i < spacingsSampled; ++i) {
        // Up to 4096 spacings, each is taken once. With 10,000, i = 1 gives row 3 and i = 4095 row
        // 9998, so the index stays within the rows.
        const std::size_t at = 1 + i * spacings / spacingsSampled; // spread over the whole line
        sample[i] = rows[at].utcMs - rows[at - 1].utcMs;
    }
    // An even count takes the upper of the two middle values: 200, 200, 210, 900 give 210, a limit
    // of 630.
    const auto middle = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
    std::nth_element(sample.begin(), middle, sample.end());
    // The median is 0 where most rows share their times; the limit is still 1 ms then.
    gapMs = std::max<std::int64_t>(1, GapSpacings * *middle);
}
