#include "platform/WindowFrame.h"

QMargins FrameMarginsBeforeShow(QWidget *) {
    return {};
}
