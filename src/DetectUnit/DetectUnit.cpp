/*
 * Fills the device dialog from a survey of the slots and lets the user leave it with one
 * compatible slot chosen. Each survey rewrites the program-wide DeviceCompatible flags together
 * with the list, one row per slot in slot order, so a row number is also the slot number that Go
 * checks and stores in SelectedDevice. The constructor runs the first survey itself, so the list
 * is filled before the dialog is shown.
 */
#include "DetectUnit.h"

#include "OneLineRows.h"
#include "core/SlotSurvey.h"
#include "forms/Beep.h"
#include "forms/FormLook.h"
#include "ui_DetectUnit.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

std::array<bool, DeviceSlotCount> DeviceCompatible{};

namespace {
const char SelectText[] = "Select the device you want to work with and click Go.";
const char NoneFoundText[] =
    "No compatible devices found; your device may not be installed, or may not be installed "
    "properly. Click Redetect to check again.";

// The list's current row can outlive its selection (Ctrl+click): only a selected row counts.
int SelectedRow(const QListWidget *list) {
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}
} // namespace

TDetectForm::TDetectForm(QWidget *owner) : QDialog(owner) {
    Ui::DetectForm layout;
    layout.setupUi(this);
    Panel1 = layout.Panel1;
    DeviceList = layout.DeviceList;
    GoButton = layout.GoButton;
    DetectButton = layout.DetectButton;
    StatusMemo = layout.StatusMemo;

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ApplyDesignedLook(this);
    UseOneLineRows(DeviceList);
    resize(376, 169);
    CentreOnScreen(this);
    GoButton->setFocus();

    // Connected before FormCreate, whose click on DetectButton would otherwise reach no handler
    // and leave the list empty.
    connect(GoButton, &QPushButton::clicked, this, [this] { GoButtonClick(GoButton); });
    connect(DetectButton, &QPushButton::clicked, this, [this] { DetectButtonClick(DetectButton); });
    FormCreate(this);
}

void TDetectForm::FormCreate(QObject *) {
    // click() runs DetectButtonClick before it returns, so row 0 exists when it is selected.
    DetectButton->click();
    DeviceList->setCurrentRow(0);
}

void TDetectForm::DetectButtonClick(QObject *) {
    DeviceList->clear();
    bool anyCompatible = false;
    const TSlotSurvey survey = SurveySlots();
    for (int slot = 0; slot < DeviceSlotCount; ++slot) {
        const SlotFinding &finding = survey[static_cast<std::size_t>(slot)];
        DeviceCompatible[slot] = SlotIsCompatible(finding);
        anyCompatible = anyCompatible || DeviceCompatible[slot];
        DeviceList->addItem(SlotRowText(slot, finding));
    }
    StatusMemo->setPlainText(QString::fromLatin1(anyCompatible ? SelectText : NoneFoundText));
}

void TDetectForm::GoButtonClick(QObject *) {
    const int row = SelectedRow(DeviceList);
    // The row tests come first because -1, for no selection, must not index DeviceCompatible.
    if (row < 0 || row >= DeviceSlotCount || !DeviceCompatible[row]) {
        DefaultBeep();
        return;
    }
    SelectedDevice = row;
    accept();
}

// Neither button is a default or cancel button: Enter clicks only a focused button and Escape
// does nothing. Keys the list or the memo take for themselves never arrive here.
void TDetectForm::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Passed on to QDialog, Escape would close the dialog.
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The keypad's Enter carries KeypadModifier, which must not count as a held key.
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (modifiers == Qt::NoModifier && focused && focused->isEnabled())
            focused->click();
        // Accepted even when nothing was clicked, so that QDialog does not look for a default
        // button to press.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
