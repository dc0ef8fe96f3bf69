// Where a top-level window goes so that its whole frame, not only its client area, stands in the
// middle of the screen, or inside an area of it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The frame's top-left corner (the point QWidget::move() places) for a client area of clientSize
// inside frame, centred on screen. A frame larger than the screen overhangs it equally.
QPoint CentredFramePosition(const QRect &screen, QSize clientSize, const QMargins &frame);

// The top-left corner of frame moved as little as it takes for the whole frame to lie inside
// area. A frame larger than the area keeps its top-left corner, where its title bar is, inside.
QPoint FramePositionInside(const QRect &area, const QRect &frame);
