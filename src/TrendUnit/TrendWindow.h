// The trend window: the plot, and under it one line of statistics per channel for what the plot
// shows. A top-level window owned by the main window; Escape closes it. Its tools (scale, span,
// pause, save) are in the plot's context menu and a tool row shown on request.
#pragma once

#include "TrendHistory.h"
#include "TrendSpan.h"
#include "TrendStatistics.h"
#include "TrendTools.h"
#include "plot/StatisticsLabel.h"
#include "plot/VoltScale.h"

#include <QWidget>
#include <array>

class QTimer;
class QToolBar;
class TTrendPlot;

class TTrendWindow : public QWidget {
    Q_OBJECT

  public:
    TTrendWindow(const TTrendHistory &history, QWidget *mainWindow);

    // Brings the plot and the statistics up to now (after a reading, or while none come); not
    // while paused.
    void Refresh();

    void SetScale(TVoltScale scale);
    void SetSpan(TTrendSpan span);
    // Paused, the plot and its statistics hold still while readings go on into the history;
    // resumed, they show now.
    void SetPaused(bool paused);
    bool IsPaused() const { return Paused; }
    // Asks for a file and saves the plot there; a failure is shown in a message box.
    void SavePicture();
    bool SavePictureTo(const QString &path);

    TTrendPlot *Plot = nullptr;
    std::array<TStatisticsLabel *, ChannelCount> StatisticsLabels{};
    TTrendActions Actions;
    QToolBar *ToolRow = nullptr;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void ShowWhatIsShown(); // the statistics (and the fitted axis) of what the plot shows
    void ShowStatistics(const TTrendStatistics &statistics);
    void FitToSignal(const TTrendStatistics &statistics);
    void DescribePlot(); // to a screen reader: the cursor's readout, else the statistics

    const TTrendHistory &History;
    TVoltScale Scale = TVoltScale::FullRange;
    bool Paused = false;
    QString StatisticsDescription;
    QChar LinesFittedTo;     // the separator the labels' widest lines were made with
    int LinesFittedSpan = 0; // and the span
    // While no reading comes (polling stopped), the minute still moves on and the separator may
    // change: a slow refresh keeps the window true then.
    QTimer *IdleRefresh = nullptr;
};
