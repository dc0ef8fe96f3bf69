#include "AfterFirstExpose.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class FirstExposeFilter : public QObject {
  public:
    FirstExposeFilter(QWidget *shown, std::function<void()> queued)
        : QObject(shown), window(shown), work(std::move(queued)) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *handle = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && handle && handle->isExposed()) {
            handle->removeEventFilter(this);
            // Queued: the expose is drawn and flushed before the loop turns again.
            QTimer::singleShot(0, window, std::move(work));
            deleteLater();
        }
        return false;
    }

  private:
    QWidget *window; // the parent: the filter goes with it
    std::function<void()> work;
};

} // namespace

void RunAfterFirstExpose(QWidget *window, std::function<void()> work) {
    QWindow *handle = window->windowHandle();
    if (!handle || handle->isExposed()) { // nothing (more) to wait for
        QTimer::singleShot(0, window, std::move(work));
        return;
    }
    handle->installEventFilter(new FirstExposeFilter(window, std::move(work)));
}
