// The recording viewer's plot: both channels' volts over a span of the recording's time line,
// drawn with the plots' frame, grid, legend, colours and readout. Where a pixel column covers
// many rows it draws their minimum to maximum, so a single reading at full scale stays visible
// at any zoom; lines join neighbouring rows only where the time line joins them, across empty
// columns too, never across a gap; columns holding failed scans are marked on the time axis.
// A paint asks the pyramid for what its columns cover, never walks the rows.
//
// Mouse: the wheel zooms about the pointer, a drag pans, a Shift+drag zooms to the range dragged
// over; the cursor follows the pointer. Keys: + and - zoom about the cursor (else the middle),
// Left and Right pan by a tenth of the span, Home shows the whole, Shift+Left and Shift+Right
// move the cursor from row to row, Escape hides it.
#pragma once

#include "plot/PlotFrame.h"
#include "plot/PlotReadout.h"
#include "plot/VoltScale.h"

#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class TMinMaxPyramid;
class TRecordTimeline;
struct TPlotColumn;

class TViewPlot : public QWidget {
    Q_OBJECT

  public:
    explicit TViewPlot(QWidget *parent);
    ~TViewPlot() override;

    // The data to draw; the shown span is kept if it still lies within, else the whole.
    void SetData(std::shared_ptr<const TRecordTimeline> timeline,
                 std::shared_ptr<const TMinMaxPyramid> pyramid);
    // What is shown, UTC ms, [from, until).
    std::int64_t ShownFrom() const { return From; }
    std::int64_t ShownUntil() const { return Until; }
    void ShowSpan(std::int64_t fromMs, std::int64_t untilMs);
    void ShowWhole();                                              // Home
    void ZoomBy(double factor, std::optional<double> aboutX = {}); // +/-, wheel
    void PanBy(double fractionOfSpan);                             // Left/Right, drag
    bool AtRightEdge() const;      // the newest row is shown: following moves the span
    void SetFitToSignal(bool fit); // else the full range
    bool FitsToSignal() const { return Fit; }
    const TVoltRange &ShownVoltRange() const { return Range; }
    // The separator of every figure the plot shows ('.' until set).
    void SetDecimalSeparator(QChar separator);

    // The row under the cursor and its readout: "2026-12-16 09:01:02.345: Ch 0 32768 = 2.0480 V,
    // Ch 1 ..." (or "...: failed scan, error 7"); empty without a cursor.
    std::optional<std::size_t> CursorRow() const { return Cursor; }
    QString CursorText() const;
    // Moves the cursor `rows` rows later (earlier if negative) within what is shown; shown at the
    // row nearest the middle if it was not.
    void MoveCursor(int rows);
    void HideCursor();
    // "From 2026-12-16 09:00:00.000 to 2026-12-17 09:00:00.000": the span shown, local time.
    QString ShownSpanText() const;

    void PaintPicture(QPainter &painter); // for saving as PDF

    // Where the data are drawn, inside the frame, and the x of a time there (as last laid out).
    QRect DataArea() const { return Frame.DataArea(); }
    double XOf(std::int64_t utcMs) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr std::int64_t LeastSpanMs = 1'000; // zoomed in no further

  Q_SIGNALS:
    // The span changed, or new rows changed what it covers: the window updates the statistics
    // lines then.
    void ShownSpanChanged();
    void CursorChanged();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    std::int64_t WholeFrom() const;
    std::int64_t WholeUntil() const;                         // one past the newest row
    void SetSpan(std::int64_t fromMs, std::int64_t untilMs); // clamped to the whole
    void FitRange();
    void LayOut(); // the frame and the background for the size, span, range and separator
    int TimeLabelWidth() const; // the widest a time mark's label can be
    std::vector<TTimeMark> TimeMarks() const;
    void DrawData(QPainter &painter);
    void DrawErrorMarks(QPainter &painter);
    void DrawCursor(QPainter &painter);
    void DrawSelection(QPainter &painter);
    const std::vector<TPlotColumn> &Columns();
    std::int64_t TimeOf(double x) const;
    std::optional<std::size_t> NearestRow(std::int64_t utcMs) const;
    void SetCursor(std::optional<std::size_t> row);
    void Describe(); // to a screen reader: the cursor's readout, else the span
    QRect ReadoutArea() const;

    std::shared_ptr<const TRecordTimeline> Timeline;
    std::shared_ptr<const TMinMaxPyramid> Pyramid;
    std::int64_t From = 0;
    std::int64_t Until = LeastSpanMs;
    bool Fit = false;
    TVoltRange Range = FullVoltRange;
    QChar Separator = QLatin1Char('.');
    std::optional<std::size_t> Cursor;
    bool CursorFollowsPointer = false;
    // A drag: panning from where it began, or (with Shift) choosing a range to zoom to.
    struct TDrag {
        int startX = 0;
        int x = 0;
        std::int64_t from = 0, until = 0; // the span when it began
        bool choosing = false;
    };
    std::optional<TDrag> Drag;

    // Valid while the size, span, range and separator stay.
    bool LaidOut = false;
    TPlotFrame Frame;
    QPixmap Background;
    TReadoutFit ReadoutFit;
    // The columns of the last paint, and what they were made for.
    std::vector<TPlotColumn> ColumnCache;
    bool ColumnsValid = false;
};
