#include "platform/WindowFrame.h"

#include "forms/Centring.h"

#include <QScreen>
#include <QWidget>

QMargins FrameMarginsBeforeShow(QWidget *) {
    return {};
}

// A window manager frames the window some time after it is mapped, or never: no frame is known
// to correct the first placement by.
QPoint FrameOffCentre(QWidget *) {
    return {};
}

// Qt knows the frame once the window manager has framed the window (its frame extents), and
// the work area from the root window (_NET_WORKAREA); without a window manager there is no
// frame, and the window itself is what must lie inside.
QPoint FrameOutsideWorkArea(QWidget *form) {
    const QScreen *screen = form->screen();
    if (!screen)
        return {};
    const QRect frame = form->frameGeometry();
    return FramePositionInside(screen->availableGeometry(), frame) - frame.topLeft();
}
