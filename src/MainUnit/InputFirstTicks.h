// Passes a timer's ticks on, each one after the user input that is waiting when it comes.
//
// Where the event loop would otherwise run a tick that fell due during a long tick before a key
// or click that arrived meanwhile, the press of Stop would let one more tick run. Qt does so on
// both systems: on Windows the timer's event is posted from another thread and sent before the
// window system's input; on X11 an overdue timer can be dispatched in the same turn as, and
// before, the X events read meanwhile. Holding each tick back for one turn of the event loop, and
// for as many more as waiting input needs, keeps the order the user made, while the timer itself
// keeps its cadence.
#pragma once

#include <QObject>
#include <functional>

class InputFirstTicks : public QObject {
    Q_OBJECT

  public:
    // inputWaiting: whether user input has arrived that the event loop has not handled yet.
    using InputWaiting = std::function<bool()>;
    explicit InputFirstTicks(InputWaiting inputWaiting, QObject *parent = nullptr);

    // A tick of the timer: held, and passed on at the first later turn of the event loop that
    // finds no input waiting (or after MaxTurnsHeld turns, so that a stream of input cannot stop
    // the ticks). A tick that comes while one is held is the
    // same tick, late: it is not passed on twice.
    void offer();
    // Polling has stopped: a held tick is dropped.
    void dropHeld();
    bool holding() const { return hold != 0; }

    static constexpr int MaxTurnsHeld = 8;

  Q_SIGNALS:
    void tick();

  private:
    void waitOneTurn();
    void retry(unsigned holdNumber);

    InputWaiting inputWaiting;
    unsigned hold = 0; // the held tick's number; 0 when none is held
    unsigned lastHold = 0;
    int turnsHeld = 0;
};
