/*
 * Builds the cursor's line of text and caches how it fits a width. Fit returns its stored result
 * for the same text and width; the font is not compared, so Forget has to be called when the font
 * changes.
 */
#include "PlotReadout.h"

#include "core/Volts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>

QString ReadoutLineText(const QString &when, const std::array<std::uint16_t, ChannelCount> &counts,
                        QChar separator, bool withCounts) {
    QString text = when + QLatin1Char(':');
    for (std::size_t channel = 0; channel < counts.size(); ++channel) {
        const QString count = withCounts ? QStringLiteral(" %1 =").arg(counts[channel]) : QString();
        text += QStringLiteral("%1 Ch %2%3 %4 V")
                    .arg(channel == 0 ? QString() : QStringLiteral(","))
                    .arg(channel)
                    .arg(count)
                    .arg(FixedVolts(TenthMicrovolts(counts[channel]), 4, separator));
    }
    return text;
}

const QString &TReadoutFit::Fit(const QString &text, int width, const QFont &font) {
    if (text == Source && width == SourceWidth)
        return FittedText;
    Source = text;
    SourceWidth = width;
    const QFontMetricsF metrics(font);
    // Without a space indexOf gives -1, raised here to 0: the head is empty and the whole text is
    // the tail.
    const qsizetype headEnd = std::max<qsizetype>(0, text.indexOf(QLatin1Char(' ')));
    const QString tail = text.mid(headEnd);
    if (tail != TailText) {
        TailText = tail;
        TailAdvance = metrics.horizontalAdvance(tail);
    }
    Width = metrics.horizontalAdvance(text.left(headEnd)) + TailAdvance;
    FittedText = text;
    // Two parts measured apart may not add up exactly to the width of the whole line.
    if (Width > width - 1) { // near the edge, the whole line decides
        Width = metrics.horizontalAdvance(text);
        if (Width > width) {
            FittedText = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
            Width = metrics.horizontalAdvance(FittedText);
        }
    }
    return FittedText;
}

// No real width is -1, so the next Fit measures again.
void TReadoutFit::Forget() {
    SourceWidth = -1;
    TailText.clear();
}
