// Loading recordings off the event loop, then following them as they grow. Qt Core only.
#pragma once

#include "MinMaxPyramid.h"
#include "RecordTimeline.h"
#include "core/RecordReader.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <memory>

struct TLoaderJob;
struct TLoadedSet;

// Reads files in threads of its own (in parallel where it pays), then follows them. The signals
// come in the loader's thread; the timeline and pyramid they pass are never changed after.
class TRecordingLoader : public QObject {
    Q_OBJECT
  public:
    explicit TRecordingLoader(QObject *parent = nullptr);
    ~TRecordingLoader() override; // stops its threads and waits for them

    void Load(const QStringList &paths); // starts; any earlier load is cancelled
    void Cancel();                       // Cancelled follows soon, nothing kept
    void SetFollowing(bool following);   // after a load: watch the files for new rows
    bool IsLoading() const;

    // How often Progress comes while loading, and how often followed files are looked at; new
    // rows are in the time line within FollowIntervalMs and the time one read and copy takes.
    static constexpr int ProgressIntervalMs = 250;
    static constexpr int FollowIntervalMs = 400;
    void SetProgressInterval(int ms); // for tests: more progress than a person needs

  Q_SIGNALS:
    void Progress(qint64 rowsRead, int filesRead, int fileCount); // a few times a second
    // Success: the timeline and its pyramid, built off the event loop, ownership passed.
    // cutLineNote says which files end in a cut line (skipped), empty where none does.
    void Loaded(std::shared_ptr<const TRecordTimeline> timeline,
                std::shared_ptr<const TMinMaxPyramid> pyramid, QString cutLineNote);
    // A file that is not a recording (nothing loaded), or cannot be read (then the problem's
    // line is 0 and what it found the system's reason).
    void Failed(QString path, TRecordProblem problem);
    void Cancelled();
    // Following: new rows arrived; the new timeline and pyramid (copies made off the event loop;
    // what the window holds is never changed).
    void Grew(std::shared_ptr<const TRecordTimeline> timeline,
              std::shared_ptr<const TMinMaxPyramid> pyramid);

  private:
    void ReportProgress();
    void LoadDone(const std::shared_ptr<TLoaderJob> &job);
    void LookForNewRows();
    void FollowDone(const std::shared_ptr<TLoadedSet> &set, bool grew);

    QThreadPool pool; // its own: its destruction waits for the work in it
    QTimer progressTimer;
    QTimer followTimer;
    std::shared_ptr<TLoaderJob> job;    // the load under way, if any
    std::shared_ptr<TLoadedSet> loaded; // what was loaded last, to follow
    bool following = false;
    bool followBusy = false;
};
