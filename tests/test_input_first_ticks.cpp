// A tick is passed on only after the user input that is waiting when it comes.

#include "InputFirstTicks.h"

#include <QtTest>
#include <vector>

namespace {
// Input that stays waiting for the first `waitingFor` questions, then is handled.
struct ScriptedInput {
    int waitingFor = 0;
    int asked = 0;
    bool operator()() { return asked++ < waitingFor; }
};

// One turn of the event loop: what was posted before it, not what it posts itself.
void OneTurn() {
    QCoreApplication::sendPostedEvents();
}

// The turns it takes until the first tick, or -1 when none comes within `turns`.
int TurnsUntilTick(const int &ticked, int turns) {
    for (int turn = 0; turn <= turns; ++turn) {
        if (ticked > 0)
            return turn;
        OneTurn();
    }
    return -1;
}
} // namespace

class InputFirstTicksTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void tickWaitsForInput_data();
    void tickWaitsForInput();
    void lateTicksDuringAHoldAreOne();
    void droppedHoldNeverTicks();
};

void InputFirstTicksTest::tickWaitsForInput_data() {
    QTest::addColumn<int>("waitingFor");
    QTest::addColumn<int>("expectedTurns");
    // Every tick waits one turn, for input the event loop has not even seen yet.
    QTest::addRow("no input: the next turn") << 0 << 1;
    QTest::addRow("input handled in the next turn") << 1 << 2;
    QTest::addRow("input handled over three turns") << 3 << 4;
    QTest::addRow("input to the last turn held")
        << InputFirstTicks::MaxTurnsHeld - 1 << InputFirstTicks::MaxTurnsHeld;
    QTest::addRow("endless input: held no longer than the limit")
        << 1000 << InputFirstTicks::MaxTurnsHeld;
}

// Each hold counts its own turns: the same input gives the same wait, hold after hold, also
// after a hold that reached the limit.
void InputFirstTicksTest::tickWaitsForInput() {
    QFETCH(int, waitingFor);
    QFETCH(int, expectedTurns);
    ScriptedInput input;
    int ticked = 0;
    InputFirstTicks ticks([&input] { return input(); });
    connect(&ticks, &InputFirstTicks::tick, this, [&ticked] { ++ticked; });

    for (int hold = 1; hold <= 3; ++hold) {
        input = ScriptedInput{waitingFor};
        ticked = 0;
        ticks.offer();
        QVERIFY(ticks.holding());
        QCOMPARE(ticked, 0);
        const int turns = TurnsUntilTick(ticked, 2 * InputFirstTicks::MaxTurnsHeld);
        QVERIFY2(turns == expectedTurns,
                 qPrintable(QStringLiteral("hold %1 ticked after %2 turns, not %3")
                                .arg(hold)
                                .arg(turns)
                                .arg(expectedTurns)));
        QVERIFY(!ticks.holding());
        for (int turn = 0; turn < 3; ++turn)
            OneTurn();
        QCOMPARE(ticked, 1);
    }
}

// The timer fires again while its tick is held: that is the same tick, late, not a second one,
// and the hold still ends when the limit counted from the first offer is reached.
void InputFirstTicksTest::lateTicksDuringAHoldAreOne() {
    ScriptedInput input{1000};
    int ticked = 0;
    InputFirstTicks ticks([&input] { return input(); });
    connect(&ticks, &InputFirstTicks::tick, this, [&ticked] { ++ticked; });

    ticks.offer();
    for (int turn = 1; turn < InputFirstTicks::MaxTurnsHeld; ++turn)
        OneTurn();
    ticks.offer();
    QCOMPARE(ticked, 0);
    OneTurn();
    QCOMPARE(ticked, 1);
    for (int turn = 0; turn < 2 * InputFirstTicks::MaxTurnsHeld; ++turn)
        OneTurn();
    QCOMPARE(ticked, 1);

    input = ScriptedInput{0}; // no input waiting any more: the next tick passes in one turn
    ticks.offer();
    QCOMPARE(ticked, 1);
    OneTurn();
    QCOMPARE(ticked, 2);
}

// Stop during a hold: the held tick never comes, not even when polling starts again and the next
// tick is held in its turn.
void InputFirstTicksTest::droppedHoldNeverTicks() {
    ScriptedInput input{2};
    int ticked = 0;
    InputFirstTicks ticks([&input] { return input(); });
    connect(&ticks, &InputFirstTicks::tick, this, [&ticked] { ++ticked; });

    ticks.offer();
    ticks.dropHeld();
    QVERIFY(!ticks.holding());
    for (int turn = 0; turn < 2 * InputFirstTicks::MaxTurnsHeld; ++turn)
        OneTurn();
    QCOMPARE(ticked, 0);

    input = ScriptedInput{0};
    ticks.offer(); // held
    ticks.dropHeld();
    ticks.offer(); // polling again: held anew, and passed on in its turn
    QCOMPARE(ticked, 0);
    OneTurn();
    QCOMPARE(ticked, 1);
    for (int turn = 0; turn < 2 * InputFirstTicks::MaxTurnsHeld; ++turn)
        OneTurn();
    QCOMPARE(ticked, 1); // the first hold's turn does not tick
}

QTEST_GUILESS_MAIN(InputFirstTicksTest)
#include "test_input_first_ticks.moc"
