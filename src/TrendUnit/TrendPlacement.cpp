#include "TrendPlacement.h"

#include <algorithm>

namespace {
constexpr int Gap = 8; // between the two windows' frames
} // namespace

QPoint TrendWindowPlace(const QRect &mainFrame, const QSize &size, const QRect &available) {
    const QPoint right(mainFrame.right() + 1 + Gap, mainFrame.top());
    const QPoint left(mainFrame.left() - Gap - size.width(), mainFrame.top());
    const QPoint below(mainFrame.left(), mainFrame.bottom() + 1 + Gap);
    QPoint place = below;
    if (right.x() + size.width() <= available.right() + 1)
        place = right;
    else if (left.x() >= available.left())
        place = left;
    // Clamped right and bottom first, so that a window larger than the screen keeps its
    // top-left corner, where its title bar is, on screen.
    place.setX(std::min(place.x(), available.right() + 1 - size.width()));
    place.setY(std::min(place.y(), available.bottom() + 1 - size.height()));
    place.setX(std::max(place.x(), available.left()));
    place.setY(std::max(place.y(), available.top()));
    return place;
}
