// The trend window: the plot, and under it one line of statistics per channel for what the plot
// shows. A top-level window owned by the main window; Escape closes it.
#pragma once

#include "TrendHistory.h"
#include "TrendStatisticsLabel.h"

#include <QWidget>
#include <array>

class QTimer;
class TTrendPlot;

class TTrendWindow : public QWidget {
    Q_OBJECT

  public:
    TTrendWindow(const TTrendHistory &history, QWidget *mainWindow);

    // Brings the plot and the statistics up to now (after a reading, or while none come).
    void Refresh();

    TTrendPlot *Plot = nullptr;
    std::array<TTrendStatisticsLabel *, ChannelCount> StatisticsLabels{};

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    const TTrendHistory &History;
    QChar LinesFittedTo; // the separator the labels' widest lines were made with
    // While no reading comes (polling stopped), the minute still moves on and the separator may
    // change: a slow refresh keeps the window true then.
    QTimer *IdleRefresh = nullptr;
};
