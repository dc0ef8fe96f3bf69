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
    // Substitutes the user set (e.g. through Qt's configuration) come first.
    if (QFont::substitutes(QString::fromLatin1(DesignedFamily)).isEmpty())
        SubstituteDesignedFace(QString::fromLatin1(DesignedFamily));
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
