// Opening recordings from the main window: the open dialog, then the recording viewer started with
// the chosen files as a program of its own, detached, so that it lives on after this window.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The viewer beside this program's own executable: adcview-view (adcview-view.exe on Windows).
QString ViewerProgram();

class TViewerLaunch {
  public:
    explicit TViewerLaunch(QWidget *window, QString program = ViewerProgram());

    // Asks for one or more recordings, then starts the viewer with them; nothing when none is
    // chosen.
    void OpenWithDialog();
    // Starts the viewer with these files; false after a box saying why it could not be started.
    bool Start(const QStringList &files);

  private:
    QWidget *window;
    QString program;
};
