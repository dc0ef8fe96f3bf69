// A plot cursor's readout: the line of text for a reading, and that line fitted into the row
// above the plot, where it replaces the legend.
#pragma once

#include "core/DeviceTypes.h"

#include <QChar>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>

// "<when>: Ch 0 1.2345 V, Ch 1 0.0021 V", the volts to four decimals as the statistics lines
// round them; with counts "<when>: Ch 0 19752 = 1.2345 V, Ch 1 ...".
QString ReadoutLineText(const QString &when, const std::array<std::uint16_t, ChannelCount> &counts,
                        QChar separator, bool withCounts = false);

// The readout as it fits a width: whole, else cut short at the right. Made once for a text and
// width, not again for each repaint; the line's head up to its first space (the reading's time,
// which changes most) is measured anew, the rest only when it changes.
class TReadoutFit {
  public:
    const QString &Fit(const QString &text, int width, const QFont &font);
    const QString &Fitted() const { return FittedText; }
    qreal FittedWidth() const { return Width; }
    bool Whole() const { return FittedText == Source; }
    // The part after the head, and its width: right-aligned, it stays put while the head changes.
    const QString &Tail() const { return TailText; }
    qreal TailWidth() const { return TailAdvance; }
    void Forget(); // measured in a font no longer used

  private:
    QString Source;
    int SourceWidth = -1;
    QString FittedText;
    qreal Width = 0;
    QString TailText;
    qreal TailAdvance = 0;
};
