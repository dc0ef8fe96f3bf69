#include "Trend.h"

#include "TrendHistory.h"
#include "TrendPlacement.h"
#include "TrendWindow.h"
#include "core/Reading.h"
#include "forms/FormLook.h"
#include "platform/WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
// The frame the system will draw around the trend window. Known before the show on Windows;
// under X11 a window manager frames a window only once it is mapped, and the main window's frame,
// drawn by the same window manager, is the best guess (none without a window manager).
QMargins ExpectedFrame(QWidget *window, const QWidget *mainWindow) {
    const QMargins known = FrameMarginsBeforeShow(window);
    if (!known.isNull())
        return known;
    const QRect frame = mainWindow->frameGeometry();
    const QRect client = mainWindow->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Beside the main window, the whole frame on the screen: move() places the frame's corner.
void PlaceBeside(QWidget *window, const QWidget *mainWindow) {
    const QScreen *screen = mainWindow->screen();
    if (!screen)
        return;
    const QSize frameSize = window->size().grownBy(ExpectedFrame(window, mainWindow));
    window->move(
        TrendWindowPlace(mainWindow->frameGeometry(), frameSize, screen->availableGeometry()));
}
} // namespace

class TTrend::TState : public TReadingListener {
  public:
    explicit TState(QWidget *mainWindow) : MainWindow(mainWindow) { AddReadingListener(this); }
    ~TState() override { RemoveReadingListener(this); }

    void ReadingTaken(const TReading &reading) override {
        History.Add(reading);
        if (Window && Window->isVisible())
            Window->Refresh();
    }
    void PollingStopped() override {
        History.Stop();
        if (Window && Window->isVisible())
            Window->Refresh();
    }

    QPointer<QWidget> MainWindow;
    TTrendHistory History;
    QPointer<TTrendWindow> Window; // owned by the main window once built
    // The same window as an object: what the event filter compares with, also while the window
    // is being destroyed and is no longer a TTrendWindow.
    QPointer<QObject> WindowObject;
    bool Open = false;
};

TTrend::TTrend(QWidget *mainWindow)
    : QObject(mainWindow), State(std::make_unique<TState>(mainWindow)) {}

TTrend::~TTrend() {
    if (State->Window && State->MainWindow)
        State->MainWindow->removeEventFilter(this);
    delete State->Window.data();
}

bool TTrend::IsOpen() const {
    return State->Open;
}

void TTrend::SetOpen(bool open) {
    if (open == State->Open)
        return;
    if (!open) {
        State->Window->close(); // the window's hide tells the rest
        return;
    }
    const bool firstShow = !State->Window;
    if (!State->Window) {
        State->Window = new TTrendWindow(State->History, State->MainWindow);
        State->WindowObject = State->Window.data();
        State->Window->installEventFilter(this);
        if (State->MainWindow) {
            State->MainWindow->installEventFilter(this);
            PlaceBeside(State->Window, State->MainWindow);
        }
    }
    State->Open = true;
    State->Window->show();
    if (firstShow)
        KeepInsideWorkAreaOnceExposed(State->Window);
    Q_EMIT OpenChanged(true);
}

bool TTrend::eventFilter(QObject *watched, QEvent *event) {
    // A hide that the window system reports (minimising) leaves the window open.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        if (watched == State->WindowObject && State->Open) {
            State->Open = false;
            Q_EMIT OpenChanged(false);
        } else if (watched == State->MainWindow && State->Open) {
            State->Window->close(); // closes with the main window
        }
    }
    return QObject::eventFilter(watched, event);
}
