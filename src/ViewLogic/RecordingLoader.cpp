/*
 * Reads a set of files on a pool thread into one timeline and pyramid, then polls the same files
 * by timer for added rows. The loader and the worker's closure share ownership of each load's
 * state, so a new load can replace the old one while its worker still runs. Workers report by a
 * queued call into the loader's thread, where LoadDone and FollowDone compare the state they are
 * handed with the current one and drop what has been replaced. Cancelling only raises a flag; the
 * worker ends by itself.
 */
#include "RecordingLoader.h"

#include "RecordFileReading.h"

#include <QFileInfo>

// A load under way: the worker fills in the results, the loader reads them once it is told.
struct TLoaderJob {
    std::vector<TRecordFileState> files;
    TReadingProgress progress;
    bool cancelled = false; // by Cancel(); the loader's thread alone
    TReadResult result = TReadResult::Cancelled;
    std::size_t failed = 0;
    std::shared_ptr<const TRecordTimeline> timeline;
    std::shared_ptr<const TMinMaxPyramid> pyramid;
    QString cutLineNote;
};

// What was loaded, followed: while a look for new rows runs, its worker alone touches it.
struct TLoadedSet {
    std::vector<TRecordFileState> files;
    TReadingProgress progress;
    std::shared_ptr<const TRecordTimeline> timeline;
    std::shared_ptr<const TMinMaxPyramid> pyramid;
};

namespace {
QString CutLineNote(const std::vector<TRecordFileState> &files) {
    QStringList cut;
    for (const TRecordFileState &file : files) {
        if (file.parser.PendingBytes() > 0)
            cut << QFileInfo(file.path).fileName();
    }
    if (cut.isEmpty())
        return {};
    return cut.size() == 1 ? QStringLiteral("The last line of %1 is cut short and was skipped.")
                                 .arg(cut.front())
                           : QStringLiteral("The last lines of %1 are cut short and were skipped.")
                                 .arg(cut.join(QStringLiteral(", ")));
}

void LoadFiles(TLoaderJob &job) {
    std::vector<std::vector<TRecordRow>> runs;
    job.result =
        ReadFiles(job.files, ReadingThreads(job.files.size()), job.progress, runs, &job.failed);
    if (job.result != TReadResult::Read)
        return;
    auto timeline = std::make_shared<TRecordTimeline>();
    timeline->Assign(std::move(runs));
    // A cancel may come while the rows are being put in order, after ReadFiles has already
    // answered Read, so it is looked for once more before the pyramid is built.
    if (job.progress.cancel) {
        job.result = TReadResult::Cancelled;
        return;
    }
    // Built before the next line moves the timeline away.
    job.pyramid = std::make_shared<const TMinMaxPyramid>(timeline->Rows());
    job.timeline = std::move(timeline);
    job.cutLineNote = CutLineNote(job.files);
}

// New rows of the followed files into a new timeline and pyramid; false if there were none.
bool ReadNewRows(TLoadedSet &set) {
    std::vector<TRecordRow> rows;
    for (TRecordFileState &file : set.files) {
        // With 1000 bytes taken so far, a size of 1200 means 200 to read on from there, and a size
        // of 900 means beginning again at 0. A file that is gone has size 0 and so goes the same
        // way as an emptied one.
        const qint64 size = QFileInfo(file.path).size();
        if (size == file.offset)
            continue;
        if (size < file.offset) { // emptied (and begun again): its rows so far are kept
            file.parser = TRecordParser();
            file.offset = 0;
        }
        // A file that stopped being a recording, or cannot be read now, gives no rows.
        ReadOn(file, rows, set.progress);
    }
    if (rows.empty())
        return false;
    auto timeline = std::make_shared<const TRecordTimeline>(set.timeline->WithAppended(rows));
    // Rows added behind the old ones leave the old indices as they were, so a copy of the pyramid
    // can be extended. Rows that landed among the old ones shift the indices after them, and the
    // pyramid is built anew.
    if (timeline->LastAppendAtEnd()) {
        auto pyramid = std::make_shared<TMinMaxPyramid>(*set.pyramid);
        pyramid->Extend(timeline->Rows());
        set.pyramid = std::move(pyramid);
    } else {
        set.pyramid = std::make_shared<const TMinMaxPyramid>(timeline->Rows());
    }
    set.timeline = std::move(timeline);
    return true;
}
} // namespace

TRecordingLoader::TRecordingLoader(QObject *parent) : QObject(parent) {
    progressTimer.setInterval(ProgressIntervalMs);
    followTimer.setInterval(FollowIntervalMs);
    connect(&progressTimer, &QTimer::timeout, this, &TRecordingLoader::ReportProgress);
    connect(&followTimer, &QTimer::timeout, this, &TRecordingLoader::LookForNewRows);
}

TRecordingLoader::~TRecordingLoader() {
    if (job)
        job->progress.cancel = true;
    if (loaded)
        loaded->progress.cancel = true;
    // The workers' closures use `this`, so none may outlive the loader. Calls they have already
    // queued are dropped with it, as it is their context object.
    pool.waitForDone();
}

void TRecordingLoader::Load(const QStringList &paths) {
    if (job)
        job->progress.cancel = true; // its end is not told
    if (loaded)
        loaded->progress.cancel = true;
    // A look still running keeps its own pointer to the old set; FollowDone sees the difference
    // and tells nothing.
    loaded.reset();
    followTimer.stop();
    auto newJob = std::make_shared<TLoaderJob>();
    newJob->files.resize(static_cast<std::size_t>(paths.size()));
    for (std::size_t i = 0; i < newJob->files.size(); ++i)
        newJob->files[i].path = paths[static_cast<qsizetype>(i)];
    job = newJob;
    progressTimer.start();
    pool.start([this, newJob] {
        LoadFiles(*newJob);
        QMetaObject::invokeMethod(
            this, [this, newJob] { LoadDone(newJob); }, Qt::QueuedConnection);
    });
}

void TRecordingLoader::Cancel() {
    if (!job)
        return;
    // The job stays in place until its worker returns, so IsLoading() is true until then. LoadDone
    // looks at this flag before the result: a load that finished reading just before still ends as
    // Cancelled.
    job->cancelled = true;
    job->progress.cancel = true;
}

void TRecordingLoader::SetFollowing(bool follow) {
    // Kept even with nothing loaded: LoadDone reads it to start the timer.
    following = follow;
    if (following && loaded)
        followTimer.start();
    else
        followTimer.stop();
}

bool TRecordingLoader::IsLoading() const {
    return job != nullptr;
}

void TRecordingLoader::SetProgressInterval(int ms) {
    progressTimer.setInterval(ms);
}

void TRecordingLoader::ReportProgress() {
    if (!job)
        return;
    Q_EMIT Progress(job->progress.rows.load(), job->progress.files.load(),
                    static_cast<int>(job->files.size()));
}

void TRecordingLoader::LoadDone(const std::shared_ptr<TLoaderJob> &done) {
    if (done != job)
        return; // replaced by a later load
    progressTimer.stop();
    // Let go before any signal, so a slot may call Load() at once. `done` is the closure's own
    // pointer and outlives this.
    job.reset();
    if (done->cancelled) {
        Q_EMIT Cancelled();
        return;
    }
    switch (done->result) {
    case TReadResult::Read: {
        // The full totals once more, as a short load may end before the timer's first tick.
        Q_EMIT Progress(done->progress.rows.load(), done->progress.files.load(),
                        static_cast<int>(done->files.size()));
        loaded = std::make_shared<TLoadedSet>();
        loaded->files = std::move(done->files);
        loaded->timeline = done->timeline;
        loaded->pyramid = done->pyramid;
        if (following)
            followTimer.start();
        Q_EMIT Loaded(done->timeline, done->pyramid, done->cutLineNote);
        return;
    }
    case TReadResult::NotARecording: {
        const TRecordFileState &file = done->files[done->failed];
        Q_EMIT Failed(file.path, file.parser.Problem());
        return;
    }
    case TReadResult::CannotRead: {
        const TRecordFileState &file = done->files[done->failed];
        Q_EMIT Failed(file.path, {0, QStringLiteral("a file that can be read"), file.readError});
        return;
    }
    case TReadResult::Cancelled:
        Q_EMIT Cancelled();
        return;
    }
}

void TRecordingLoader::LookForNewRows() {
    if (!loaded || followBusy)
        return;
    // One look at a time, as the worker changes the set without a lock. Ticks that come meanwhile
    // are passed over.
    followBusy = true;
    const std::shared_ptr<TLoadedSet> set = loaded;
    pool.start([this, set] {
        const bool grew = ReadNewRows(*set);
        QMetaObject::invokeMethod(
            this, [this, set, grew] { FollowDone(set, grew); }, Qt::QueuedConnection);
    });
}

void TRecordingLoader::FollowDone(const std::shared_ptr<TLoadedSet> &set, bool grew) {
    // Cleared before the comparison: after a look at a replaced set, the new set could otherwise
    // never be looked at.
    followBusy = false;
    if (set != loaded || !grew)
        return;
    Q_EMIT Grew(set->timeline, set->pyramid);
}
