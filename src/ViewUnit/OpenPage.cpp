/*
 * Stacks a button over a wrapped hint, with equal stretches above and below to keep the pair at
 * mid-height. The button is not connected here; the page's user does that.
 */
#include "OpenPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TOpenPage::TOpenPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OpenPage"));
    OpenButton = new QPushButton(QStringLiteral("Open\u2026"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    // The name without the ellipsis, for screen readers to speak.
    OpenButton->setAccessibleName(QStringLiteral("Open"));
    auto *hint = new QLabel(
        QStringLiteral("Open recordings of adcview or adcview-log, or drop their files here."),
        this);
    hint->setObjectName(QStringLiteral("OpenHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(OpenButton, 0, Qt::AlignHCenter);
    layout->addWidget(hint);
    layout->addStretch(1);
}
