#include "platform/WindowFrame.h"

#include "forms/Centring.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <cmath>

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

namespace {
// A shown form's frame and its screen, in the screen's own pixels, where both are exact.
struct TShownFrame {
    QRect frame;
    QRect screen;
    QRect workArea;
};

QRect FromRect(const RECT &rect) {
    return {QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)};
}

bool MeasureShownFrame(QWidget *form, TShownFrame &shown) {
    const auto window = reinterpret_cast<HWND>(form->winId());
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!window || !GetWindowRect(window, &frame) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    shown = {FromRect(frame), FromRect(monitor.rcMonitor), FromRect(monitor.rcWork)};
    return true;
}

// A distance in the screen's pixels in device-independent ones, rounded away from zero: never
// short of what it takes to come inside.
int Outward(int native, qreal ratio) {
    const qreal scaled = native / ratio;
    return static_cast<int>(scaled < 0 ? std::floor(scaled) : std::ceil(scaled));
}
} // namespace

QPoint FrameOffCentre(QWidget *form) {
    TShownFrame shown;
    if (!MeasureShownFrame(form, shown))
        return {};
    const QPoint off =
        CentredFramePosition(shown.screen, shown.frame.size(), {}) - shown.frame.topLeft();
    const qreal ratio = form->devicePixelRatioF();
    return {qRound(off.x() / ratio), qRound(off.y() / ratio)};
}

// Against the work area, which Qt's available geometry is.
QPoint FrameOutsideWorkArea(QWidget *form) {
    TShownFrame shown;
    if (!MeasureShownFrame(form, shown))
        return {};
    const QPoint move = FramePositionInside(shown.workArea, shown.frame) - shown.frame.topLeft();
    const qreal ratio = form->devicePixelRatioF();
    return {Outward(move.x(), ratio), Outward(move.y(), ratio)};
}
