/*
 * Chooses a side of the main window by width alone, then has FramePositionInside adjust the
 * result.
 */
#include "TrendPlacement.h"

#include "forms/Centring.h"

namespace {
constexpr int Gap = 8; // between the two windows' frames
} // namespace

QPoint TrendWindowPlace(const QRect &mainFrame, const QSize &frameSize, const QRect &available) {
    // QRect::right() is the last pixel inside: a frame 800 wide at x 0 gives 799 + 1 + 8 = 808.
    const QPoint right(mainFrame.right() + 1 + Gap, mainFrame.top());
    const QPoint left(mainFrame.left() - Gap - frameSize.width(), mainFrame.top());
    const QPoint below(mainFrame.left(), mainFrame.bottom() + 1 + Gap);
    QPoint place = below;
    if (right.x() + frameSize.width() <= available.right() + 1)
        place = right;
    else if (left.x() >= available.left())
        place = left;
    return FramePositionInside(available, QRect(place, frameSize));
}
