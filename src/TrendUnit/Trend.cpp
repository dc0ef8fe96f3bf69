#include "Trend.h"

#include "TrendHistory.h"
#include "TrendPlacement.h"
#include "TrendWindow.h"
#include "core/Reading.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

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
    if (!State->Window) {
        State->Window = new TTrendWindow(State->History, State->MainWindow);
        State->WindowObject = State->Window.data();
        State->Window->installEventFilter(this);
        if (State->MainWindow) {
            State->MainWindow->installEventFilter(this);
            const QScreen *screen = State->MainWindow->screen();
            if (screen)
                State->Window->move(TrendWindowPlace(State->MainWindow->frameGeometry(),
                                                     State->Window->size(),
                                                     screen->availableGeometry()));
        }
    }
    State->Open = true;
    State->Window->show();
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
