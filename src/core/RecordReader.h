// Reads what the recorder writes (CsvRow.h): the header, then one row a line, each kept as a
// TRecordRow. Fast: the fixed-form time and the figures are parsed by hand, nothing is allocated
// per row. Free of widgets.
#pragma once

#include "core/RecordDay.h"
#include "core/RecordRow.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TRecordProblem {    // why a file is not a recording
    std::int64_t line = 0; // 1-based line number
    QString expected;      // what was expected there, in words for the user
    QString found;         // what is there, shortened for a message box
};

// Reads a recording's bytes as they come, in chunks of any size: the header, then the rows.
// An unfinished last line is kept until more bytes come (a file being written can be followed).
// "\r\n" line ends are taken as "\n".
class TRecordParser {
  public:
    enum class Result { Rows, NotARecording };
    // The rows of every whole line of the chunk are appended to `rows`. NotARecording stops the
    // parser for good; Problem() says where and why. On NotARecording `rows` may hold the rows of
    // the lines before the faulty one.
    Result Feed(const char *data, std::size_t size, std::vector<TRecordRow> &rows);
    // The input has ended: a file without its header (an empty one too) is not a recording.
    // An unfinished last line stays pending: the caller tells of a cut last line.
    Result Finish();
    bool HeaderSeen() const;
    std::int64_t LinesRead() const;   // whole lines so far, the header counted
    std::size_t PendingBytes() const; // an unfinished last line's bytes, kept
    const TRecordProblem &Problem() const;

    // No line of a recording is longer: a longer unfinished line is not one.
    static constexpr std::size_t LongestLine = 160;

  private:
    Result Line(const char *begin, const char *end, std::vector<TRecordRow> &rows);
    Result CheckPending(); // a pending line longer than any row is none
    Result Stop(std::int64_t line, const QString &expected, const char *begin, const char *end);

    bool headerSeen = false;
    bool stopped = false;
    std::int64_t lines = 0;
    std::string pending;
    TRecordDay day;
    TRecordProblem problem;
};

// Parses one row's text without its line end; false if it is not a row. Good rows need each
// channel's volts to agree with its count, as the writer makes them from it.
bool ParseRecordRow(const char *begin, const char *end, TRecordRow &row);
// The same, the day of the row before in `day` (kept by the caller from row to row).
bool ParseRecordRow(const char *begin, const char *end, TRecordRow &row, TRecordDay &day);

// What is wrong with a line that ParseRecordRow refused, in words for the user ("a count of 0 to
// 65535 in column 3 (ch0_counts)"), and what is there; its line left 0. Slow: for the one line.
TRecordProblem RowProblem(const char *begin, const char *end);

// UTC ms of an ISO 8601 time as the writer writes it ("2026-12-16T09:01:02.345+01:00", exactly
// 29 characters); false if it is not one.
bool ParseIsoTime(const char *begin, const char *end, std::int64_t &utcMs);
