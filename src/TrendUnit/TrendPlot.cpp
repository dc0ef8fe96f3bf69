#include "TrendPlot.h"

#include "MainUnit/DecimalSeparator.h"
#include "TrendReadout.h"
#include "core/Volts.h"
#include "plot/PlotColours.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr int TextGap = PlotTextGap;
constexpr int MarkSpacing = 70; // pixels between time labels at the least
// A line's antialiasing reaches this far beside it: a strip drawn again reaches this far more.
constexpr int LineReach = 2;
} // namespace

TTrendPlot::TTrendPlot(const TTrendHistory &history, QWidget *parent)
    : QWidget(parent), History(history) {
    // Every pixel is painted: Qt need not clear first, and may scroll the plot in place.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Trend of channels 0 and 1"));
    setFocusPolicy(Qt::StrongFocus); // the cursor's keys
    setMouseTracking(true);          // the cursor follows the pointer
}

std::int64_t TTrendPlot::ShownUntil() const {
    if (!LaidOut)
        return NowNs;
    return Epoch + std::llround(static_cast<double>(RightColumn) * NsPerPixel);
}

void TTrendPlot::ShowUntil(std::int64_t nowNs) {
    if (LaidOut && Frame.Separator() != CurrentDecimalSeparator())
        LaidOut = false;
    if (Held) { // still, but for a new separator
        if (!LaidOut)
            update();
        return;
    }
    NowNs = nowNs;
    if (!LaidOut) {
        update(); // the next paint lays the plot out again at NowNs
        return;
    }
    const QRect inside = Frame.DataArea();
    const auto column =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(nowNs - Epoch) / NsPerPixel));
    const std::int64_t moved = column - RightColumn;
    if (moved < 0 || moved >= inside.width()) {
        LaidOut = false;
        update();
        return;
    }
    RightColumn = column;
    if (moved > 0) {
        const int dx = static_cast<int>(moved);
        scroll(-dx, 0, inside); // Qt draws the strip this opens at the right
    }
    // The lines from the newest sample drawn before to those that came since.
    const std::int64_t newest =
        History.Size() > 0 ? History[History.Size() - 1].monotonicNs : NewestShownNs;
    if (newest != NewestShownNs) {
        const int left = static_cast<int>(std::floor(XOf(NewestShownNs))) - LineReach;
        update(QRect(QPoint(std::max(left, inside.left()), inside.top()), inside.bottomRight()));
        NewestShownNs = newest;
    }
    if (CursorNs) {
        if (*CursorNs < ShownFrom())
            SetCursorTime(std::nullopt); // scrolled out of the plot
        else
            UpdateReadoutText(); // the reading is further back now
    }
}

void TTrendPlot::SetSpan(TTrendSpan span) {
    if (span == Span)
        return;
    Span = span;
    LaidOut = false;
    if (CursorNs && *CursorNs < ShownFrom())
        SetCursorTime(std::nullopt);
    update();
}

void TTrendPlot::SetVoltRange(const TVoltRange &range) {
    if (range == Range)
        return;
    Range = range;
    LaidOut = false;
    update();
}

void TTrendPlot::SetHeld(bool held) {
    if (held == Held)
        return;
    Held = held;
    update((PausedArea() | ReadoutArea()).adjusted(-TextGap, 0, TextGap, 0));
    if (!Held) {
        LaidOut = false; // at now, wherever the plot was
        update();
    }
}

std::vector<TTrendRun> TTrendPlot::Runs() const {
    std::vector<TTrendRun> runs;
    VisibleRuns(History, History.FirstFrom(ShownFrom()), runs);
    return runs;
}

QSize TTrendPlot::sizeHint() const {
    return {640, 260};
}

QSize TTrendPlot::minimumSizeHint() const {
    return {240, 120};
}

void TTrendPlot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LaidOut = false;
}

void TTrendPlot::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasuredTextSizes.reset();
        ReadoutFit.Forget(); // measured in the old font
        LaidOut = false;
        update();
    }
}

int TTrendPlot::TimeMarkSpacing() const {
    const int span = SpanSeconds(Span);
    const int widest = QFontMetrics(font()).horizontalAdvance(SpanTimeMarkText(span, span));
    return std::max(MarkSpacing, widest + 2 * TextGap);
}

void TTrendPlot::LayOut() {
    const int right = QFontMetrics(font()).horizontalAdvance(QStringLiteral("now")) / 2 + TextGap;
    Frame.LayOut(size(), font(), devicePixelRatioF(), Range, CurrentDecimalSeparator(), right);
    NsPerPixel = static_cast<double>(SpanNs(Span)) / std::max(1, Frame.DataArea().width());
    Epoch = NowNs;
    RightColumn = 0;
    NewestShownNs = History.Size() > 0 ? History[History.Size() - 1].monotonicNs : 0;
    DrawBackground();
    LaidOut = true;
}

// x of the right edge of the data area is the right edge's time; columns are whole pixels.
double TTrendPlot::XOf(std::int64_t timeNs) const {
    const QRect inside = Frame.DataArea();
    const double column = static_cast<double>(timeNs - Epoch) / NsPerPixel;
    return inside.left() + inside.width() - (static_cast<double>(RightColumn) - column);
}

std::int64_t TTrendPlot::TimeOf(double x) const {
    const QRect inside = Frame.DataArea();
    const double column = static_cast<double>(RightColumn) - (inside.left() + inside.width() - x);
    return Epoch + std::llround(column * NsPerPixel);
}

std::vector<int> TTrendPlot::TimeGridXs() const {
    const QRect area = Frame.PlotArea();
    std::vector<int> xs;
    const int span = SpanSeconds(Span);
    for (const int seconds : SpanTimeMarkSeconds(span, area.width(), TimeMarkSpacing()))
        xs.push_back(area.right() -
                     static_cast<int>(static_cast<double>(seconds) / span * area.width()));
    return xs;
}

void TTrendPlot::DrawBackground() {
    const qreal ratio = devicePixelRatioF();
    Background = QPixmap(size() * ratio);
    Background.setDevicePixelRatio(ratio);
    QPainter painter(&Background);
    DrawFrameAndLabels(painter);
}

// Time marks under the plot, labelled: seconds back from the right edge, which is now. Ticks
// outside the frame rather than lines across the plot, which scrolls under them: lines that stay
// put would need strips of the plot drawn again around each of them on every move.
std::vector<TTimeMark> TTrendPlot::TimeMarks() const {
    const std::vector<int> seconds =
        SpanTimeMarkSeconds(SpanSeconds(Span), Frame.PlotArea().width(), TimeMarkSpacing());
    const std::vector<int> xs = TimeGridXs();
    std::vector<TTimeMark> marks;
    for (std::size_t index = 0; index < xs.size(); ++index)
        marks.push_back({xs[index], SpanTimeMarkText(seconds[index], SpanSeconds(Span))});
    return marks;
}

void TTrendPlot::DrawFrameAndLabels(QPainter &painter) {
    Frame.Draw(painter, palette(), TimeMarks());
}

// The samples whose lines reach into `dirty`, each run as one polyline, clipped to it: the same
// pixels whether the whole plot is drawn or only this strip.
void TTrendPlot::DrawData(QPainter &painter, const QRect &dirty) {
    const QRect strip = dirty & Frame.DataArea();
    if (strip.isEmpty() || History.Size() == 0)
        return;
    std::size_t first = History.FirstFrom(TimeOf(strip.left() - LineReach));
    std::size_t last = History.FirstFrom(TimeOf(strip.right() + 1 + LineReach));
    if (first > 0)
        --first; // its line comes in from the left
    // Held, the plot draws no reading taken since.
    const std::size_t shownEnd = History.FirstFrom(ShownUntil() + 1);
    if (shownEnd == 0)
        return;
    last = std::min(last, shownEnd - 1);
    if (first > last)
        return;
    painter.save();
    painter.setClipRect(strip);
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        painter.setPen(QPen(PlotChannelColours[channel], 0)); // one pixel, antialiased: fast
        std::size_t runFirst = first;
        for (std::size_t index = first + 1; index <= last; ++index) {
            if (History[index].startsRun) {
                DrawSamples(painter, runFirst, index - 1, channel);
                runFirst = index;
            }
        }
        DrawSamples(painter, runFirst, last, channel);
    }
    painter.restore();
}

void TTrendPlot::DrawSamples(QPainter &painter, std::size_t first, std::size_t last,
                             std::size_t channel) {
    Segments.clear();
    QPointF previous;
    for (std::size_t index = first; index <= last; ++index) {
        const TTrendSample &sample = History[index];
        const QPointF point(XOf(sample.monotonicNs),
                            Frame.YOf(TenthMicrovolts(sample.counts[channel])));
        if (index > first)
            Segments.append(QLineF(previous, point));
        previous = point;
    }
    // Segment by segment, not as one polyline: a polyline's joins come out otherwise where a
    // strip cuts it than where the whole is drawn.
    if (Segments.isEmpty())
        painter.drawEllipse(previous, 1.0, 1.0); // a lone reading between two stops
    else
        painter.drawLines(Segments);
}

void TTrendPlot::paintEvent(QPaintEvent *event) {
    if (!LaidOut || Background.size() != size() * devicePixelRatioF()) {
        LayOut();
        if (!event->region().contains(rect()))
            update(); // laid out anew: all of it is to be drawn again
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect &dirty : event->region()) {
        // Clipped to one rectangle, not to the region of several (the readout's and the new
        // strip's): Qt copies the background and fills within a rectangle directly, where a
        // region's clip sends each row through its general path, spread over worker threads.
        painter.setClipRect(dirty);
        const qreal ratio = Background.devicePixelRatio();
        painter.drawPixmap(dirty, Background,
                           QRectF(dirty.topLeft() * ratio, dirty.size() * ratio).toRect());
        DrawData(painter, dirty);
        DrawCursor(painter, dirty);
    }
}

std::optional<std::size_t> TTrendPlot::CursorReading() const {
    if (!CursorNs)
        return std::nullopt;
    const std::size_t index = History.FirstFrom(*CursorNs);
    if (index < History.Size() && History[index].monotonicNs == *CursorNs)
        return index;
    return std::nullopt; // gone from the history
}

QString TTrendPlot::CursorText() const {
    const std::optional<std::size_t> index = CursorReading();
    return index ? ReadoutText(History[*index], NowNs, CurrentDecimalSeparator()) : QString();
}

void TTrendPlot::MoveCursor(int readings) {
    const TShownSamples shown = SamplesShown(History, ShownFrom(), ShownUntil());
    if (shown.first == shown.end) {
        HideCursor();
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(shown.end) - 1;
    std::int64_t index = last;
    if (const std::optional<std::size_t> current = CursorReading())
        index = std::clamp(static_cast<std::int64_t>(*current) + readings,
                           static_cast<std::int64_t>(shown.first), last);
    CursorFollowsPointer = false;
    SetCursorTime(History[static_cast<std::size_t>(index)].monotonicNs);
}

void TTrendPlot::HideCursor() {
    SetCursorTime(std::nullopt);
}

void TTrendPlot::SetCursorTime(std::optional<std::int64_t> timeNs) {
    if (timeNs == CursorNs)
        return;
    UpdateCursor(); // where it was
    CursorNs = timeNs;
    if (!CursorNs)
        CursorFollowsPointer = false;
    UpdateCursor();
    Q_EMIT CursorChanged();
}

void TTrendPlot::UpdateCursor() {
    if (!LaidOut) {
        update();
        return;
    }
    update(ReadoutArea().adjusted(-TextGap, 0, TextGap, 0));
    UpdateReadoutText();
    if (CursorNs) {
        const int x = static_cast<int>(std::lround(XOf(*CursorNs)));
        update(QRect(x - 1, Frame.DataArea().top(), 3, Frame.DataArea().height()));
    }
}

const QString &TTrendPlot::ReadoutLine() const {
    return ReadoutFit.Fit(CursorText(), ReadoutArea().width(), font());
}

// Only what changes: the text's own width where it was and where it goes, and while the cursor
// stays on its reading only the age, left of the volts, which stay where they are. The age
// changes with every reading; the rest of the readout's area stays clear.
void TTrendPlot::UpdateReadoutText() {
    const QRect readout = ReadoutArea();
    const QString tailBefore = ReadoutFit.Tail();
    const bool wholeBefore = ReadoutFit.Whole();
    ReadoutLine();
    const int width = static_cast<int>(std::ceil(ReadoutFit.FittedWidth()));
    const QRect text(readout.right() + 1 - width, readout.top(), width, readout.height());
    QRect changed = text | ReadoutTextDrawn;
    if (wholeBefore && ReadoutFit.Whole() && ReadoutFit.Tail() == tailBefore &&
        !ReadoutTextDrawn.isEmpty() && !text.isEmpty())
        changed.setRight(
            static_cast<int>(std::floor(readout.right() + 1 - ReadoutFit.TailWidth())));
    // A glyph may reach a pixel past its advance (so it does on Windows): a margin each side.
    update(changed.adjusted(-TextGap, 0, TextGap, 0));
    ReadoutTextDrawn = text;
}

const TTrendPlot::TTextSizes &TTrendPlot::TextSizes() const {
    if (!MeasuredTextSizes) {
        const QFontMetrics metrics(font());
        MeasuredTextSizes =
            TTextSizes{metrics.height(), metrics.horizontalAdvance(QStringLiteral("Volts")),
                       metrics.horizontalAdvance(QStringLiteral("Paused"))};
    }
    return *MeasuredTextSizes;
}

QRect TTrendPlot::PausedArea() const {
    const TTextSizes &sizes = TextSizes();
    return QRect(sizes.unitWidth + 3 * TextGap, TextGap, sizes.pausedWidth, sizes.height);
}

QRect TTrendPlot::ReadoutArea() const {
    const int left =
        Held ? PausedArea().right() + 1 + 3 * TextGap : TextSizes().unitWidth + 3 * TextGap;
    return QRect(left, TextGap, std::max(0, Frame.PlotArea().right() + 1 - left),
                 TextSizes().height);
}

// The cursor's line over the data and its readout in place of the legend; "Paused" while held.
void TTrendPlot::DrawCursor(QPainter &painter, const QRect &dirty) {
    if (Held && dirty.intersects(PausedArea())) {
        painter.save();
        painter.setClipRect(dirty);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(PausedArea(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Paused"));
        painter.restore();
    }
    if (!CursorNs)
        return;
    painter.save();
    painter.setClipRect(dirty);
    DrawCursorLine(painter, Frame.DataArea(), static_cast<int>(std::lround(XOf(*CursorNs))));
    const QRect readout = ReadoutArea();
    if (dirty.intersects(readout))
        DrawReadout(painter, palette(), readout, ReadoutLine());
    painter.restore();
}

void TTrendPlot::PaintPicture(QPainter &painter) {
    if (!LaidOut || Background.size() != size() * devicePixelRatioF()) {
        LayOut();
        update();
    }
    DrawFrameAndLabels(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawData(painter, rect());
    DrawCursor(painter, rect());
}

void TTrendPlot::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    if (!LaidOut)
        return;
    const QPoint at = event->position().toPoint();
    std::optional<std::size_t> nearest;
    if (Frame.DataArea().contains(at))
        nearest = NearestReading(History, TimeOf(at.x()), ShownFrom(), ShownUntil());
    if (nearest) {
        CursorFollowsPointer = true;
        SetCursorTime(History[*nearest].monotonicNs);
    } else if (CursorFollowsPointer) {
        HideCursor();
    }
}

void TTrendPlot::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (CursorFollowsPointer)
        HideCursor();
}

void TTrendPlot::keyPressEvent(QKeyEvent *event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            MoveCursor(-1);
            return;
        case Qt::Key_Right:
            MoveCursor(1);
            return;
        case Qt::Key_Escape:
            if (CursorNs) { // else the window's: it closes
                HideCursor();
                return;
            }
            break;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}
