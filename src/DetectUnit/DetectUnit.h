// The device selection dialog: surveys the eight slots and lets the user accept a compatible one.
#pragma once

#include "core/DeviceTypes.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Flag i: the latest survey found a compatible product at slot i. One set for the program.
extern std::array<bool, DeviceSlotCount> DeviceCompatible;

class TDetectForm : public QDialog {
    Q_OBJECT

  public:
    explicit TDetectForm(QWidget *owner);

    QWidget *Panel1 = nullptr;
    QListWidget *DeviceList = nullptr;
    QPushButton *GoButton = nullptr;
    QPushButton *DetectButton = nullptr;
    QPlainTextEdit *StatusMemo = nullptr;
    std::int32_t SelectedDevice = 0;

    void FormCreate(QObject *Sender);
    void DetectButtonClick(QObject *Sender);
    void GoButtonClick(QObject *Sender);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};
