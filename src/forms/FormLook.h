// What the windows share: the designed font and background, centring on the screen, and a frame
// kept on the screen.
#pragma once

class QWidget;

// "MS Sans Serif", 11 px, regular, on a button-face background, inherited by every control.
void ApplyDesignedLook(QWidget *form);

// Places a top-level window so that it stands in the middle of its screen. Called before the
// first show: without a window manager nobody else would move it from 0,0.
void CentreOnScreen(QWidget *form);

// Once a window placed before its first show is shown, moves it back inside its screen's work
// area where the frame the system drew is larger than the one known before (Windows under Wine).
void KeepInsideWorkAreaAtFirstShow(QWidget *form);
