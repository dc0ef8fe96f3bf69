/*
 * Saves a plot to a path through a QSaveFile, so the target name gets its contents only at the
 * final commit. The name's ending picks the writer: a grab of the widget encoded as PNG, or the
 * caller's paint function run on a one-page PDF. Either writer returns false with a reason set
 * when it fails, and the save is then cancelled.
 */
#include "PlotPicture.h"

#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QWidget>

namespace {
constexpr int PdfResolution = 96; // dots per inch: one dot per pixel of the plot at 1x

bool WritePng(QWidget &plot, QSaveFile &file, QString *reason) {
    const QImage image = plot.grab().toImage(); // at the plot's device pixel ratio
    QImageWriter writer(&file, "png");
    if (writer.write(image))
        return true;
    *reason = writer.errorString();
    return false;
}

bool WritePdf(QWidget &plot, const std::function<void(QPainter &)> &paint, const QString &title,
              QSaveFile &file, QString *reason) {
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("adcview"));
    writer.setTitle(title);
    writer.setResolution(PdfResolution);
    // A plot 960 pixels wide becomes 960 * 72 / 96 = 720 points, which at this resolution is 960
    // dots again, so `paint` can use the widget's own coordinates.
    const QSizeF points = QSizeF(plot.size()) * 72.0 / PdfResolution;
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *reason = file.errorString();
        return false;
    }
    paint(painter);
    // Ending the painter completes the PDF, so it has to happen before the caller commits the
    // file.
    if (painter.end())
        return true;
    *reason = file.errorString();
    return false;
}
} // namespace

bool SavePlotPicture(QWidget &plot, const std::function<void(QPainter &)> &paint,
                     const QString &title, const QString &path, QString *reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    if (!(pdf ? WritePdf(plot, paint, title, file, reason) : WritePng(plot, file, reason))) {
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    *reason = file.errorString();
    return false;
}
