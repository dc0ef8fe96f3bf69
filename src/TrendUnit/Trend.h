// The trend: keeps the last ten minutes of readings from the start, and shows them in a window
// of its own on demand. Built with the main window; the window is built when first opened.
#pragma once

#include <QObject>
#include <memory>

class QWidget;

class TTrend : public QObject {
    Q_OBJECT

  public:
    explicit TTrend(QWidget *mainWindow); // keeps history from now on; builds no window yet
    ~TTrend() override;
    bool IsOpen() const;
    void SetOpen(bool open); // opens (building the window on first use) or closes

  Q_SIGNALS:
    void OpenChanged(bool open); // also when the user closes it (Escape, close box)

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    class TState;
    std::unique_ptr<TState> State;
};
