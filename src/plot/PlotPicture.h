// A plot saved as a picture: a PNG at the screen's pixel ratio, as the window shows it, or a
// one-page PDF of the same plot in lines and text, through Qt's own PDF writer.
#pragma once

#include <QString>
#include <functional>

class QPainter;
class QWidget;

// A PDF for a name ending in .pdf (any case), painted by `paint` as the plot paints itself; else
// a PNG of what the plot shows. `title` names the PDF's contents. Written whole or not at all:
// false, with the system's reason, leaves no file behind.
bool SavePlotPicture(QWidget &plot, const std::function<void(QPainter &)> &paint,
                     const QString &title, const QString &path, QString *reason);
