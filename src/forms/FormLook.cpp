#include "FormLook.h"

#include "Centring.h"
#include "platform/Platform.h"
#include "platform/WindowFrame.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace {
const char DesignedFamily[] = "MS Sans Serif";
constexpr int DesignedPixelSize = 11;
} // namespace

void ApplyDesignedLook(QWidget *form) {
    const QString face = FormFace(QString::fromLatin1(DesignedFamily));
    // Substitutes the user set (e.g. through Qt's configuration) come first.
    if (QFont::substitutes(face).isEmpty())
        SubstituteDesignedFace(face);
    QFont font{face};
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
    // move() places the frame's corner: the frame's size, not the client area's, is centred.
    form->move(
        CentredFramePosition(screen->geometry(), form->size(), FrameMarginsBeforeShow(form)));
}
