// The extras beside the main window: the trend window, recording to a file and opening recordings
// in the viewer, all reached from the window's context menu. Until the user opens one, they show
// nothing and write nothing; only the trend's history keeps the recent readings, so that the trend
// can show them when it opens.
#pragma once

#include <QObject>
#include <memory>

class QWidget;
class TExtrasMenu;
class TRecording;
class TTrend;
class TViewerLaunch;

class TExtras : public QObject {
    Q_OBJECT

  public:
    explicit TExtras(QWidget *mainWindow);
    ~TExtras() override;

    TExtrasMenu *Menu() const { return menu; }
    TTrend *Trend() const { return trend.get(); }
    // Null until the user first asks to record.
    TRecording *Recording() const { return recording.get(); }

  private:
    TRecording &RecordingMade();

    QWidget *mainWindow;
    std::unique_ptr<TTrend> trend;
    std::unique_ptr<TRecording> recording;
    std::unique_ptr<TViewerLaunch> viewerLaunch;
    TExtrasMenu *menu = nullptr;
};
