/*
 * Ties the scrolled height to one control and the scroll steps to the viewport. An event filter on
 * the extent control sets the content's minimum height whenever that control moves or resizes. The
 * steps are set again after each base-class handler that may have reset them, so the base call has
 * to come first.
 */
#include "TScrollBox.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

TScrollBox::TScrollBox(QWidget *parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // QScrollArea asks for 70 px by default; this box may be made as short as the window allows.
    setMinimumSize(1, 1);
    verticalScrollBar()->setTracking(true);
}

void TScrollBox::setExtentControl(QWidget *control) {
    // The former control is let go first, so that its later moves no longer change the extent.
    if (extentControl)
        extentControl->removeEventFilter(this);
    extentControl = control;
    if (extentControl)
        extentControl->installEventFilter(this);
    updateExtent();
}

bool TScrollBox::eventFilter(QObject *watched, QEvent *event) {
    // The base class resets the page step when the scrolled widget resizes.
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == extentControl &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateExtent();
    if (watched == widget() && event->type() == QEvent::Resize)
        applySteps();
    return handled;
}

bool TScrollBox::event(QEvent *event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange)
        applySteps();
    return handled;
}

void TScrollBox::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    applySteps();
}

void TScrollBox::applySteps() {
    // A viewport 117 high gives a page of 105 and a step of 10; the lower limit of 1 keeps a tiny
    // viewport scrollable.
    const int page = std::max(1, viewport()->height() * 9 / 10);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(std::max(1, page / 10));
}

void TScrollBox::updateExtent() {
    // QRect's bottom() is top + height - 1, so the 1 is added back: a control at 0 with height 36
    // gives 36.
    if (QWidget *content = widget())
        content->setMinimumHeight(extentControl ? extentControl->geometry().bottom() + 1 : 0);
}
