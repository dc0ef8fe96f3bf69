// What the windows share: the designed font and background, centring on the screen, and a frame
// kept on the screen.
#pragma once

class QWidget;

// "MS Sans Serif", 11 px, regular, on a button-face background, inherited by every control.
void ApplyDesignedLook(QWidget *form);

// Places a top-level window so that it stands in the middle of its screen. Called before the
// first show: without a window manager nobody else would move it from 0,0.
void CentreOnScreen(QWidget *form);

// Called after a window's first show: once it is on the screen, moves it back inside its screen's
// work area where the frame the system drew is larger than the one known before the show (Wine's,
// or a window manager's).
void KeepInsideWorkAreaOnceExposed(QWidget *form);
