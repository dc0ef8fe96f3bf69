// What the offscreen tests share: a clean program state, a driver for modal windows, a beep count.
#pragma once

#include "KorvexDouble.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;

// Resets the test double and every piece of module state the program keeps between windows.
void ResetProgramState();

// Arms a one-shot action for the next modal window (a dialog's or message box's exec()). If none
// appears within guardMs the guard gives up; if the action leaves the window open, the guard
// rejects it after guardMs so a failing test fails instead of hanging. A modal window that comes
// while no driver waits for one ends the test at once, printing the window's title and text.
class ModalDriver {
  public:
    explicit ModalDriver(std::function<void(QWidget *)> action, int guardMs = 5000);
    ~ModalDriver();
    bool ran() const;
    bool guardFired() const;

  private:
    struct State;
    State *state;
};

// Counts DefaultBeep() calls while it lives.
class BeepCounter {
  public:
    BeepCounter();
    ~BeepCounter();
    int count() const;
};

// The pixels in which what `widget` shows on the screen differs from a fresh drawing of it (for
// a widget that draws only strips of itself); with any, both pictures are saved as
// NAME-shown.png and NAME-fresh.png in the working folder.
int PixelsUnlikeAFreshDrawing(QWidget *widget, const QString &name);

// A menu's items as Qt's accessibility layer gives them to a screen reader (AT-SPI, UI Automation):
// each item's name, "-" for a separator, "*" after the item that has the focus, "invalid" for an
// item that cannot be read.
QStringList AccessibleMenuItems(QMenu *menu);

// The popup menu that `open` brought up, as it showed: read while open, then closed. Read from
// the event loop too, for a menu that runs a loop of its own until closed (and is gone after).
struct OpenedMenu {
    bool shown = false;
    QPointer<QMenu> menu; // null for a menu made for one opening and gone
    QPoint position;
    QStringList items; // AccessibleMenuItems
};
OpenedMenu ReadMenuOpenedBy(const std::function<void()> &open);

// Scripts the automatic index's query.
void ScriptAutoDevice(std::uint32_t result, std::uint32_t productId);
// Scripts a present device at a slot and adds it to the mask.
void ScriptSlot(int slot, std::uint32_t productId, const std::string &name);
