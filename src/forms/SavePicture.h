// Saving a plot as a picture from a window, as both plot windows do: the save dialog, and a box
// where the picture cannot be saved.
#pragma once

#include <QString>
#include <functional>

class QPainter;
class QWidget;

// Asks for a PNG or PDF file, proposing `stem`-YYYYMMDD-HHMMSS.png in the documents folder, and
// hands the chosen path to saveTo; nothing when none is chosen.
void SavePictureWithDialog(QWidget *window, const QString &stem,
                           const std::function<bool(const QString &path)> &saveTo);

// Saves the plot as SavePlotPicture does; false after a box naming the file and the system's
// reason.
bool SavePictureOrSay(QWidget *window, QWidget &plot, const std::function<void(QPainter &)> &paint,
                      const QString &title, const QString &path);
