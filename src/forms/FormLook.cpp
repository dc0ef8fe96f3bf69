#include "FormLook.h"

#include "platform/Platform.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
const char DesignedFamily[] = "MS Sans Serif";
constexpr int DesignedPixelSize = 11;
} // namespace

void ApplyDesignedLook(QWidget *form) {
    const QString substitute = DesignedFaceSubstitute();
    if (!substitute.isEmpty() && QFont::substitute(QString::fromLatin1(DesignedFamily)) ==
                                     QString::fromLatin1(DesignedFamily))
        QFont::insertSubstitution(QString::fromLatin1(DesignedFamily), substitute);
    QFont font{QString::fromLatin1(DesignedFamily)};
    font.setPixelSize(DesignedPixelSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    form->setFont(font);
    form->setBackgroundRole(QPalette::Button);
    form->setAutoFillBackground(true);
}

void CentreOnScreen(QWidget *form) {
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect placed{QPoint(0, 0), form->size()};
    placed.moveCenter(screen->geometry().center());
    form->move(placed.topLeft());
}
