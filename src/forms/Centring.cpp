#include "Centring.h"

#include <algorithm>

QPoint CentredFramePosition(const QRect &screen, QSize clientSize, const QMargins &frame) {
    const int frameWidth = frame.left() + clientSize.width() + frame.right();
    const int frameHeight = frame.top() + clientSize.height() + frame.bottom();
    return {screen.left() + (screen.width() - frameWidth) / 2,
            screen.top() + (screen.height() - frameHeight) / 2};
}

QPoint FramePositionInside(const QRect &area, const QRect &frame) {
    // Right and bottom first, so that the top-left corner wins where the frame does not fit.
    QPoint place = frame.topLeft();
    place.setX(std::min(place.x(), area.right() + 1 - frame.width()));
    place.setY(std::min(place.y(), area.bottom() + 1 - frame.height()));
    place.setX(std::max(place.x(), area.left()));
    place.setY(std::max(place.y(), area.top()));
    return place;
}
