// The recording viewer's window. Empty, it offers Open and takes dropped files; given files, it
// loads them off the event loop with a progress line and Cancel; loaded, it shows the plot over
// the whole recording, the statistics lines of the rows shown under it, and a status line.
#pragma once

#include "ViewActions.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QStackedWidget;
class TLoadProgressRow;
class TMinMaxPyramid;
class TOpenPage;
class TRecordTimeline;
class TRecordingLoader;
class TStatisticsLabel;
class TViewPlot;
struct TRecordProblem;

class TViewWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TViewWindow(QWidget *parent = nullptr);
    ~TViewWindow() override;

    // Starts loading these files; what is shown stays until they are loaded.
    void OpenFiles(const QStringList &paths);
    void OpenWithDialog();
    bool IsLoading() const { return Loading; }
    bool IsLoaded() const { return static_cast<bool>(Timeline); }

    void SavePicture();
    bool SavePictureTo(const QString &path);
    void ExportShownSpan();
    bool ExportShownSpanTo(const QString &path);

    TOpenPage *OpenPage = nullptr;
    TViewPlot *Plot = nullptr;
    std::array<TStatisticsLabel *, 2> StatisticsLabels{};
    TLoadProgressRow *Progress = nullptr;
    QLabel *StatusLine = nullptr;
    TViewActions Actions;
    TRecordingLoader *Loader = nullptr;

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    void Loaded(std::shared_ptr<const TRecordTimeline> timeline,
                std::shared_ptr<const TMinMaxPyramid> pyramid, const QString &cutLineNote);
    void Grew(std::shared_ptr<const TRecordTimeline> timeline,
              std::shared_ptr<const TMinMaxPyramid> pyramid);
    void Failed(const QString &path, const TRecordProblem &problem);
    void Cancelled();
    void LoadEnded();
    // Of the rows the plot shows, in the lines under it. A screen reader reads them there, and the
    // span or the cursor's readout as the plot's description.
    void ShowStatistics();
    void ShowStatus();

    QStackedWidget *Pages = nullptr;
    QWidget *PlotPage = nullptr;
    bool Loading = false;
    QStringList LoadingPaths;
    QStringList Paths; // of what is shown
    QString CutLineNote;
    std::shared_ptr<const TRecordTimeline> Timeline;
    std::shared_ptr<const TMinMaxPyramid> Pyramid;
    QChar LinesFittedTo;
};
