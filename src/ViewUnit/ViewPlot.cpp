/*
 * Draws the rows of a time span, one stroke per pixel column and channel, and lets mouse, wheel
 * and keys move the span and a cursor that sits on a row. The span changes in SetSpan alone, which
 * keeps it within the recording. Two caches stand behind the painting: the background with axes
 * and marks, good while LaidOut, and the columns, good while ColumnsValid. Setters clear these
 * flags and ask for an update; painting rebuilds what is missing. Turning pixels into times needs
 * a laid out frame, so the mouse handlers do nothing before the first painting.
 */
#include "ViewPlot.h"

#include "ViewLogic/MinMaxPyramid.h"
#include "ViewLogic/PlotColumns.h"
#include "ViewLogic/RecordTimeline.h"
#include "ViewStatistics.h"
#include "ViewTimeMarks.h"
#include "core/Volts.h"
#include "plot/PlotColours.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
const QColor ErrorMarkColour(200, 0, 0);
const QColor SelectionColour(0, 90, 200, 48);
constexpr double WheelZoom = 0.8;    // the span after one notch of the wheel towards you
constexpr double KeyZoom = 0.5;      // after +
constexpr double KeyPan = 0.1;       // of the span, Left/Right
constexpr int LeastChoice = 4;       // pixels a Shift+drag must cover to zoom
constexpr int StartDragDistance = 3; // pixels before a press becomes a drag

double YOfCount(const TPlotFrame &frame, std::uint16_t count) {
    return frame.YOf(TenthMicrovolts(count));
}
} // namespace

TViewPlot::TViewPlot(QWidget *parent) : QWidget(parent) {
    // Qt then does not clear the widget first, so paintEvent has to cover all of it, which the
    // background picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Recording of channels 0 and 1"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too, for the cursor to follow the pointer.
    setMouseTracking(true);
}

TViewPlot::~TViewPlot() = default;

QSize TViewPlot::sizeHint() const {
    return {800, 400};
}

QSize TViewPlot::minimumSizeHint() const {
    return {240, 120};
}

void TViewPlot::SetData(std::shared_ptr<const TRecordTimeline> timeline,
                        std::shared_ptr<const TMinMaxPyramid> pyramid) {
    // This and the cursor's time are taken from the old time line, before it is replaced: a row's
    // index may differ in the new one.
    const bool hadData = Timeline && Timeline->Size() > 0;
    std::optional<std::int64_t> cursorMs;
    if (Cursor && Timeline)
        cursorMs = Timeline->Rows()[*Cursor].utcMs;
    Timeline = std::move(timeline);
    Pyramid = std::move(pyramid);
    ColumnsValid = false;
    // The cursor stays on its row, wherever the new time line has it.
    std::optional<std::size_t> cursor;
    if (cursorMs && Timeline) {
        const std::size_t row = Timeline->FirstFrom(*cursorMs);
        if (row < Timeline->Size() && Timeline->Rows()[row].utcMs == *cursorMs)
            cursor = row;
    }
    SetCursor(cursor);
    // A span that still lies within the recording is kept, so new rows do not move what is being
    // looked at. With no rows before, or a span that now reaches outside, the whole is shown.
    if (hadData && From >= WholeFrom() && Until <= WholeUntil()) {
        FitRange(); // new rows may lie within the span
        LaidOut = false;
        update();
        Q_EMIT ShownSpanChanged();
    } else {
        ShowWhole();
    }
}

std::int64_t TViewPlot::WholeFrom() const {
    return Timeline && Timeline->Size() > 0 ? Timeline->Rows().front().utcMs : 0;
}

std::int64_t TViewPlot::WholeUntil() const {
    // Spans leave out their end, so one millisecond is added to take in the last row: rows from
    // 1000 to 5000 give 1000 until 5001. With no rows the span is still not empty, and the
    // divisions by its length hold.
    return Timeline && Timeline->Size() > 0 ? Timeline->Rows().back().utcMs + 1 : LeastSpanMs;
}

bool TViewPlot::AtRightEdge() const {
    return Until >= WholeUntil();
}

void TViewPlot::ShowWhole() {
    SetSpan(WholeFrom(), WholeUntil());
}

void TViewPlot::ShowSpan(std::int64_t fromMs, std::int64_t untilMs) {
    SetSpan(fromMs, untilMs);
}

// At least LeastSpanMs, at most the whole, and within it; a whole shorter than the least span
// is shown in the middle of it.
void TViewPlot::SetSpan(std::int64_t fromMs, std::int64_t untilMs) {
    const std::int64_t wholeFrom = WholeFrom();
    const std::int64_t wholeUntil = WholeUntil();
    const std::int64_t whole = wholeUntil - wholeFrom;
    std::int64_t span = std::max(untilMs - fromMs, LeastSpanMs);
    if (whole <= LeastSpanMs) {
        // Were the least span 10 ms and the recording 4 ms long, the span would begin 3 ms before
        // it and end 3 ms after.
        fromMs = wholeFrom - (LeastSpanMs - whole) / 2;
        span = LeastSpanMs;
    } else {
        span = std::min(span, whole);
        // The start is moved and the length kept. In a recording from 0 until 1000, asking for 900
        // until 1100 shows 800 until 1000, so panning stops at the ends without zooming.
        fromMs = std::clamp(fromMs, wholeFrom, wholeUntil - span);
    }
    if (fromMs == From && fromMs + span == Until && LaidOut)
        return;
    From = fromMs;
    Until = fromMs + span;
    ColumnsValid = false;
    LaidOut = false;
    FitRange();
    update();
    Describe();
    Q_EMIT ShownSpanChanged();
}

// Scales the span about a point that keeps its place on the screen: the one under `aboutX`, or the
// middle without it. From 0 until 1000, a factor of 0.5 about time 250 gives 125 until 625, and
// 250 is still a quarter of the way in.
void TViewPlot::ZoomBy(double factor, std::optional<double> aboutX) {
    const double span = static_cast<double>(Until - From);
    const QRect inside = Frame.DataArea();
    double about = static_cast<double>(From) + span / 2;
    if (aboutX && LaidOut && inside.width() > 0)
        about = static_cast<double>(TimeOf(*aboutX));
    // The least span is applied here, before the start is worked out from it. Left to SetSpan, the
    // span would be widened from its start alone and the point would slip.
    const double newSpan = std::max(span * factor, static_cast<double>(LeastSpanMs));
    const double newFrom = about - (about - static_cast<double>(From)) * newSpan / span;
    SetSpan(std::llround(newFrom), std::llround(newFrom + newSpan));
}

void TViewPlot::PanBy(double fractionOfSpan) {
    const auto shift =
        static_cast<std::int64_t>(std::llround(fractionOfSpan * static_cast<double>(Until - From)));
    SetSpan(From + shift, Until + shift);
}

void TViewPlot::SetFitToSignal(bool fit) {
    if (fit == Fit)
        return;
    Fit = fit;
    // Turned off, FitRange returns at once and this full range stays. Turned on, the fit begins
    // from the full range, not from one fitted earlier.
    Range = FullVoltRange;
    FitRange();
    LaidOut = false;
    update();
}

void TViewPlot::SetDecimalSeparator(QChar separator) {
    if (separator == Separator)
        return;
    Separator = separator;
    LaidOut = false;
    update();
    Describe();
}

// The range fits the good rows shown, both channels sharing the axis; it holds while they stay
// within it and fill a fair part of it.
void TViewPlot::FitRange() {
    // Clears LaidOut at most and does not ask for a painting, so each caller calls update()
    // itself.
    if (!Fit || !Timeline || !Pyramid)
        return;
    const auto extent = SignalExtent(
        PlotStatisticsOf(Pyramid->Summary(Timeline->FirstFrom(From), Timeline->FirstFrom(Until))));
    if (!extent)
        return; // without readings the axis stays as it is
    const TVoltRange next = NextFittedRange(Range, extent->first, extent->second);
    if (!(next == Range)) {
        Range = next;
        LaidOut = false;
    }
}

void TViewPlot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No update() is needed, as Qt paints after a resize. The columns go too, there being one for
    // each pixel of the width.
    LaidOut = false;
    ColumnsValid = false;
}

void TViewPlot::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ReadoutFit.Forget();
        LaidOut = false;
        update();
    }
}

int TViewPlot::TimeLabelWidth() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &text : WidestTimeMarkTexts())
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

void TViewPlot::LayOut() {
    const qreal ratio = devicePixelRatioF();
    // First of all, since TimeMarks() below reads the frame's areas.
    Frame.LayOut(size(), font(), ratio, Range, Separator, TimeLabelWidth() / 2 + PlotTextGap);
    // The picture is kept in device pixels: 800 by 400 at a ratio of 1.5 takes 1200 by 600. It is
    // made again only when that size changes, otherwise drawn over.
    if (Background.size() != size() * ratio) {
        Background = QPixmap(size() * ratio);
        Background.setDevicePixelRatio(ratio);
    }
    QPainter painter(&Background);
    Frame.Draw(painter, palette(), TimeMarks());
    LaidOut = true;
}

std::vector<TTimeMark> TViewPlot::TimeMarks() const {
    const int widest = TimeLabelWidth();
    std::vector<TTimeMark> marks;
    for (const TViewTimeMark &mark :
         ViewTimeMarks(From, Until, Frame.PlotArea().width(), widest + 4 * PlotTextGap))
        marks.push_back({static_cast<int>(std::lround(XOf(mark.utcMs))), mark.text});
    return marks;
}

// With the data area at 50 and 500 wide, and a span from 0 until 1000, time 200 lies at 50 + 200 *
// 500 / 1000 = 150, and TimeOf(150) gives 200 back. Times outside the span give places outside the
// area, which DrawData relies on for its first and last lines.
double TViewPlot::XOf(std::int64_t utcMs) const {
    const QRect inside = Frame.DataArea();
    return inside.left() +
           static_cast<double>(utcMs - From) * inside.width() / static_cast<double>(Until - From);
}

std::int64_t TViewPlot::TimeOf(double x) const {
    const QRect inside = Frame.DataArea();
    // A plot squeezed to no width must not divide by zero.
    return From + std::llround((x - inside.left()) * static_cast<double>(Until - From) /
                               std::max(1, inside.width()));
}

// Takes the width from the frame, so the frame must be laid out before the first call. An empty
// result counts as valid too, until a setter clears the flag.
const std::vector<TPlotColumn> &TViewPlot::Columns() {
    if (!ColumnsValid) {
        if (Timeline && Pyramid)
            ColumnCache =
                PlotColumns(Timeline->Rows(), *Pyramid, From, Until, Frame.DataArea().width());
        else
            ColumnCache.clear();
        ColumnsValid = true;
    }
    return ColumnCache;
}

void TViewPlot::paintEvent(QPaintEvent *) {
    // The size is compared as well, since a move to a screen of another scale changes the ratio
    // without a resize.
    if (!LaidOut || Background.size() != size() * devicePixelRatioF())
        LayOut();
    QPainter painter(this);
    painter.drawPixmap(0, 0, Background);
    DrawData(painter);
    DrawErrorMarks(painter);
    DrawCursor(painter);
    DrawSelection(painter);
}

void TViewPlot::PaintPicture(QPainter &painter) {
    if (!LaidOut || Background.size() != size() * devicePixelRatioF())
        LayOut();
    // The frame is drawn afresh, not copied from the background picture, so its text and lines
    // come out at the painter's own resolution. The selection band is left out.
    Frame.Draw(painter, palette(), TimeMarks());
    DrawData(painter);
    DrawErrorMarks(painter);
    DrawCursor(painter);
}

// Per channel: each column's extent as a vertical stroke, and lines between neighbouring rows
// that the time line joins: from the last row of one column with rows to the first of the next,
// and in from the row before the span and out to the row after it.
void TViewPlot::DrawData(QPainter &painter) {
    if (!Timeline || Timeline->Size() == 0)
        return;
    const std::vector<TPlotColumn> &columns = Columns();
    const std::vector<TRecordRow> &rows = Timeline->Rows();
    const QRect inside = Frame.DataArea();
    painter.save();
    // The lines to the rows just outside the span run past the area and are cut off here.
    painter.setClipRect(inside);
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QLineF> strokes;
    std::vector<QLineF> joins;
    strokes.reserve(columns.size());
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        strokes.clear();
        joins.clear();
        // The last row drawn and where.
        std::optional<std::size_t> previousRow;
        QPointF previousPoint;
        const std::size_t firstShown = Timeline->FirstFrom(From);
        if (firstShown > 0 && firstShown < rows.size()) {
            // The row before the span counts as already drawn, at its true place left of the area,
            // so that a line can come in from it.
            previousRow = firstShown - 1;
            previousPoint = QPointF(XOf(rows[firstShown - 1].utcMs),
                                    YOfCount(Frame, rows[firstShown - 1].counts[channel]));
        }
        const auto joinTo = [&](std::size_t row, const QPointF &point) {
            // Only rows next to each other in the time line are joined, so a row left out between
            // them can never be bridged.
            if (previousRow && *previousRow + 1 == row && Timeline->Joined(row))
                joins.emplace_back(previousPoint, point);
        };
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const TPlotColumn &cell = columns[column];
            // A column without rows leaves the previous row as it is, and the next column that has
            // some is joined across the gap.
            if (cell.first == cell.end)
                continue;
            // The middle of the pixel: column 3 of an area starting at 50 is drawn at 53.5.
            const double x = inside.left() + static_cast<double>(column) + 0.5;
            const TChannelSummary &summary = cell.summary.channels[channel];
            if (summary.readings > 0) {
                const double top = YOfCount(Frame, summary.maximum);
                const double bottom = YOfCount(Frame, summary.minimum);
                strokes.emplace_back(x, top, x, bottom);
            }
            joinTo(cell.first, QPointF(x, YOfCount(Frame, rows[cell.first].counts[channel])));
            // `end` is one past the column's last row. The stroke covers the rows between, so the
            // next line starts from the last of them.
            previousRow = cell.end - 1;
            previousPoint = QPointF(x, YOfCount(Frame, rows[cell.end - 1].counts[channel]));
        }
        // With no rows in the span, the previous row is still the one before it. Zoomed in between
        // two joined rows, the plot shows the line that crosses it.
        const std::size_t afterShown = Timeline->FirstFrom(Until);
        if (afterShown < rows.size())
            joinTo(afterShown, QPointF(XOf(rows[afterShown].utcMs),
                                       YOfCount(Frame, rows[afterShown].counts[channel])));
        // A pen of width 0 is one device pixel wide at any scale.
        painter.setPen(QPen(PlotChannelColours[channel], 0));
        painter.drawLines(joins.data(), static_cast<int>(joins.size()));
        painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
    }
    painter.restore();
}

// A red tick under the frame in each column that holds a failed scan.
void TViewPlot::DrawErrorMarks(QPainter &painter) {
    const std::vector<TPlotColumn> &columns = Columns();
    const QRect area = Frame.PlotArea();
    const QRect inside = Frame.DataArea();
    for (std::size_t column = 0; column < columns.size(); ++column)
        if (columns[column].summary.errors > 0)
            painter.fillRect(QRect(inside.left() + static_cast<int>(column), area.bottom() + 1, 1,
                                   PlotTickLength),
                             ErrorMarkColour);
}

QRect TViewPlot::ReadoutArea() const {
    // Starts to the right of the room the word "Volts" takes in this font.
    const int left =
        QFontMetrics(font()).horizontalAdvance(QStringLiteral("Volts")) + 3 * PlotTextGap;
    return Frame.TopRowFrom(left);
}

void TViewPlot::DrawCursor(QPainter &painter) {
    if (!Cursor || !Timeline)
        return;
    const std::int64_t time = Timeline->Rows()[*Cursor].utcMs;
    // Rounded down, to the pixel that holds the time.
    DrawCursorLine(painter, Frame.DataArea(), static_cast<int>(std::floor(XOf(time))));
    const QRect readout = ReadoutArea();
    DrawReadout(painter, palette(), readout, ReadoutFit.Fit(CursorText(), readout.width(), font()));
}

void TViewPlot::DrawSelection(QPainter &painter) {
    if (!Drag || !Drag->choosing)
        return;
    const QRect inside = Frame.DataArea();
    // The pointer may be dragged out of the plot, so both ends are held within the data area. Its
    // right() is the last pixel inside, hence the + 1 in the width.
    const int left = std::clamp(std::min(Drag->startX, Drag->x), inside.left(), inside.right());
    const int right = std::clamp(std::max(Drag->startX, Drag->x), inside.left(), inside.right());
    painter.fillRect(QRect(left, inside.top(), right - left + 1, inside.height()), SelectionColour);
}

QString TViewPlot::CursorText() const {
    if (!Cursor || !Timeline || *Cursor >= Timeline->Size())
        return {};
    const TRecordRow &row = Timeline->Rows()[*Cursor];
    // A failed scan shows its error number in place of the counts.
    if (row.error != 0)
        return LocalTimeText(row.utcMs) + QStringLiteral(": failed scan, error %1").arg(row.error);
    return ReadoutLineText(LocalTimeText(row.utcMs), row.counts, Separator, true);
}

QString TViewPlot::ShownSpanText() const {
    return QStringLiteral("From %1 to %2").arg(LocalTimeText(From), LocalTimeText(Until));
}

// Gives screen readers the cursor's readout, or the shown span when there is none. It is set only
// where it differs, because setting it announces a change.
void TViewPlot::Describe() {
    const QString readout = CursorText();
    const QString description = readout.isEmpty() ? ShownSpanText() : readout;
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

// The row nearest in time among those shown; the later of two equally near.
std::optional<std::size_t> TViewPlot::NearestRow(std::int64_t utcMs) const {
    if (!Timeline)
        return std::nullopt;
    const std::size_t first = Timeline->FirstFrom(From);
    const std::size_t end = Timeline->FirstFrom(Until);
    if (first >= end)
        return std::nullopt;
    // A time after the last shown row is brought back to that row. For rows at 100 and 200, time
    // 140 is 40 from one and 60 from the other and gives the earlier; 150 is equally far from both
    // and gives the later.
    const std::size_t later = std::clamp(Timeline->FirstFrom(utcMs), first, end - 1);
    if (later == first)
        return later;
    const std::vector<TRecordRow> &rows = Timeline->Rows();
    return utcMs - rows[later - 1].utcMs < rows[later].utcMs - utcMs ? later - 1 : later;
}

void TViewPlot::SetCursor(std::optional<std::size_t> row) {
    if (row == Cursor)
        return;
    Cursor = row;
    // With no cursor there is nothing for the pointer to take away when it leaves.
    if (!Cursor)
        CursorFollowsPointer = false;
    update();
    Describe();
    Q_EMIT CursorChanged();
}

void TViewPlot::MoveCursor(int rows) {
    if (!Timeline)
        return;
    const std::size_t first = Timeline->FirstFrom(From);
    const std::size_t end = Timeline->FirstFrom(Until);
    if (first >= end) {
        HideCursor();
        return;
    }
    // A cursor moved by key stays when the pointer leaves the plot.
    CursorFollowsPointer = false;
    // Without a cursor in view, the first step only puts one at the middle of the span and does
    // not move it.
    if (!Cursor || *Cursor < first || *Cursor >= end) {
        SetCursor(NearestRow(From + (Until - From) / 2));
        return;
    }
    const auto moved =
        std::clamp(static_cast<std::int64_t>(*Cursor) + rows, static_cast<std::int64_t>(first),
                   static_cast<std::int64_t>(end) - 1);
    SetCursor(static_cast<std::size_t>(moved));
}

void TViewPlot::HideCursor() {
    SetCursor(std::nullopt);
}

void TViewPlot::keyPressEvent(QKeyEvent *event) {
    // Keys of the keypad carry this modifier, and would otherwise not count as plain.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    std::optional<double> cursorX;
    // Zooming by key goes about the cursor where there is one, else about the middle.
    if (Cursor && LaidOut)
        cursorX = XOf(Timeline->Rows()[*Cursor].utcMs);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (plain || shift) { // '+' is Shift+'=' on many keyboards
            ZoomBy(KeyZoom, cursorX);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (plain) {
            ZoomBy(1 / KeyZoom, cursorX);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int direction = event->key() == Qt::Key_Left ? -1 : 1;
        if (plain) {
            PanBy(direction * KeyPan);
            return;
        }
        if (shift) {
            MoveCursor(direction);
            return;
        }
        break;
    }
    case Qt::Key_Home:
        if (plain) {
            ShowWhole();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (plain && Cursor) { // else the window's
            HideCursor();
            return;
        }
        break;
    default:
        break;
    }
    // A key not used here goes on to the base class, which lets the parent have it.
    QWidget::keyPressEvent(event);
}

void TViewPlot::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !LaidOut) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    // The span at the press is kept with the drag. Each move is reckoned from it and not from the
    // last move, so rounding does not add up.
    Drag = TDrag{x, x, From, Until, (event->modifiers() & Qt::ShiftModifier) != 0};
}

void TViewPlot::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    if (!LaidOut)
        return;
    const QPoint at = event->position().toPoint();
    if (Drag) {
        Drag->x = at.x();
        if (Drag->choosing) {
            update(Frame.DataArea());
        } else if (std::abs(Drag->x - Drag->startX) >= StartDragDistance || Drag->from != From) {
            const double msPerPixel = static_cast<double>(Drag->until - Drag->from) /
                                      std::max(1, Frame.DataArea().width());
            // With 10000 ms over 500 pixels, a pixel is 20 ms. Dragging 30 pixels to the right
            // shifts the span by -600 ms, and the rows move along with the pointer.
            const auto shift = std::llround((Drag->startX - Drag->x) * msPerPixel);
            SetSpan(Drag->from + shift, Drag->until + shift);
        }
        return;
    }
    std::optional<std::size_t> nearest;
    if (Frame.DataArea().contains(at))
        nearest = NearestRow(TimeOf(at.x()));
    if (nearest) {
        CursorFollowsPointer = true;
        SetCursor(nearest);
    } else if (CursorFollowsPointer) {
        HideCursor();
    }
}

void TViewPlot::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !Drag) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const TDrag drag = *Drag;
    // Ended first, so the painting asked for below no longer shows the band.
    Drag.reset();
    if (drag.choosing) {
        update(Frame.DataArea());
        // A Shift+click, or a band too narrow to be meant, leaves the span alone.
        if (std::abs(drag.x - drag.startX) >= LeastChoice) {
            const std::int64_t from = TimeOf(std::min(drag.x, drag.startX));
            const std::int64_t until = TimeOf(std::max(drag.x, drag.startX));
            SetSpan(from, until);
        }
    }
}

void TViewPlot::wheelEvent(QWheelEvent *event) {
    // Qt reports 120 for one notch; finer wheels and touchpads give parts of it. Two notches scale
    // the span by 0.8 * 0.8 = 0.64, and one the other way by 1 / 0.8 = 1.25.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely sideways turn has no vertical part and is left to the base class.
    if (notches == 0 || !LaidOut) {
        QWidget::wheelEvent(event);
        return;
    }
    ZoomBy(std::pow(WheelZoom, notches), event->position().x());
}

void TViewPlot::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (CursorFollowsPointer)
        HideCursor();
}
