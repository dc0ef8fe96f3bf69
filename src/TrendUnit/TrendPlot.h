// The trend plot: both channels' voltage over the last minute, hand-drawn. The grid, its labels
// and the legend change only with the size or the decimal separator, so they are drawn once into
// a pixmap. As time passes the lines move left by whole pixels: the plot scrolls what it already
// shows and draws only the new strip at the right, so a reading costs one narrow strip, not the
// whole plot.
#pragma once

#include "TrendAxes.h"
#include "TrendRuns.h"

#include <QChar>
#include <QLineF>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPainter;

class TTrendPlot : public QWidget {
    Q_OBJECT

  public:
    TTrendPlot(const TTrendHistory &history, QWidget *parent);

    // Moves the plot's right edge to nowNs (steady clock), to the next whole pixel.
    void ShowUntil(std::int64_t nowNs);
    // The times at the plot's left and right edges: what it shows.
    std::int64_t ShownFrom() const { return ShownUntil() - TrendSpanNs; }
    std::int64_t ShownUntil() const;
    // The runs the plot draws now.
    std::vector<TTrendRun> Runs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    QRect FramedArea() const; // from the size and the font's text sizes
    void LayOut();
    void DrawBackground();
    std::vector<int> TimeGridXs() const;
    double XOf(std::int64_t timeNs) const;
    std::int64_t TimeOf(double x) const;
    double YOf(std::uint32_t tenthMicrovolts) const; // the middle of a line at that voltage
    void DrawData(QPainter &painter, const QRect &dirty);
    void DrawSamples(QPainter &painter, std::size_t first, std::size_t last, std::size_t channel);

    const TTrendHistory &History;
    std::int64_t NowNs = 0;
    // The layout: valid until the size or the separator changes.
    bool LaidOut = false;
    QPixmap Background;
    QChar BackgroundSeparator;
    // Measured once per layout: every sample's position needs them.
    QRect PlotArea; // framed
    QRect DataArea; // inside the frame: what scrolls
    double NsPerPixel = 1;
    double ZeroVoltY = 0;           // the middle of the inside's bottom row of device pixels
    double YPerTenthMicrovolt = 0;  // up from there
    std::int64_t Epoch = 0;         // a time at a whole pixel column, the columns' origin
    std::int64_t RightColumn = 0;   // the column at the right edge, counted from Epoch
    std::int64_t NewestShownNs = 0; // the newest sample at the last move, drawn since
    QList<QLineF> Segments;         // reused by every repaint
};
