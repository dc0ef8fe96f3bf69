/*
 * Copies the rows of a time span out of several recordings without rewriting their text. Each
 * input is mapped into memory and parsed line by line, keeping just the position of each line in
 * the span; the positions are then merged by time and the bytes they point at copied out. The
 * mappings must therefore last until the copying is done. The output is not opened before all
 * inputs have been read.
 */
#include "RecordExport.h"

#include "RecordProblemText.h"
#include "TimeMerge.h"
#include "core/CsvRow.h"
#include "core/RecordReader.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {
// A row line of a file that lies in the span: where its bytes are.
struct TLineAt {
    // The position is relative to the mapping of the file at index `file`, so the entry means
    // nothing without that mapping.
    std::int64_t utcMs = 0;
    std::int64_t offset = 0;
    std::int32_t length = 0; // without its line end
    std::int32_t file = 0;
};

struct TFileLines {
    std::vector<TLineAt> lines;
    std::int64_t earliestMs = 0; // of all its rows, as the timeline orders the files
};

// The file's row lines in [fromMs, untilMs); false with the reason if it is not a recording.
bool FindLines(const uchar *bytes, std::int64_t size, std::int32_t fileIndex, const QString &path,
               std::int64_t fromMs, std::int64_t untilMs, TFileLines &found, QString *reason) {
    TRecordParser parser;
    std::vector<TRecordRow> row;
    // A file without rows keeps this largest value, which ranks it behind the others in the merge.
    found.earliestMs = std::numeric_limits<std::int64_t>::max();
    const char *const begin = reinterpret_cast<const char *>(bytes);
    const char *const end = begin + size;
    for (const char *p = begin; p < end;) {
        const auto *lineEnd =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lineEnd)
            break; // a cut last line
        row.clear();
        // One line is fed at a time, its line end included, so that a row that comes out can be
        // matched with the bytes it came from.
        if (parser.Feed(p, static_cast<std::size_t>(lineEnd + 1 - p), row) !=
            TRecordParser::Result::Rows) {
            *reason = RecordProblemText(path, parser.Problem());
            return false;
        }
        if (!row.empty()) {
            const std::int64_t ms = row.front().utcMs;
            // Taken before the span is checked: files rank by their earliest row, even one that is
            // not exported.
            found.earliestMs = std::min(found.earliestMs, ms);
            if (ms >= fromMs && ms < untilMs) {
                // For a line ending in "7\r\n" the length stops after the 7; the writer adds a
                // plain "\n".
                const char *text = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
                found.lines.push_back(
                    {ms, p - begin, static_cast<std::int32_t>(text - p), fileIndex});
            }
        }
        p = lineEnd + 1;
    }
    if (parser.Finish() != TRecordParser::Result::Rows) {
        *reason = RecordProblemText(path, parser.Problem());
        return false;
    }
    return true;
}
} // namespace

bool ExportRows(const QStringList &paths, std::int64_t fromMs, std::int64_t untilMs,
                const QString &outPath, QString *reason) {
    // A mapping ends when its QFile is destroyed, so the files are kept until the function
    // returns.
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<const uchar *> contents;
    std::vector<std::vector<TLineAt>> runs;
    std::vector<std::int64_t> earliest;
    for (const QString &path : paths) {
        files.push_back(std::make_unique<QFile>(path));
        QFile &file = *files.back();
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        const std::int64_t size = file.size();
        // An empty file cannot be mapped; it goes on as null with size 0, and the parser's
        // Finish() decides about it.
        const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
        if (size > 0 && !bytes) {
            *reason = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        TFileLines found;
        // The size of `contents` before the push below is this file's index there.
        if (!FindLines(bytes, size, static_cast<std::int32_t>(contents.size()), path, fromMs,
                       untilMs, found, reason))
            return false;
        contents.push_back(bytes);
        runs.push_back(std::move(found.lines));
        earliest.push_back(found.earliestMs);
    }
    const std::vector<TLineAt> lines =
        MergeInTime(std::move(runs), earliest, [](const TLineAt &line) { return line.utcMs; });

    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("%1: %2").arg(outPath, out.errorString());
        return false;
    }
    QByteArray text = CsvHeader();
    constexpr qsizetype WriteAtOnce = 1 << 20;
    for (const TLineAt &line : lines) {
        text.append(reinterpret_cast<const char *>(contents[static_cast<std::size_t>(line.file)]) +
                        line.offset,
                    line.length);
        text.append('\n');
        if (text.size() >= WriteAtOnce) {
            // QSaveFile remembers a failed write, so commit() fails below and the error is
            // reported there.
            if (out.write(text) != text.size())
                break;
            text.clear();
        }
    }
    // Writes what is left under the limit; commit() then puts the finished file in place of
    // outPath.
    if (out.write(text) != text.size() || !out.commit()) {
        *reason = QStringLiteral("%1: %2").arg(outPath, out.errorString());
        out.cancelWriting();
        return false;
    }
    return true;
}
