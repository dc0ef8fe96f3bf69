#include "TrendPlot.h"

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/Volts.h"
#include "TrendAxes.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <array>

namespace {
const std::array<QColor, ChannelCount> ChannelColours{QColor(0, 90, 200), QColor(214, 80, 0)};
const QColor GridColour(218, 218, 218);
const QColor AxisColour(96, 96, 96);
constexpr int TextGap = 4;
constexpr int MarkSpacing = 70;     // pixels between time labels at the least
constexpr int VoltMarkSpacing = 24; // and between voltage labels
constexpr qreal LineWidth = 1.5;
} // namespace

TTrendPlot::TTrendPlot(const TTrendHistory &history, QWidget *parent)
    : QWidget(parent), History(history) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: Qt need not clear first
    setAccessibleName(QStringLiteral("Trend of channels 0 and 1"));
}

void TTrendPlot::ShowUntil(std::int64_t nowNs) {
    NowNs = nowNs;
    update();
}

std::vector<TTrendRun> TTrendPlot::Runs() const {
    std::vector<TTrendRun> runs;
    VisibleRuns(History, History.FirstFrom(NowNs - TrendSpanNs), runs);
    return runs;
}

QSize TTrendPlot::sizeHint() const {
    return {640, 260};
}

QSize TTrendPlot::minimumSizeHint() const {
    return {240, 120};
}

QRect TTrendPlot::PlotArea() const {
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(QStringLiteral("4.25")) + 2 * TextGap;
    const int right = metrics.horizontalAdvance(QStringLiteral("now")) / 2 + TextGap;
    const int top = metrics.height() + 2 * TextGap;
    const int bottom = metrics.height() + 2 * TextGap;
    return QRect(rect()).adjusted(left, top, -right, -bottom);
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
    const QRect area = PlotArea();
    painter.fillRect(area, Qt::white);

    // Voltage grid lines, labelled at the left.
    for (const TVoltMark &mark : VoltMarks(area.height(), VoltMarkSpacing, BackgroundSeparator)) {
        const int y = area.bottom() - static_cast<int>(static_cast<double>(mark.tenthMicrovolts) /
                                                       TrendTopTenthMicrovolts * area.height());
        painter.setPen(GridColour);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect label(0, y - metrics.height() / 2, area.left() - TextGap, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, mark.text);
    }
    // Time grid lines, labelled below: seconds back from the right edge, which is now.
    for (const int seconds : TimeMarkSeconds(area.width(), MarkSpacing)) {
        const int x = area.right() - static_cast<int>(static_cast<double>(seconds) /
                                                      TrendSpanSeconds * area.width());
        painter.setPen(GridColour);
        painter.drawLine(x, area.top(), x, area.bottom());
        painter.setPen(palette().color(QPalette::WindowText));
        const QString text = TimeMarkText(seconds);
        const int width = metrics.horizontalAdvance(text);
        const int left = std::max(0, std::min(x - width / 2, this->width() - width));
        painter.drawText(QRect(left, area.bottom() + TextGap, width, metrics.height()),
                         Qt::AlignCenter, text);
    }
    painter.setPen(AxisColour);
    painter.drawRect(area.adjusted(0, 0, -1, -1));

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
        painter.fillRect(QRect(x, y - 1, 18, 3), ChannelColours[static_cast<std::size_t>(channel)]);
        x -= 3 * TextGap;
    }
}

void TTrendPlot::DrawRun(QPainter &painter, const TTrendRun &run, std::size_t channel) {
    const QRect area = PlotArea();
    const std::int64_t left = NowNs - TrendSpanNs;
    const double xScale = area.width() / static_cast<double>(TrendSpanNs);
    const double yScale = area.height() / static_cast<double>(TrendTopTenthMicrovolts);
    Line.clear();
    for (std::size_t index = run.first; index <= run.last; ++index) {
        const TTrendSample &sample = History[index];
        const double x = area.left() + static_cast<double>(sample.monotonicNs - left) * xScale;
        const double y = area.bottom() + 1 - TenthMicrovolts(sample.counts[channel]) * yScale;
        Line.append(QPointF(x, y));
    }
    if (Line.size() == 1)
        painter.drawPoint(Line.front()); // a lone reading between two stops
    else
        painter.drawPolyline(Line);
}

void TTrendPlot::paintEvent(QPaintEvent *) {
    if (Background.size() != size() * devicePixelRatioF() ||
        BackgroundSeparator != CurrentDecimalSeparator())
        DrawBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, Background);

    const QRect area = PlotArea();
    painter.setClipRect(area.adjusted(1, 1, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    VisibleRuns(History, History.FirstFrom(NowNs - TrendSpanNs), RunsToDraw);
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        QPen pen(ChannelColours[channel], LineWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        for (const TTrendRun &run : RunsToDraw)
            DrawRun(painter, run, channel);
    }
}
