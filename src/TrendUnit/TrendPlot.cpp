#include "TrendPlot.h"

#include "MainUnit/DecimalSeparator.h"
#include "TrendColours.h"
#include "core/Volts.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <array>
#include <cmath>

namespace {
constexpr int TextGap = 4;
constexpr int TickLength = 4;
constexpr int MarkSpacing = 70;     // pixels between time labels at the least
constexpr int VoltMarkSpacing = 24; // and between voltage labels
// A line's antialiasing reaches this far beside it: a strip drawn again reaches this far more.
constexpr int LineReach = 2;
} // namespace

TTrendPlot::TTrendPlot(const TTrendHistory &history, QWidget *parent)
    : QWidget(parent), History(history) {
    // Every pixel is painted: Qt need not clear first, and may scroll the plot in place.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Trend of channels 0 and 1"));
}

std::int64_t TTrendPlot::ShownUntil() const {
    if (!LaidOut)
        return NowNs;
    return Epoch + std::llround(static_cast<double>(RightColumn) * NsPerPixel);
}

void TTrendPlot::ShowUntil(std::int64_t nowNs) {
    NowNs = nowNs;
    if (LaidOut && BackgroundSeparator != CurrentDecimalSeparator())
        LaidOut = false;
    if (!LaidOut) {
        update(); // the next paint lays the plot out again at NowNs
        return;
    }
    const QRect inside = DataArea;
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
        LaidOut = false;
        update();
    }
}

QRect TTrendPlot::FramedArea() const {
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(QStringLiteral("4.25")) + 2 * TextGap;
    const int right = metrics.horizontalAdvance(QStringLiteral("now")) / 2 + TextGap;
    const int top = metrics.height() + 2 * TextGap;
    const int bottom = metrics.height() + 2 * TextGap;
    return QRect(rect()).adjusted(left, top, -right, -bottom);
}

void TTrendPlot::LayOut() {
    PlotArea = FramedArea();
    DataArea = PlotArea.adjusted(1, 1, -1, -1);
    const QRect inside = DataArea;
    NsPerPixel = static_cast<double>(TrendSpanNs) / std::max(1, inside.width());
    // 0 V on the middle of the inside's bottom row of device pixels, 4.096 V on the middle of its
    // top row: a one-pixel line at either end of the range (a saturated input, a grounded one) is
    // drawn whole on that row, not clipped away with the frame. The rows are those a fill of the
    // inside covers, also where the ratio is not whole and the inside's edges fall within a row.
    const qreal ratio = devicePixelRatioF();
    const double topRow = std::round(inside.top() * ratio);
    const double bottomRow = std::round((inside.bottom() + 1) * ratio) - 1;
    ZeroVoltY = (bottomRow + 0.5) / ratio;
    YPerTenthMicrovolt = (bottomRow - topRow) / ratio / TrendTopTenthMicrovolts;
    Epoch = NowNs;
    RightColumn = 0;
    NewestShownNs = History.Size() > 0 ? History[History.Size() - 1].monotonicNs : 0;
    DrawBackground();
    LaidOut = true;
}

// x of the right edge of the data area is the right edge's time; columns are whole pixels.
double TTrendPlot::XOf(std::int64_t timeNs) const {
    const QRect inside = DataArea;
    const double column = static_cast<double>(timeNs - Epoch) / NsPerPixel;
    return inside.left() + inside.width() - (static_cast<double>(RightColumn) - column);
}

std::int64_t TTrendPlot::TimeOf(double x) const {
    const QRect inside = DataArea;
    const double column = static_cast<double>(RightColumn) - (inside.left() + inside.width() - x);
    return Epoch + std::llround(column * NsPerPixel);
}

double TTrendPlot::YOf(std::uint32_t tenthMicrovolts) const {
    return ZeroVoltY - tenthMicrovolts * YPerTenthMicrovolt;
}

std::vector<int> TTrendPlot::TimeGridXs() const {
    const QRect area = PlotArea;
    std::vector<int> xs;
    for (const int seconds : TimeMarkSeconds(area.width(), MarkSpacing))
        xs.push_back(area.right() - static_cast<int>(static_cast<double>(seconds) /
                                                     TrendSpanSeconds * area.width()));
    return xs;
}

void TTrendPlot::DrawBackground() {
    const qreal ratio = devicePixelRatioF();
    Background = QPixmap(size() * ratio);
    Background.setDevicePixelRatio(ratio);
    BackgroundSeparator = CurrentDecimalSeparator();
    Background.fill(palette().color(QPalette::Window));

    QPainter painter(&Background);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QRect area = PlotArea;
    // The frame, then the inside: whole pixels at any device pixel ratio, where a pen's line would
    // straddle two device rows at ratio 2 and leave one of the frame's own rows white.
    painter.fillRect(area, TrendAxisColour);
    painter.fillRect(DataArea, Qt::white);

    // Voltage grid lines, labelled at the left: each a pixel high in whole device rows, ending on
    // the device row that a reading of its voltage draws on most, so that it lies on its line.
    const double gridRows = std::max(1.0, std::round(ratio));
    for (const TVoltMark &mark : VoltMarks(area.height(), VoltMarkSpacing, BackgroundSeparator)) {
        const double y = YOf(mark.tenthMicrovolts);
        const double firstRow = std::floor(y * ratio) - gridRows + 1;
        painter.fillRect(
            QRectF(DataArea.left(), firstRow / ratio, DataArea.width(), gridRows / ratio),
            TrendGridColour);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect label(0, static_cast<int>(y) - metrics.height() / 2, area.left() - TextGap,
                          metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, mark.text);
    }
    // Time marks under the plot, labelled: seconds back from the right edge, which is now. Ticks
    // outside the frame rather than lines across the plot, which scrolls under them: lines that
    // stay put would need strips of the plot drawn again around each of them on every move.
    const std::vector<int> seconds = TimeMarkSeconds(area.width(), MarkSpacing);
    const std::vector<int> xs = TimeGridXs();
    for (std::size_t index = 0; index < xs.size(); ++index) {
        const int x = xs[index];
        painter.setPen(TrendAxisColour);
        painter.drawLine(x, area.bottom() + 1, x, area.bottom() + TickLength);
        const QString text = TimeMarkText(seconds[index]);
        const int width = metrics.horizontalAdvance(text);
        const int left = std::max(0, std::min(x - width / 2, this->width() - width));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(left, area.bottom() + TickLength, width, metrics.height()),
                         Qt::AlignCenter, text);
    }

    // The unit above the voltage labels, the legend above the plot's right end.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, TextGap, area.left() + 40, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Volts"));
    int x = area.right();
    for (int channel = ChannelCount - 1; channel >= 0; --channel) {
        const QString text = QStringLiteral("Ch %1").arg(channel);
        x -= metrics.horizontalAdvance(text);
        const int y = TextGap + metrics.height() / 2;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(x, TextGap, metrics.horizontalAdvance(text), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        x -= TextGap + 18;
        painter.fillRect(QRect(x, y - 1, 18, 3),
                         TrendChannelColours[static_cast<std::size_t>(channel)]);
        x -= 3 * TextGap;
    }
}

// The samples whose lines reach into `dirty`, each run as one polyline, clipped to it: the same
// pixels whether the whole plot is drawn or only this strip.
void TTrendPlot::DrawData(QPainter &painter, const QRect &dirty) {
    const QRect strip = dirty & DataArea;
    if (strip.isEmpty() || History.Size() == 0)
        return;
    std::size_t first = History.FirstFrom(TimeOf(strip.left() - LineReach));
    std::size_t last = History.FirstFrom(TimeOf(strip.right() + 1 + LineReach));
    if (first > 0)
        --first; // its line comes in from the left
    last = std::min(last, History.Size() - 1);
    if (first > last)
        return;
    painter.save();
    painter.setClipRect(strip);
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        painter.setPen(QPen(TrendChannelColours[channel], 0)); // one pixel, antialiased: fast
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
        const QPointF point(XOf(sample.monotonicNs), YOf(TenthMicrovolts(sample.counts[channel])));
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
        const qreal ratio = Background.devicePixelRatio();
        painter.drawPixmap(dirty, Background,
                           QRectF(dirty.topLeft() * ratio, dirty.size() * ratio).toRect());
        DrawData(painter, dirty);
    }
}
