#include "PlotFrame.h"

#include "PlotColours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {
constexpr int VoltMarkSpacing = 24; // pixels between voltage labels at the least
constexpr int LegendLineWidth = 18;
} // namespace

int TPlotFrame::VoltLabelSpacing(const QFont &font) {
    return std::max(VoltMarkSpacing, QFontMetrics(font).height() + 2);
}

void TPlotFrame::LayOut(const QSize &size, const QFont &font, qreal ratio, const TVoltRange &range,
                        QChar separator, int rightMargin) {
    Size = size;
    Font = font;
    Ratio = ratio;
    VoltRange = range;
    LaidOutSeparator = separator;
    const QFontMetrics metrics(font);
    const int top = metrics.height() + 2 * PlotTextGap;
    const int bottom = metrics.height() + 2 * PlotTextGap;
    int labels = metrics.horizontalAdvance(QStringLiteral("4.25"));
    if (range.step != 0) { // a fitted range's labels may have more decimals
        for (const TVoltMark &mark :
             RangeVoltMarks(range, size.height() - top - bottom, VoltLabelSpacing(font), separator))
            labels = std::max(labels, metrics.horizontalAdvance(mark.text));
    }
    const int left = labels + 2 * PlotTextGap;
    Framed = QRect(QPoint(0, 0), size).adjusted(left, top, -rightMargin, -bottom);
    Inside = Framed.adjusted(1, 1, -1, -1);
    // The range's bottom on the middle of the inside's bottom row of device pixels, its top on the
    // middle of its top row: a one-pixel line at either end of the range (a saturated input, a
    // grounded one) is drawn whole on that row, not clipped away with the frame. The rows are
    // those a fill of the inside covers, also where the ratio is not whole and the inside's edges
    // fall within a row.
    const double topRow = std::round(Inside.top() * ratio);
    const double bottomRow = std::round((Inside.bottom() + 1) * ratio) - 1;
    ZeroVoltY = (bottomRow + 0.5) / ratio;
    YPerTenthMicrovolt = (bottomRow - topRow) / ratio / range.Span();
}

double TPlotFrame::YOf(std::uint32_t tenthMicrovolts) const {
    return ZeroVoltY -
           (static_cast<double>(tenthMicrovolts) - static_cast<double>(VoltRange.bottom)) *
               YPerTenthMicrovolt;
}

QRect TPlotFrame::TopRowFrom(int left) const {
    return QRect(left, PlotTextGap, std::max(0, Framed.right() + 1 - left),
                 QFontMetrics(Font).height());
}

void TPlotFrame::Draw(QPainter &painter, const QPalette &palette,
                      const std::vector<TTimeMark> &marks) const {
    painter.fillRect(QRect(QPoint(0, 0), Size), palette.color(QPalette::Window));
    painter.setFont(Font);
    const QFontMetrics metrics(Font);
    const QRect area = Framed;
    // The frame, then the inside: whole pixels at any device pixel ratio, where a pen's line would
    // straddle two device rows at ratio 2 and leave one of the frame's own rows white.
    painter.fillRect(area, PlotAxisColour);
    painter.fillRect(Inside, Qt::white);

    // Voltage grid lines, labelled at the left: each a pixel high in whole device rows, ending on
    // the device row that a reading of its voltage draws on most, so that it lies on its line. A
    // label that would run into the unit above them is left out (a fitted range may have a mark
    // at the very top).
    const double gridRows = std::max(1.0, std::round(Ratio));
    const QRect unit(0, PlotTextGap, metrics.horizontalAdvance(QStringLiteral("Volts")),
                     metrics.height());
    for (const TVoltMark &mark :
         RangeVoltMarks(VoltRange, area.height(), VoltLabelSpacing(Font), LaidOutSeparator)) {
        const double y = YOf(mark.tenthMicrovolts);
        const double firstRow = std::floor(y * Ratio) - gridRows + 1;
        painter.fillRect(QRectF(Inside.left(), firstRow / Ratio, Inside.width(), gridRows / Ratio),
                         PlotGridColour);
        painter.setPen(palette.color(QPalette::WindowText));
        const QRect label(0, static_cast<int>(y) - metrics.height() / 2, area.left() - PlotTextGap,
                          metrics.height());
        const int width = metrics.horizontalAdvance(mark.text);
        if (unit.intersects(label.adjusted(label.width() - width, 0, 0, 0)))
            continue;
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, mark.text);
    }
    // Time marks under the plot: ticks outside the frame, labels centred under them but kept
    // within the plot.
    for (const TTimeMark &mark : marks) {
        painter.setPen(PlotAxisColour);
        painter.drawLine(mark.x, area.bottom() + 1, mark.x, area.bottom() + PlotTickLength);
        const int width = metrics.horizontalAdvance(mark.text);
        const int left = std::max(0, std::min(mark.x - width / 2, Size.width() - width));
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(QRect(left, area.bottom() + PlotTickLength, width, metrics.height()),
                         Qt::AlignCenter, mark.text);
    }

    // The unit above the voltage labels, the legend above the plot's right end.
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(QRect(0, PlotTextGap, area.left() + 40, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Volts"));
    int x = area.right();
    for (int channel = ChannelCount - 1; channel >= 0; --channel) {
        const QString text = QStringLiteral("Ch %1").arg(channel);
        x -= metrics.horizontalAdvance(text);
        const int y = PlotTextGap + metrics.height() / 2;
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(QRect(x, PlotTextGap, metrics.horizontalAdvance(text), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        x -= PlotTextGap + LegendLineWidth;
        painter.fillRect(QRect(x, y - 1, LegendLineWidth, 3),
                         PlotChannelColours[static_cast<std::size_t>(channel)]);
        x -= 3 * PlotTextGap;
    }
}

void DrawCursorLine(QPainter &painter, const QRect &dataArea, int x) {
    if (x >= dataArea.left() && x <= dataArea.right())
        painter.fillRect(QRect(x, dataArea.top(), 1, dataArea.height()), PlotCursorColour);
}

void DrawReadout(QPainter &painter, const QPalette &palette, const QRect &area,
                 const QString &text) {
    painter.fillRect(area, palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, text);
}
