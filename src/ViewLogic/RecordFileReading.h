// Reading recordings' files into rows: one file on from where it was left, and a set of files in
// threads of their own. Free of widgets; the calling thread waits.
#pragma once

#include "core/RecordReader.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

// One file as far as it has been read, and what reading on needs.
struct TRecordFileState {
    QString path;
    TRecordParser parser;    // holds an unfinished last line
    std::int64_t offset = 0; // bytes read so far
    QString readError;       // the system's reason, where the file could not be read
};

// What a reading counts as it goes, for progress; and whether to stop.
struct TReadingProgress {
    std::atomic<std::int64_t> rows{0};
    std::atomic<int> files{0}; // read to their end
    std::atomic<bool> cancel{false};
};

enum class TReadResult { Read, NotARecording, CannotRead, Cancelled };

// Reads the file's bytes from state.offset to its end now, its rows appended to `rows`.
TReadResult ReadOn(TRecordFileState &state, std::vector<TRecordRow> &rows,
                   TReadingProgress &progress);

// Reads every file from its start to its end, its parser finished. The files are taken in order
// of their first rows and read in `threads` runs at once (at least 1), each run a stretch of
// files in that order and of about equal bytes: `runs` gets one vector of rows each, the first
// with room for all rows, so that a time line is made of them without copying the first. Stops
// at the first file that is not a recording or cannot be read (its index in *failed), or when
// cancelled.
TReadResult ReadFiles(std::vector<TRecordFileState> &files, int threads, TReadingProgress &progress,
                      std::vector<std::vector<TRecordRow>> &runs, std::size_t *failed);

// How many stretches of files to read at once.
int ReadingThreads(std::size_t fileCount);
