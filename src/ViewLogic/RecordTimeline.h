// Rows of one or more recordings as one line in time. Free of widgets.
#pragma once

#include "core/RecordRow.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of one or more recordings as one line in time, ordered by utcMs (stable: rows with equal
// times keep their order; files are taken in order of their earliest rows). A gap is a span
// without rows long enough that no line is drawn across it: between rows more than GapMs()
// apart. Error rows are rows; they break lines too.
//
// The gap rule: GapMs() is three times the median spacing of neighbouring rows (sampled over
// the whole line), at least 1 ms. At 200 ms a row that is two ticks late is still joined, three
// missing ticks or more (a stopped logger, a span between files) leave a gap. The median is not
// moved by the gaps themselves, however long, nor by a few late ticks.
class TRecordTimeline {
  public:
    void Assign(std::vector<std::vector<TRecordRow>> files); // each file's rows, files in any order
    void Append(const std::vector<TRecordRow> &rows);        // new rows of a followed file
    // A copy with `rows` appended as Append does: what was handed out before stays as it was.
    TRecordTimeline WithAppended(const std::vector<TRecordRow> &rows) const;
    const std::vector<TRecordRow> &Rows() const;
    std::size_t Size() const;
    std::size_t FirstFrom(std::int64_t utcMs) const;  // first row at or after; Size() if none
    std::size_t FirstAfter(std::int64_t utcMs) const; // first row after; Size() if none
    // Whether the rows appended by the last Append came after all rows before (then a pyramid
    // can be extended; else it must be built anew).
    bool LastAppendAtEnd() const;
    // Whether a line may join row index-1 to row index: both good, and no gap between them.
    bool Joined(std::size_t index) const;
    std::int64_t GapMs() const; // from the rows' usual spacing (a few times its median)

    static constexpr std::int64_t GapSpacings = 3; // GapMs() in median spacings

  private:
    // Runs of rows in any order, and overlapping, as one in order of time.
    static std::vector<TRecordRow> Merged(std::vector<std::vector<TRecordRow>> files);
    void MeasureSpacing();

    std::vector<TRecordRow> rows;
    bool lastAppendAtEnd = true;
    std::int64_t gapMs = 1;
    std::size_t spacingsSampled = 0;
};
