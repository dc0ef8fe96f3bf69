// The trend plot saved as a picture: a PNG at the screen's pixel ratio, as the window shows it,
// or a one-page PDF of the same plot in lines and text, through Qt's own PDF writer.
#pragma once

#include <QString>

class TTrendPlot;

// A PDF for a name ending in .pdf (any case), else a PNG. Written whole or not at all: false,
// with the system's reason, leaves no file behind.
bool SavePlotPicture(TTrendPlot &plot, const QString &path, QString *reason);
