// What the offscreen tests share: a clean program state, a driver for modal windows, a beep count.
#pragma once

#include "KorvexDouble.h"

#include <QString>
#include <functional>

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

// Scripts the automatic index's query.
void ScriptAutoDevice(std::uint32_t result, std::uint32_t productId);
// Scripts a present device at a slot and adds it to the mask.
void ScriptSlot(int slot, std::uint32_t productId, const std::string &name);
