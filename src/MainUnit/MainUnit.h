// The main window: settles the device at creation, then shows one row per channel and polls
// the device between Go and Stop.
#pragma once

#include "core/DeviceTypes.h"

#include <QWidget>
#include <vector>

class InputFirstTicks;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TScrollBox;

// The device this program works with: a slot 0 to 7, or AutoDeviceIndex.
extern TDeviceIndex DeviceIndex;
// Entry n is channel n's label / bar. They refer to controls the main window owns.
extern std::vector<QLabel *> VoltLabels;
extern std::vector<QProgressBar *> CountBars;

class TMainForm : public QWidget {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget *parent = nullptr);

    TScrollBox *ScrollBox1 = nullptr;
    QFrame *ControlPanel = nullptr;
    QFrame *VoltPanel = nullptr;
    QFrame *CountPanel = nullptr;
    QFrame *SpacerBevel = nullptr;
    QTimer *ADPollTime = nullptr;
    // Passes ADPollTime's ticks on after any input that arrived during the tick before.
    InputFirstTicks *PollTicks = nullptr;
    QPushButton *GoButton = nullptr;
    QPushButton *StopButton = nullptr;

    void FormCreate(QObject *Sender);
    void ADPollTimeTimer(QObject *Sender);
    void GoButtonClick(QObject *Sender);
    void StopButtonClick(QObject *Sender);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};
