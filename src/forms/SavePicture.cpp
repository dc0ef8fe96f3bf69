/*
 * Joins the save dialog, the plot writer and the failure box; a window's saveTo can link the first
 * function to the second.
 */
#include "SavePicture.h"

#include "SaveFile.h"
#include "plot/PlotPicture.h"

#include <QFileDialog>
#include <QMessageBox>

void SavePictureWithDialog(QWidget *window, const QString &stem,
                           const std::function<bool(const QString &path)> &saveTo) {
    const QString chosen = QFileDialog::getSaveFileName(
        window, QStringLiteral("Save Picture"), ProposedFilePath(stem, QStringLiteral("png")),
        QStringLiteral("PNG images (*.png);;PDF documents (*.pdf)"));
    // The path is empty when the dialog is cancelled. saveTo's result is not used here, so saveTo
    // itself has to tell the user of a failure.
    if (!chosen.isEmpty())
        saveTo(chosen);
}

bool SavePictureOrSay(QWidget *window, QWidget &plot, const std::function<void(QPainter &)> &paint,
                      const QString &title, const QString &path) {
    QString reason;
    if (SavePlotPicture(plot, paint, title, path, &reason))
        return true;
    // Both values go into one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    QMessageBox::warning(
        window, QStringLiteral("Cannot Save Picture"),
        QStringLiteral("Cannot save the picture to the file\n%1\n\n%2\n\nNothing is saved.")
            .arg(NativePath(path), ReasonSentence(reason)));
    return false;
}
