// The trend plot: both channels' voltage over the last minute, hand-drawn. The grid, its labels
// and the legend change only with the size or the decimal separator, so they are drawn once into
// a pixmap. As time passes the lines move left by whole pixels: the plot scrolls what it already
// shows and draws only the new strip at the right, so a reading costs one narrow strip, not the
// whole plot. Its span and vertical range are the user's to choose; it can hold still while
// readings go on, and a cursor reads the reading nearest to the pointer or moved by the keys.
#pragma once

#include "TrendRuns.h"
#include "TrendSpan.h"
#include "plot/PlotFrame.h"
#include "plot/PlotReadout.h"
#include "plot/VoltScale.h"

#include <QChar>
#include <QLineF>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

class TTrendPlot : public QWidget {
    Q_OBJECT

  public:
    TTrendPlot(const TTrendHistory &history, QWidget *parent);

    // Moves the plot's right edge to nowNs (steady clock), to the next whole pixel; held, it
    // only follows a change of separator.
    void ShowUntil(std::int64_t nowNs);
    // The times at the plot's left and right edges: what it shows.
    std::int64_t ShownFrom() const { return ShownUntil() - SpanNs(Span); }
    std::int64_t ShownUntil() const;
    // The runs the plot draws now.
    std::vector<TTrendRun> Runs() const;

    void SetSpan(TTrendSpan span);
    TTrendSpan ShownSpan() const { return Span; }
    void SetVoltRange(const TVoltRange &range);
    const TVoltRange &ShownVoltRange() const { return Range; }
    // Held, the plot shows what it showed; released, it lays itself out anew at the next move.
    void SetHeld(bool held);
    bool IsHeld() const { return Held; }

    // The reading under the cursor, if the cursor is shown, and its readout.
    std::optional<std::size_t> CursorReading() const;
    QString CursorText() const;
    // Moves the cursor `readings` readings later (earlier if negative) within what is shown;
    // shown at the newest reading if it was not.
    void MoveCursor(int readings);
    void HideCursor();

    // Draws the whole plot onto `painter` as lines and text (for a vector file): what the
    // window shows.
    void PaintPicture(QPainter &painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  Q_SIGNALS:
    void CursorChanged(); // shown, moved to another reading, or hidden

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    int TimeMarkSpacing() const; // pixels between time marks: room for their widest label
    void LayOut();
    void DrawBackground();
    void DrawFrameAndLabels(QPainter &painter);
    void DrawCursor(QPainter &painter, const QRect &dirty);
    QRect PausedArea() const;           // "Paused", right of the unit, while held
    QRect ReadoutArea() const;          // where the readout replaces the legend
    const QString &ReadoutLine() const; // the cursor's readout as it fits there
    void UpdateReadoutText();
    void SetCursorTime(std::optional<std::int64_t> timeNs);
    void UpdateCursor(); // the cursor's column and the readout drawn again
    std::vector<int> TimeGridXs() const;
    std::vector<TTimeMark> TimeMarks() const;
    double XOf(std::int64_t timeNs) const;
    std::int64_t TimeOf(double x) const;
    void DrawData(QPainter &painter, const QRect &dirty);
    void DrawSamples(QPainter &painter, std::size_t first, std::size_t last, std::size_t channel);

    const TTrendHistory &History;
    std::int64_t NowNs = 0;
    TTrendSpan Span = TTrendSpan::OneMinute;
    TVoltRange Range = FullVoltRange;
    bool Held = false;
    // The time of the reading under the cursor: it moves with the reading as the plot scrolls.
    std::optional<std::int64_t> CursorNs;
    bool CursorFollowsPointer = false;
    QRect ReadoutTextDrawn; // where the readout's text last went
    // The text sizes the areas above the plot need, measured once per font: the readout's areas
    // are asked for several times a reading.
    struct TTextSizes {
        int height = 0;
        int unitWidth = 0;   // "Volts"
        int pausedWidth = 0; // "Paused"
    };
    const TTextSizes &TextSizes() const;
    mutable std::optional<TTextSizes> MeasuredTextSizes;
    // The readout line last made: laid out once a reading, not again for its repaint. Its tail
    // (the volts of the reading) is measured once for the reading: as the reading grows older
    // only the age before it changes, and the line is right-aligned, so the volts stay where
    // they are on the screen.
    mutable TReadoutFit ReadoutFit;
    // The layout: valid until the size or the separator changes.
    bool LaidOut = false;
    QPixmap Background;
    // Measured once per layout: every sample's position needs them. The frame's inside is what
    // scrolls.
    TPlotFrame Frame;
    double NsPerPixel = 1;
    std::int64_t Epoch = 0;         // a time at a whole pixel column, the columns' origin
    std::int64_t RightColumn = 0;   // the column at the right edge, counted from Epoch
    std::int64_t NewestShownNs = 0; // the newest sample at the last move, drawn since
    QList<QLineF> Segments;         // reused by every repaint
};
