// Where a top-level window goes so that its whole frame, not only its client area, stands in the
// middle of the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The frame's top-left corner (the point QWidget::move() places) for a client area of clientSize
// inside frame, centred on screen. A frame larger than the screen overhangs it equally.
QPoint CentredFramePosition(const QRect &screen, QSize clientSize, const QMargins &frame);
