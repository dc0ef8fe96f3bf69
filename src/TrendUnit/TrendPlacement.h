// Where the trend window opens: beside the main window, on the side where it fits, and always
// within the screen's available area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// mainFrame: the main window with its frame; size: the trend window's; available: the screen's
// area free of panels. Right of the main window where it fits across, else left of it, else
// below it; then moved into the available area (its top-left corner on screen before all).
QPoint TrendWindowPlace(const QRect &mainFrame, const QSize &size, const QRect &available);
