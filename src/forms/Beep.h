// The desktop's default beep, behind a seam so that tests can count beeps.
#pragma once

using BeepSound = void (*)();

void DefaultBeep();

// Replaces what DefaultBeep does; returns the previous sound. nullptr restores the desktop's.
BeepSound SetBeepSound(BeepSound sound);
