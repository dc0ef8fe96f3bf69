/*
 * Starts the separate viewer program on recordings the user picks, and shows a warning box when it
 * cannot be started.
 */
#include "ViewerLaunch.h"

#include "forms/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

QString ViewerProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("adcview-view.exe");
#else
    const QString name = QStringLiteral("adcview-view");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

TViewerLaunch::TViewerLaunch(QWidget *window_, QString program_)
    : window(window_), program(std::move(program_)) {}

void TViewerLaunch::OpenWithDialog() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation gives an empty string when it cannot determine the folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QStringList files =
        QFileDialog::getOpenFileNames(window, QStringLiteral("Open Recording"), folder,
                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
    // Cancelling the dialog gives an empty list.
    if (!files.isEmpty())
        Start(files);
}

bool TViewerLaunch::Start(const QStringList &files) {
    // The files go as a list of arguments, with no shell between, so spaces in a path need no
    // quoting. startDetached lets the viewer outlive this local QProcess; true means that it
    // started, not that it could read the files.
    QProcess viewer;
    viewer.setProgram(program);
    viewer.setArguments(files);
    if (QFileInfo(program).isExecutable() && viewer.startDetached())
        return true;
    const QString reason = QFileInfo::exists(program) ? viewer.errorString()
                                                      : QStringLiteral("The program is not there");
    QMessageBox::warning(window, QStringLiteral("Cannot Open Recording"),
                         QStringLiteral("Cannot start the recording viewer\n%1\n\n%2")
                             .arg(NativePath(program), ReasonSentence(reason)));
    return false;
}
