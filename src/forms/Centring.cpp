#include "Centring.h"

QPoint CentredFramePosition(const QRect &screen, QSize clientSize, const QMargins &frame) {
    const int frameWidth = frame.left() + clientSize.width() + frame.right();
    const int frameHeight = frame.top() + clientSize.height() + frame.bottom();
    return {screen.left() + (screen.width() - frameWidth) / 2,
            screen.top() + (screen.height() - frameHeight) / 2};
}
