#include "RecordFileReading.h"

#include "platform/LargePages.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>

namespace {
constexpr qint64 ChunkBytes = 256 * 1024; // stays in the caches while it is parsed
constexpr qint64 PeekBytes = 4096;        // the header and the first rows
// The shortest line a row can be ("2026-12-16T09:01:02.345+01:00,0.000,,,,,7\n"): room for
// the rows of a file's bytes, which costs address space but no memory until the rows come.
constexpr qint64 ShortestRowBytes = 42;

// The file's first row's time, to put the files in order before they are read; the latest time
// there is for a file without one (it is found out when it is read).
std::int64_t FirstRowMs(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::numeric_limits<std::int64_t>::max();
    const QByteArray start = file.read(PeekBytes);
    TRecordParser parser;
    std::vector<TRecordRow> rows;
    parser.Feed(start.constData(), static_cast<std::size_t>(start.size()), rows);
    return rows.empty() ? std::numeric_limits<std::int64_t>::max() : rows.front().utcMs;
}

qint64 FileSize(const QString &path) {
    return QFile(path).size();
}

TReadResult ReadWhole(TRecordFileState &state, std::vector<TRecordRow> &rows,
                      TReadingProgress &progress) {
    const TReadResult result = ReadOn(state, rows, progress);
    if (result != TReadResult::Read)
        return result;
    if (state.parser.Finish() != TRecordParser::Result::Rows)
        return TReadResult::NotARecording;
    progress.files.fetch_add(1, std::memory_order_relaxed);
    return TReadResult::Read;
}
} // namespace

TReadResult ReadOn(TRecordFileState &state, std::vector<TRecordRow> &rows,
                   TReadingProgress &progress) {
    QFile file(state.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        state.readError = file.errorString();
        return TReadResult::CannotRead;
    }
    if (state.offset > 0 && !file.seek(state.offset)) {
        state.readError = file.errorString();
        return TReadResult::CannotRead;
    }
    const std::unique_ptr<char[]> buffer(new char[ChunkBytes]);
    for (;;) {
        if (progress.cancel.load(std::memory_order_relaxed))
            return TReadResult::Cancelled;
        const qint64 got = file.read(buffer.get(), ChunkBytes);
        if (got < 0) {
            state.readError = file.errorString();
            return TReadResult::CannotRead;
        }
        if (got == 0)
            return TReadResult::Read;
        state.offset += got;
        const std::size_t before = rows.size();
        if (state.parser.Feed(buffer.get(), static_cast<std::size_t>(got), rows) !=
            TRecordParser::Result::Rows)
            return TReadResult::NotARecording;
        progress.rows.fetch_add(static_cast<std::int64_t>(rows.size() - before),
                                std::memory_order_relaxed);
    }
}

TReadResult ReadFiles(std::vector<TRecordFileState> &files, int threads, TReadingProgress &progress,
                      std::vector<std::vector<TRecordRow>> &runs, std::size_t *failed) {
    std::vector<std::int64_t> firstMs, sizes;
    for (const TRecordFileState &file : files) {
        firstMs.push_back(FirstRowMs(file.path));
        sizes.push_back(FileSize(file.path));
    }
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return firstMs[a] < firstMs[b]; });
    const std::int64_t totalBytes = std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0});

    // Stretches of files of about equal bytes, in order (the last ones empty where the bytes are
    // in fewer files).
    const std::size_t runCount =
        std::max<std::size_t>(1, std::min(files.size(), static_cast<std::size_t>(threads)));
    std::vector<std::size_t> runStart(runCount + 1, files.size());
    runStart[0] = 0;
    std::int64_t bytesBefore = 0;
    std::size_t run = 1;
    for (std::size_t at = 0; at < order.size() && run < runCount; ++at) {
        if (bytesBefore * static_cast<std::int64_t>(runCount) >=
                totalBytes * static_cast<std::int64_t>(run) &&
            at > runStart[run - 1])
            runStart[run++] = at;
        bytesBefore += sizes[order[at]];
    }

    runs.assign(runCount, {});
    const auto reserve = [&](std::size_t index, std::int64_t bytes) {
        std::vector<TRecordRow> &rows = runs[index];
        rows.reserve(static_cast<std::size_t>(bytes / ShortestRowBytes + 1));
        AdviseLargePages(rows.data(), rows.capacity() * sizeof(TRecordRow));
    };
    reserve(0, totalBytes);
    std::vector<TReadResult> results(files.size(), TReadResult::Read);
    const auto readRun = [&](std::size_t index) {
        if (index > 0) {
            std::int64_t bytes = 0;
            for (std::size_t at = runStart[index]; at < runStart[index + 1]; ++at)
                bytes += sizes[order[at]];
            reserve(index, bytes);
        }
        for (std::size_t at = runStart[index]; at < runStart[index + 1]; ++at) {
            const std::size_t file = order[at];
            results[file] = ReadWhole(files[file], runs[index], progress);
            if (results[file] != TReadResult::Read) {
                progress.cancel = true; // the others stop: nothing is opened from the set
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t index = 1; index < runCount; ++index)
        helpers.emplace_back(readRun, index);
    readRun(0);
    for (std::thread &helper : helpers)
        helper.join();
    // A file that failed is told, not the cancellation it caused in the others.
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (results[index] == TReadResult::NotARecording ||
            results[index] == TReadResult::CannotRead) {
            *failed = index;
            return results[index];
        }
    }
    for (const TReadResult result : results) {
        if (result != TReadResult::Read)
            return result;
    }
    return TReadResult::Read;
}

int ReadingThreads(std::size_t fileCount) {
    // A stretch of files a core, up to a few: on an idle two-core machine two stretches load a
    // week in three quarters of the time of one; on a busy one they cost about the same as one
    // (scripts/bench --viewer measures both, see docs/performance.md). More stretches would
    // add to the peak of memory, as each is copied after the first, for less and less.
    constexpr std::size_t MostThreads = 4;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::max<std::size_t>(1, std::min({fileCount, cores, MostThreads})));
}
