/*
 * Gives tests a known starting state, a scripted device double and ways to act on or measure
 * windows while the test itself sits in a blocking call. The program's globals and the double are
 * written directly, so a test resets first and scripts its devices afterwards. Modal windows are
 * handled from two sides that share WaitingDrivers: an armed driver raises it and polls for its
 * window, while an application-wide event filter ends the test if a modal window shows when the
 * count is zero. Menus are read by a similar 10 ms poll, which also runs inside a nested event
 * loop.
 */
#include "TestSupport.h"

#include "DetectUnit/DetectUnit.h"
#include "MainUnit/MainUnit.h"
#include "forms/Beep.h"
#include "forms/Termination.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// Drivers armed whose modal window has not come yet: a modal window that shows while there are
// none was not expected by the test.
int WaitingDrivers = 0;

// What an unexpected modal window says: its title and every text a person would read on it.
QString Describe(const QWidget *window) {
    // The search takes in nested children. Labels without text, such as one that holds only a
    // picture, are left out.
    QStringList shown{QStringLiteral("title \"%1\"").arg(window->windowTitle())};
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            shown << QStringLiteral("text \"%1\"").arg(label->text());
    for (const QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
        shown << QStringLiteral("text \"%1\"").arg(edit->toPlainText());
    return shown.join(QStringLiteral(", "));
}

// A modal window no driver waits for would block the test in its exec() until ctest's time
// limit; end the test at once instead, with what the window showed.
class UnexpectedModalCatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal() && WaitingDrivers == 0)
                qFatal("a modal window came up that the test did not expect: %s",
                       qPrintable(Describe(widget)));
        }
        // False passes the event on to its receiver; the filter only watches.
        return false;
    }
};

void CatchUnexpectedModals() {
    QCoreApplication::instance()->installEventFilter(
        new UnexpectedModalCatcher(QCoreApplication::instance()));
}
} // namespace

// Runs when the application object is constructed, so a test that links this code has the filter
// without calling anything. The application owns the filter and deletes it.
Q_COREAPP_STARTUP_FUNCTION(CatchUnexpectedModals)

void ResetProgramState() {
    Korvex().reset();
    ClearTerminateRequest();
    DeviceCompatible.fill(false);
    DeviceIndex = AutoDeviceIndex;
    VoltLabels.clear();
    CountBars.clear();
    // Otherwise closing a test's last window could quit the event loop that the test still needs.
    QApplication::setQuitOnLastWindowClosed(false);
}

struct ModalDriver::State {
    std::function<void(QWidget *)> action;
    QTimer poll;
    QElapsedTimer clock;
    int guardMs = 0;
    bool ran = false;
    bool guardFired = false;
    bool waiting = true; // counted in WaitingDrivers

    // Called when the window comes, when the guard gives up and from the destructor, but lowers
    // the count only once. A second decrement would take it below zero, and the filter's test for
    // zero would then miss unexpected windows.
    void stopWaiting() {
        if (waiting)
            --WaitingDrivers;
        waiting = false;
    }
};

ModalDriver::ModalDriver(std::function<void(QWidget *)> action, int guardMs) : state(new State) {
    state->action = std::move(action);
    state->guardMs = guardMs;
    state->clock.start();
    ++WaitingDrivers;
    state->poll.setInterval(10);
    // The timer fires inside the modal window's own exec(), which is what lets the action run
    // while the test is blocked there. The lambda keeps a plain pointer to the state; the timer is
    // part of that state, so deleting it ends the ticks too.
    QObject::connect(&state->poll, &QTimer::timeout, [s = state] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && !s->ran) {
            // Later ticks see this and skip the action, so a window left open falls through to the
            // guard. Restarting the clock gives the action a full guardMs of its own: with 5000, a
            // window found at 4000 ms is closed only after about 9000.
            s->ran = true;
            s->stopWaiting();
            s->clock.restart();
            s->action(modal);
            return;
        }
        if (s->clock.elapsed() > s->guardMs) {
            s->poll.stop();
            s->stopWaiting();
            // With no modal window at this point guardFired stays false, so it tells of a window
            // that had to be closed, not of one that never came.
            if (modal) {
                s->guardFired = true;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        }
    });
    state->poll.start();
}

ModalDriver::~ModalDriver() {
    state->stopWaiting();
    delete state;
}

bool ModalDriver::ran() const {
    return state->ran;
}

bool ModalDriver::guardFired() const {
    return state->guardFired;
}

namespace {
// Kept outside the class because the beep hook is a plain function with no object to count in.
// Counters therefore share it, and constructing another starts the count again from zero.
int Beeps = 0;
void CountBeep() {
    ++Beeps;
}
} // namespace

BeepCounter::BeepCounter() {
    Beeps = 0;
    SetBeepSound(&CountBeep);
}

BeepCounter::~BeepCounter() {
    SetBeepSound(nullptr);
}

int BeepCounter::count() const {
    return Beeps;
}

void ScriptAutoDevice(std::uint32_t result, std::uint32_t productId) {
    DeviceAnswer answer;
    answer.result = result;
    answer.productId = productId;
    Korvex().devices[AutoDeviceIndex] = answer;
}

void ScriptSlot(int slot, std::uint32_t productId, const std::string &name) {
    DeviceAnswer answer;
    answer.productId = productId;
    answer.name = name;
    Korvex().devices[static_cast<std::uint32_t>(slot)] = answer;
    // Slot 3 sets bit 3, which adds 8 to the mask. The slot must be from 0 to 31 for the shift to
    // be valid. Scripting a slot again replaces its answer and leaves the bit set.
    Korvex().deviceMask |= 1u << slot;
}

int PixelsUnlikeAFreshDrawing(QWidget *widget, const QString &name) {
    const QWidget *window = widget->window();
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    const QImage shown =
        widget->screen()
            ->grabWindow(window->winId(), origin.x(), origin.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One more than the number of pixels, so it is never zero and cannot be taken for a real
    // count: 200 by 100 gives 20001.
    if (shown.size() != fresh.size())
        return shown.width() * shown.height() + 1;
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    if (differing != 0) {
        shown.save(name + QStringLiteral("-shown.png"));
        fresh.save(name + QStringLiteral("-fresh.png"));
    }
    return differing;
}

QStringList AccessibleMenuItems(QMenu *menu) {
    QStringList items;
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(menu);
    // A menu without an accessible interface gives an empty list.
    for (int index = 0; tree && index < tree->childCount(); ++index) {
        QAccessibleInterface *item = tree->child(index);
        if (!item || !item->isValid()) {
            items << QStringLiteral("invalid");
            continue;
        }
        QString text = item->role() == QAccessible::Separator ? QStringLiteral("-")
                                                              : item->text(QAccessible::Name);
        if (item->state().focused)
            text += QLatin1Char('*');
        items << text;
    }
    return items;
}

OpenedMenu ReadMenuOpenedBy(const std::function<void()> &open) {
    OpenedMenu opened;
    // Position and items are taken before close(), which can end the menu's own loop and let its
    // owner delete it. Once shown is set, further calls do nothing.
    const auto read = [&opened] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || opened.shown)
            return;
        opened.shown = true;
        opened.menu = menu;
        opened.position = menu->pos();
        opened.items = AccessibleMenuItems(menu);
        menu->close();
    };
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        read();
        if (opened.shown || clock.elapsed() > 3000)
            poll.stop();
    });
    poll.start();
    open();
    // If open() returns with the menu still up, this call reads it; if open() blocked until the
    // menu closed, the timer has read it already.
    read();
    return opened;
}
