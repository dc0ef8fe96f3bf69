/*
 * Holds one process-wide sound pointer that SetBeepSound swaps and DefaultBeep calls, null meaning
 * the desktop's beep.
 */
#include "Beep.h"

#include <QApplication>

namespace {
BeepSound CurrentSound = nullptr;
}

void DefaultBeep() {
    if (CurrentSound)
        CurrentSound();
    else
        QApplication::beep();
}

BeepSound SetBeepSound(BeepSound sound) {
    const BeepSound previous = CurrentSound;
    CurrentSound = sound;
    return previous;
}
