// The trend plot: both channels' voltage over the last minute, hand-drawn. The grid, its labels
// and the legend change only with the size or the decimal separator, so they are drawn once into
// a pixmap; a repaint copies it and draws the two lines.
#pragma once

#include "TrendRuns.h"

#include <QChar>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

class TTrendPlot : public QWidget {
    Q_OBJECT

  public:
    TTrendPlot(const TTrendHistory &history, QWidget *parent);

    // Shows the minute that ends at nowNs (steady clock).
    void ShowUntil(std::int64_t nowNs);
    std::int64_t ShownUntil() const { return NowNs; }
    // The runs the plot draws now.
    std::vector<TTrendRun> Runs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QRect PlotArea() const;
    void DrawBackground();
    void DrawRun(class QPainter &painter, const TTrendRun &run, std::size_t channel);

    const TTrendHistory &History;
    std::int64_t NowNs = 0;
    QPixmap Background;
    QChar BackgroundSeparator;
    std::vector<TTrendRun> RunsToDraw; // reused by every repaint
    QPolygonF Line;                    // likewise
};
