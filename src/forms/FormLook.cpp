#include "FormLook.h"

#include "AfterFirstExpose.h"
#include "Centring.h"
#include "platform/Platform.h"
#include "platform/WindowFrame.h"

#include <QEvent>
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

namespace {
void MoveToCentre(QWidget *form) {
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the frame's corner: the frame's size, not the client area's, is centred.
    form->move(
        CentredFramePosition(screen->geometry(), form->size(), FrameMarginsBeforeShow(form)));
}

// Once shown, the frame is what the system draws, which may differ from the one known before the
// show (Wine's by a few pixels): where measure finds it off its place, moved by as much.
void MendFrame(QWidget *form, QPoint (*measure)(QWidget *)) {
    if (!form->isVisible())
        return;
    const QPoint off = measure(form);
    if (!off.isNull())
        form->move(form->pos() + off);
}

// Looks at the frame once the form is first shown, in the next turn of the event loop.
class CentreAtFirstShow : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            auto *form = static_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(
                form, [form] { MendFrame(form, FrameOffCentre); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }
};
} // namespace

void CentreOnScreen(QWidget *form) {
    MoveToCentre(form);
    form->installEventFilter(new CentreAtFirstShow(form));
}

void KeepInsideWorkAreaOnceExposed(QWidget *form) {
    RunAfterFirstExpose(form, [form] { MendFrame(form, FrameOutsideWorkArea); });
}
