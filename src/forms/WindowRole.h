// How screen readers see a top-level window built from a plain QWidget.
#pragma once

// Qt presents such a window as a filler, which screen readers do not announce as a window; this
// makes it a window (an AT-SPI frame) with its title as its name. Installs once, before any
// accessible object of the window is made.
void PresentPlainWindowsAsWindows();
