#include "InputFirstTicks.h"

#include <QMetaObject>
#include <utility>

InputFirstTicks::InputFirstTicks(InputWaiting waiting, QObject *parent)
    : QObject(parent), inputWaiting(std::move(waiting)) {}

void InputFirstTicks::offer() {
    if (holding())
        return;
    hold = ++lastHold;
    if (hold == 0) // after wrapping round, 0 stays "none"
        hold = ++lastHold;
    turnsHeld = 0;
    waitOneTurn();
}

void InputFirstTicks::dropHeld() {
    hold = 0;
}

// A queued call runs in the next turn of the event loop, after the input handled in this one.
void InputFirstTicks::waitOneTurn() {
    ++turnsHeld;
    const unsigned holdNumber = hold;
    QMetaObject::invokeMethod(
        this, [this, holdNumber] { retry(holdNumber); }, Qt::QueuedConnection);
}

void InputFirstTicks::retry(unsigned holdNumber) {
    if (holdNumber != hold)
        return; // dropped, and perhaps a new hold since
    if (inputWaiting() && turnsHeld < MaxTurnsHeld) {
        waitOneTurn();
        return;
    }
    hold = 0;
    Q_EMIT tick();
}
