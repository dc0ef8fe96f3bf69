#include "platform/WindowFrame.h"

QMargins FrameMarginsBeforeShow(QWidget *) {
    return {};
}

// A window manager frames the window some time after it is mapped, or never: no frame is known
// to correct the first placement by (nor the placement beside the main window).
QPoint FrameOffCentre(QWidget *) {
    return {};
}

QPoint FrameOutsideWorkArea(QWidget *) {
    return {};
}
