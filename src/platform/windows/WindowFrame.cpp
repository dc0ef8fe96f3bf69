#include "platform/WindowFrame.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>

QMargins FrameMarginsBeforeShow(QWidget *form) {
    // The native window, created (not shown) with the style it will be shown with. Its frame as
    // the system keeps it, rather than Qt's estimate from AdjustWindowRectEx, which Wine's frame
    // does not always match (measured: 4 pixels short of the caption at 96 DPI).
    const auto window = reinterpret_cast<HWND>(form->winId());
    RECT frame{};
    RECT client{};
    POINT corner{0, 0};
    if (!window || !GetWindowRect(window, &frame) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &corner)) {
        const QWindow *handle = form->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }
    const QMargins native(corner.x - frame.left, corner.y - frame.top,
                          frame.right - (corner.x + client.right),
                          frame.bottom - (corner.y + client.bottom));
    // In the form's device-independent pixels.
    const qreal ratio = form->devicePixelRatioF();
    return QMargins(qRound(native.left() / ratio), qRound(native.top() / ratio),
                    qRound(native.right() / ratio), qRound(native.bottom() / ratio));
}

// Measured in the screen's own pixels, where the frame and the screen are exact.
QPoint FrameOffCentre(QWidget *form) {
    const auto window = reinterpret_cast<HWND>(form->winId());
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!window || !GetWindowRect(window, &frame) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return {};
    const RECT &screen = monitor.rcMonitor;
    const LONG wantedLeft =
        screen.left + (screen.right - screen.left - (frame.right - frame.left)) / 2;
    const LONG wantedTop =
        screen.top + (screen.bottom - screen.top - (frame.bottom - frame.top)) / 2;
    const qreal ratio = form->devicePixelRatioF();
    return {qRound((wantedLeft - frame.left) / ratio), qRound((wantedTop - frame.top) / ratio)};
}
