#include "Recorder.h"

#include "CsvRow.h"
#include "platform/StandardStreams.h"

#include <QFile>

namespace {
// Whether an existing file can be continued: a recording's header, then whole rows. False with
// the reason when it cannot; empty when there is nothing to continue.
bool Continuable(const QString &path, bool *holdsHeader, QString *reason) {
    *holdsHeader = false;
    QFile existing(path);
    if (!existing.exists())
        return true;
    if (!existing.open(QIODevice::ReadOnly)) {
        *reason = existing.errorString();
        return false;
    }
    if (existing.size() == 0)
        return true;
    const QByteArray header = CsvHeader();
    if (existing.read(header.size()) != header) {
        *reason = QStringLiteral("its first line is not the header of a recording");
        return false;
    }
    if (!existing.seek(existing.size() - 1) || existing.read(1) != "\n") {
        *reason = QStringLiteral("its last row is not whole");
        return false;
    }
    *holdsHeader = true;
    return true;
}
} // namespace

TRecorder::StartResult TRecorder::Start(const QString &path, std::int64_t startAtNs,
                                        QString *reason) {
    return Start(path, Opening::Replace, startAtNs, reason);
}

TRecorder::StartResult TRecorder::Start(const QString &path, Opening opening,
                                        std::int64_t startAtNs, QString *reason) {
    if (IsRecording()) {
        QString ignored;
        Finish(&ignored);
    }
    // A pipe's reader may go away while we write; that is a failed write to report, not a
    // reason for the whole program to end without a word.
    TakeClosedPipesAsWriteErrors();
    rows = 0;
    startNs = lastSyncNs = startAtNs;
    bool holdsHeader = false;
    if (opening == Opening::Continue && !Continuable(path, &holdsHeader, reason))
        return StartResult::CannotOpen;
    file.SetHeader(CsvHeader());
    const bool opened = opening == Opening::StandardOutput ? file.OpenStandardOutput(reason)
                        : opening == Opening::New ? file.Open(path, TRecordFile::Mode::New, reason)
                        : opening == Opening::Continue
                            ? file.Open(path, TRecordFile::Mode::Append, reason)
                            : file.Open(path, TRecordFile::Mode::Replace, reason);
    if (!opened)
        return StartResult::CannotOpen;
    if (holdsHeader)
        return StartResult::Started;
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
    // An emptied file holds this row alone.
    rows = file.BeganAgain() ? 1 : rows + 1;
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
