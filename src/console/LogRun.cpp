/*
 * Carries out a logging run from opening the output to the closing message, and returns the exit
 * status. TRun::Run waits for a deadline or a request; a deadline leads to Tick, which scans,
 * changes file when the rotated name changes, writes the row and tells the observer. The one
 * recorder is finished before it is started on another file. Deadlines and the duration follow the
 * steady clock, file names the wall clock. Each way out of Run passes through Finish, which keeps
 * an earlier failure's status.
 */
#include "LogRun.h"

#include "ExitStatus.h"
#include "FileNamePattern.h"
#include "TickSchedule.h"
#include "TimeSpans.h"
#include "core/Acquisition.h"
#include "core/CsvRow.h"
#include "core/Recorder.h"
#include "platform/StopRequests.h"

#include <QDateTime>
#include <QFileInfo>
#include <chrono>

namespace {
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Keeps references to the options and the report, so both must outlive it; RunLog holds it on the
// stack for a single run.
class TRun {
  public:
    TRun(const TLogOptions &runOptions, TDeviceIndex runDevice, TLogReport &runReport,
         TLogObserver *runObserver)
        : options(runOptions), device(runDevice), report(runReport), observer(runObserver) {}

    int Run(const QString &deviceText);

  private:
    QString NameAt(std::int64_t wallMs) const;
    int Open(const QString &name, TRecorder::Opening opening);
    int Reopen(TRecorder::Opening opening);
    int WriteFailed(const QString &reason);
    int Tick();
    int Finish(int status);
    void NoteErrors(const TReading &reading);

    const TLogOptions &options;
    TDeviceIndex device;
    TLogReport &report;
    TLogObserver *observer; // none: nobody but the output hears of the ticks
    TRecorder recorder;
    QString fileName; // the output's name now ("-" for standard output)
    std::int64_t startNs = 0;
    bool logging = false; // the first file is open
    std::int64_t rows = 0;
    std::int64_t failedScans = 0;
    std::int64_t failingSince = 0; // failed scans in a row now
    TReading last;
};

QString TRun::NameAt(std::int64_t wallMs) const {
    if (options.rotation == TRotation::None)
        return options.output;
    return ExpandFileName(options.output, LocalIsoTime(wallMs));
}

int TRun::Open(const QString &name, TRecorder::Opening opening) {
    // Set before anything can fail, so that WriteFailed names the file being opened.
    fileName = name;
    // Only the run's first opening can be New, and it refuses an existing file. Rotation and
    // reopening pass Continue and add to one.
    if (opening == TRecorder::Opening::New && QFileInfo::exists(name)) {
        report.Line(
            QStringLiteral("%1 exists; give --append to continue it, or another name").arg(name));
        return ExitCannotCreate;
    }
    QString reason;
    switch (recorder.Start(name, opening, startNs, &reason)) {
    case TRecorder::StartResult::Started:
        return ExitDone;
    case TRecorder::StartResult::CannotOpen: {
        // One arg() call fills the three places together, so a "%3" inside the file name is not
        // replaced by the reason.
        QString line =
            QStringLiteral("%1 %2: %3")
                .arg(opening == TRecorder::Opening::Continue ? QStringLiteral("cannot continue")
                                                             : QStringLiteral("cannot create"),
                     name, reason);
        // Opened again during the run (SIGHUP, the next file of a rotation): the rows so far
        // are in the files before.
        if (logging)
            line += QStringLiteral("; the %1 rows before are kept").arg(rows);
        report.Line(line);
        return ExitCannotCreate;
    }
    case TRecorder::StartResult::CannotWrite:
        return WriteFailed(reason);
    }
    return ExitCannotCreate;
}

int TRun::WriteFailed(const QString &reason) {
    // Rows that went into a pipe are the reader's; a file keeps them.
    report.Line(options.ToStandardOutput()
                    ? QStringLiteral("cannot write standard output: %1; %2 rows written before")
                          .arg(reason)
                          .arg(rows)
                    : QStringLiteral("cannot write %1: %2; the %3 rows before are kept")
                          .arg(fileName, reason)
                          .arg(rows));
    return ExitWriteFailed;
}

// The file as it was named when it is finished, so that logrotate's moved file is closed and
// a new one of the name created; an existing one is continued.
int TRun::Reopen(TRecorder::Opening opening) {
    QString reason;
    if (!recorder.Finish(&reason))
        return WriteFailed(reason);
    // The name is worked out afresh: under daily rotation, a reopening just after midnight goes
    // straight to the new day's file.
    return Open(NameAt(QDateTime::currentMSecsSinceEpoch()), opening);
}

void TRun::NoteErrors(const TReading &reading) {
    if (reading.error != 0) {
        ++failedScans;
        // Only the first failure in a row gets a line: three failures and then a good scan give
        // one "scan failed" and "readings resumed after 3 failed scans". With stopOnError, Tick
        // reports the failure itself, with the row count.
        if (failingSince++ == 0 && !options.stopOnError)
            report.Line(QStringLiteral("scan failed: error %1 from ADC_GetScan; logging goes on")
                            .arg(reading.error));
        return;
    }
    if (failingSince > 0)
        report.Line(QStringLiteral("readings resumed after %1 failed scans").arg(failingSince));
    failingSince = 0;
}

int TRun::Tick() {
    TReading reading;
    // Both clocks are read before the scan, so the row bears the time at which it began; only the
    // error and the counts are taken from TakeScan's reading.
    reading.wallMs = QDateTime::currentMSecsSinceEpoch();
    reading.monotonicNs = SteadyNowNs();
    const TReading scan = TakeScan(device);
    reading.error = scan.error;
    reading.counts = scan.counts;

    if (options.rotation != TRotation::None) {
        // The name follows the row's own time, not the time now: a scan begun at 23:59:59.900 goes
        // to the old day's file even if it ends after midnight.
        const QString name = NameAt(reading.wallMs);
        if (name != fileName) {
            QString reason;
            if (!recorder.Finish(&reason))
                return WriteFailed(reason);
            // The next name may already exist, for example after the wall clock was set back, so
            // the file is continued.
            if (const int status = Open(name, TRecorder::Opening::Continue); status != ExitDone)
                return status;
        }
    }
    QString reason;
    const bool written = recorder.Take(reading, &reason);
    // Told before the failure returns, so the observer also hears of a row that could not be
    // written.
    if (observer)
        observer->ScanLogged(reading, written);
    if (!written)
        return WriteFailed(reason);
    // A failed scan is written as a row too, so it counts towards --count.
    ++rows;
    last = reading;
    NoteErrors(reading);
    if (reading.error != 0 && options.stopOnError) {
        report.Line(QStringLiteral("scan failed: error %1 from ADC_GetScan; stopping "
                                   "(--stop-on-error) after %2 rows")
                        .arg(reading.error)
                        .arg(rows));
        return ExitUnavailable;
    }
    return ExitDone;
}

int TRun::Finish(int status) {
    QString reason;
    // An earlier failure has been reported and keeps its status; only a run that was good until
    // now can turn into a write failure here.
    if (!recorder.Finish(&reason) && status == ExitDone)
        status = WriteFailed(reason);
    return status;
}

int TRun::Run(const QString &deviceText) {
    const std::int64_t intervalNs = options.intervalMs * 1'000'000;
    startNs = SteadyNowNs();
    // INT64_MAX means no end: the deadlines do not get that far, so lastWait stays false.
    const std::int64_t endNs =
        options.durationMs ? startNs + *options.durationMs * 1'000'000 : INT64_MAX;
    const TRecorder::Opening first = options.ToStandardOutput() ? TRecorder::Opening::StandardOutput
                                     : options.append           ? TRecorder::Opening::Continue
                                                                : TRecorder::Opening::New;
    if (const int status = Open(NameAt(QDateTime::currentMSecsSinceEpoch()), first);
        status != ExitDone)
        return Finish(status);
    logging = true;
    report.Line(
        QStringLiteral("logging %1 every %2 to %3")
            .arg(deviceText, SpanText(options.intervalMs),
                 options.ToStandardOutput() ? QStringLiteral("standard output") : fileName));

    TTickSchedule schedule(startNs, intervalNs);
    QString ending;
    for (;;) {
        // A scan due at or after the end is not taken; the wait runs to the end instead. With the
        // end at 1000 ms, a deadline of 1000 ms is dropped.
        const bool lastWait = schedule.Deadline() >= endNs;
        const TRequest request = WaitForRequest(lastWait ? endNs : schedule.Deadline());
        // Requests are looked at between ticks, so a row in progress is completed first.
        if (request == TRequest::Stop) {
            ending = QStringLiteral("stopped by %1").arg(QLatin1String(StopRequestName()));
            break;
        }
        // Neither way through here advances the schedule, so the loop goes back to waiting for the
        // same deadline.
        if (request == TRequest::Reopen) {
            if (options.ToStandardOutput())
                continue;
            if (const int status = Reopen(TRecorder::Opening::Continue); status != ExitDone)
                return Finish(status);
            report.Line(QStringLiteral("reopened %1").arg(fileName));
            continue;
        }
        if (lastWait) {
            ending = QStringLiteral("done: the duration has passed");
            break;
        }
        if (const int status = Tick(); status != ExitDone)
            return Finish(status);
        const std::int64_t nowNs = SteadyNowNs();
        TProgress progress{rows, failedScans, last, (nowNs - startNs) / 1'000'000, std::nullopt};
        // The scan may have run past the end, which would make the difference negative.
        if (options.durationMs)
            progress.leftMs = std::max<std::int64_t>(0, (endNs - nowNs) / 1'000'000);
        report.Progress(progress, nowNs);
        if (options.count && rows >= *options.count) {
            ending = QStringLiteral("done: the count is reached");
            break;
        }
        schedule.Advance(nowNs);
    }
    // Closing can still fail; WriteFailed's line then takes the place of the summary.
    const int status = Finish(ExitDone);
    if (status == ExitDone)
        report.Line(QStringLiteral("%1; %2 rows written, %3 failed scans")
                        .arg(ending)
                        .arg(rows)
                        .arg(failedScans));
    return status;
}
} // namespace

int RunLog(const TLogOptions &options, TDeviceIndex device, const QString &deviceText,
           TLogReport &report, TLogObserver *observer) {
    TRun run(options, device, report, observer);
    const int status = run.Run(deviceText);
    // Comes after the output is finished, when the status can no longer change.
    StopRequestsAnswered(status);
    return status;
}
