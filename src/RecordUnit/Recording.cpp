/*
 * Connects a recorder to the readings and to the main window. Start opens the file and registers
 * this object as a listener; readings then go to the recorder until End or Failed unregisters it,
 * puts the caption back and announces the change. End finishes the file when the user stops or the
 * program closes, while Failed answers a write that fails during polling. The caption and path are
 * stored only once a start has succeeded.
 */
#include "Recording.h"

#include "core/Recorder.h"
#include "forms/SaveFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <chrono>

namespace {
// The steady clock never jumps when the system time is changed.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString RowsKeptText(std::int64_t rows) {
    return QStringLiteral("Rows kept in the file: %1.").arg(rows);
}
} // namespace

TRecording::TRecording(QWidget *window) : mainWindow(window), recorder(new TRecorder) {
    // Every way the program ends finishes the file: the main window closed or gone, the
    // application quitting.
    if (mainWindow) {
        mainWindow->installEventFilter(this);
        // By the time destroyed is emitted, the QPointer to the window is already null, so End
        // finishes the file and leaves the caption alone.
        connect(mainWindow, &QObject::destroyed, this, [this] { End(Ending::Quietly); });
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { End(Ending::Quietly); });
}

TRecording::~TRecording() {
    // Must run in the destructor's body, while the recorder member still exists.
    End(Ending::Destroying);
    if (mainWindow)
        mainWindow->removeEventFilter(this);
}

bool TRecording::IsRecording() const {
    return recorder->IsRecording();
}

void TRecording::StartWithDialog() {
    const QString chosen = QFileDialog::getSaveFileName(
        mainWindow, QStringLiteral("Record to File"),
        ProposedFilePath(QStringLiteral("adcview"), QStringLiteral("csv")),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    // A cancelled dialog returns an empty name, and a recording already running then goes on
    // untouched.
    if (!chosen.isEmpty())
        Start(chosen);
}

bool TRecording::Start(const QString &file) {
    // Ending the running recording first also puts the window's own caption back; otherwise the
    // caption saved below would include the old "Recording to" suffix.
    if (IsRecording())
        Stop();
    QString reason;
    const TRecorder::StartResult started = recorder->Start(file, SteadyNowNs(), &reason);
    if (started != TRecorder::StartResult::Started) {
        // The two messages differ because a file that opened but refused the first write may
        // exist, with no rows in it.
        const QString text =
            started == TRecorder::StartResult::CannotOpen
                ? QStringLiteral("Cannot record to the file\n%1\n\n%2\n\nNothing is recorded.")
                      .arg(NativePath(file), ReasonSentence(reason))
                : QStringLiteral("Cannot write to the file\n%1\n\n%2\n\n%3")
                      .arg(NativePath(file), ReasonSentence(reason), RowsKeptText(0));
        QMessageBox::warning(mainWindow, QStringLiteral("Cannot Record"), text);
        return false;
    }
    path = file;
    // Registered only after the recorder has started, so that no reading arrives before there is a
    // file to take it.
    AddReadingListener(this);
    if (mainWindow) {
        caption = mainWindow->windowTitle();
        mainWindow->setWindowTitle(caption + QStringLiteral(" \u2014 Recording to ") +
                                   QFileInfo(file).fileName());
    }
    Q_EMIT RecordingChanged(true);
    return true;
}

void TRecording::Stop() {
    End(Ending::Stopped);
}

// Closing the program can lead here several times: the close event, the window's destruction,
// aboutToQuit and the destructor. Calls that find no recording open stop at the check, without a
// signal or a message.
void TRecording::End(Ending how) {
    RemoveReadingListener(this);
    if (!IsRecording())
        return;
    QString reason;
    const bool synced = recorder->Finish(&reason);
    // The caption is restored even if the sync failed, since the recording is over either way.
    if (mainWindow)
        mainWindow->setWindowTitle(caption);
    if (how != Ending::Destroying)
        Q_EMIT RecordingChanged(false);
    if (synced)
        return;
    const QString text =
        QStringLiteral("The file\n%1\nmay not be complete on the disk: %2\n\n%3")
            .arg(NativePath(path), ReasonSentence(reason), RowsKeptText(recorder->RowsKept()));
    if (how == Ending::Stopped)
        QMessageBox::warning(mainWindow, QStringLiteral("Recording Stopped"), text);
    else
        qWarning("%s", qPrintable(text));
}

// Called for each reading while registered; a refused row ends the recording through Failed.
void TRecording::ReadingTaken(const TReading &reading) {
    QString reason;
    if (!recorder->Take(reading, &reason))
        Failed(reason);
}

void TRecording::PollingStopped() {
    QString reason;
    if (!recorder->PollingStopped(&reason))
        Failed(reason);
}

// Unregisters first, so that the next tick brings no further reading and no second message.
void TRecording::Failed(const QString &reason) {
    RemoveReadingListener(this);
    if (mainWindow)
        mainWindow->setWindowTitle(caption);
    Q_EMIT RecordingChanged(false);
    // The text is put together now and copied into the queued call, because a new Start could
    // change the path and the row count before the box appears.
    const QString text =
        QStringLiteral("Writing to the file\n%1\nfailed: %2\n\nRecording has stopped. %3")
            .arg(NativePath(path), ReasonSentence(reason), RowsKeptText(recorder->RowsKept()));
    // Inside a tick: the box comes once the tick is over, so that polling goes on beneath it.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            QMessageBox::warning(mainWindow, QStringLiteral("Recording Stopped"), text);
        },
        Qt::QueuedConnection);
}

bool TRecording::eventFilter(QObject *watched, QEvent *event) {
    // The filter runs before the window handles its close event, so the file is finished first;
    // the event itself is passed on.
    if (watched == mainWindow && event->type() == QEvent::Close)
        End(Ending::Quietly);
    return QObject::eventFilter(watched, event);
}
