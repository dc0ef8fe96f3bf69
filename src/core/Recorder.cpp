#include "Recorder.h"

#include "CsvRow.h"

TRecorder::StartResult TRecorder::Start(const QString &path, std::int64_t startAtNs,
                                        QString *reason) {
    if (IsRecording()) {
        QString ignored;
        Finish(&ignored);
    }
    rows = 0;
    startNs = lastSyncNs = startAtNs;
    if (!file.Open(path, reason))
        return StartResult::CannotOpen;
    if (!file.WriteLine(CsvHeader(), reason)) {
        Failed();
        return StartResult::CannotWrite;
    }
    return StartResult::Started;
}

bool TRecorder::IsRecording() const {
    return file.IsOpen();
}

bool TRecorder::Take(const TReading &reading, QString *reason) {
    if (!IsRecording())
        return true;
    const QByteArray row =
        CsvRow(LocalIsoTime(reading.wallMs), reading.monotonicNs - startNs, reading);
    if (!file.WriteLine(row, reason))
        return Failed();
    ++rows;
    if (reading.monotonicNs - lastSyncNs >= SyncIntervalNs) {
        lastSyncNs = reading.monotonicNs;
        if (!file.Sync(reason))
            return Failed();
    }
    return true;
}

bool TRecorder::PollingStopped(QString *reason) {
    if (!IsRecording())
        return true;
    if (!file.Sync(reason))
        return Failed();
    return true;
}

bool TRecorder::Finish(QString *reason) {
    return file.Close(reason);
}

std::int64_t TRecorder::RowsKept() const {
    return rows;
}

// The file is closed with whatever whole rows it holds; the reason stays the first failure's.
bool TRecorder::Failed() {
    QString ignored;
    file.Close(&ignored);
    return false;
}
