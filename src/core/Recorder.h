// A recording's rows: the header when it starts (and again when another program empties the
// file), one row per reading, the data put on the disk at least every few seconds and whenever
// polling stops. Free of widgets; TRecording shows it.
#pragma once

#include "RecordFile.h"
#include "core/Reading.h"

#include <QString>
#include <cstdint>

class TRecorder {
  public:
    // At most this long between a row and its being on the disk while polling runs.
    static constexpr std::int64_t SyncIntervalNs = 5'000'000'000;

    enum class StartResult { Started, CannotOpen, CannotWrite };
    // Creates the file and writes the header; startNs (steady clock) is elapsed time's zero.
    // Unless Started, the reason is set and nothing is recording.
    StartResult Start(const QString &path, std::int64_t startNs, QString *reason);
    // Replace: as Start above. New: a file that exists is not opened. Continue: an existing
    // recording goes on after its last row (it must begin with the header and end with a whole
    // row), anything else is created. StandardOutput: the rows go there, the path unused.
    enum class Opening { Replace, New, Continue, StandardOutput };
    StartResult Start(const QString &path, Opening opening, std::int64_t startNs, QString *reason);
    bool IsRecording() const;

    // The reading's row; every few seconds also onto the disk. False with the reason when the
    // row or the sync failed: the recording has then ended, the whole rows before it kept.
    bool Take(const TReading &reading, QString *reason);
    // Polling stopped: what is written goes onto the disk. False as Take.
    bool PollingStopped(QString *reason);
    // Ends the recording: synced and closed. False with the reason when the sync failed (the
    // file is closed all the same).
    bool Finish(QString *reason);

    // Rows in the file, the header not counted; since it began again when another program
    // emptied it.
    std::int64_t RowsKept() const;

  private:
    bool Failed();

    TRecordFile file;
    std::int64_t startNs = 0;
    std::int64_t lastSyncNs = 0;
    std::int64_t rows = 0;
};
