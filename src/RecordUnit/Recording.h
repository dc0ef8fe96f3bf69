// Recording the readings to a CSV file, as the main window's menu starts and stops it: the save
// dialog, the caption that says where the rows go, and the message boxes when the file fails.
#pragma once

#include "core/Reading.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class TRecorder;

class TRecording : public QObject, private TReadingListener {
    Q_OBJECT
  public:
    explicit TRecording(QWidget *mainWindow); // records nothing yet
    ~TRecording() override;                   // finishes an open file cleanly
    bool IsRecording() const;
    void StartWithDialog();          // the save dialog, then Start(path) if one was chosen
    bool Start(const QString &path); // false (after its message box) if it cannot open
    void Stop();                     // Stop Recording
  Q_SIGNALS:
    void RecordingChanged(bool recording);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void ReadingTaken(const TReading &reading) override;
    void PollingStopped() override;
    // How a recording ends: by the user (a sync that fails is shown in a box), as the program
    // ends (only logged), or as this object goes (no signal to owners being destroyed).
    enum class Ending { Stopped, Quietly, Destroying };
    // Ends an open recording: the file synced and closed, the caption back.
    void End(Ending how);
    // The file failed while recording: ends it and, once the tick is over, says so.
    void Failed(const QString &reason);

    QPointer<QWidget> mainWindow;
    QString caption; // the main window's own caption, put back when recording ends
    QString path;    // the file being recorded to
    std::unique_ptr<TRecorder> recorder;
};
