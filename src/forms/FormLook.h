// What both windows share: the designed font and background, and centring on the screen.
#pragma once

class QWidget;

// "MS Sans Serif", 11 px, regular, on a button-face background, inherited by every control.
void ApplyDesignedLook(QWidget *form);

// Places a top-level window so that it stands in the middle of its screen. Called before the
// first show: without a window manager nobody else would move it from 0,0.
void CentreOnScreen(QWidget *form);
