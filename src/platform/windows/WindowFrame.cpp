#include "platform/WindowFrame.h"

#include <QWidget>
#include <QWindow>

QMargins FrameMarginsBeforeShow(QWidget *form) {
    form->winId(); // the native window, not yet shown
    const QWindow *window = form->windowHandle();
    return window ? window->frameMargins() : QMargins();
}
