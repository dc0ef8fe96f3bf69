// Where the trend window opens: beside the main window, on the side where it fits, and always
// within the screen's available area, frame and all.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// mainFrame: the main window with its frame; frameSize: the trend window's size with its frame;
// available: the screen's area free of panels. Right of the main window where it fits across,
// else left of it, else below it; then moved into the available area (its top-left corner on
// screen before all). The result is the frame's top-left corner, the point QWidget::move()
// places.
QPoint TrendWindowPlace(const QRect &mainFrame, const QSize &frameSize, const QRect &available);
