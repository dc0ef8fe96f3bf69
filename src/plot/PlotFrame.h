// A plot's frame for one size, font, device pixel ratio and volt range: where the frame and the
// data inside it lie, where a voltage lies, and the drawing of all but the data: the frame, the
// voltage grid and its labels, the time ticks and labels under the frame, the unit and the
// legend above it.
#pragma once

#include "VoltScale.h"

#include <QChar>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QPalette;

inline constexpr int PlotTextGap = 4;
inline constexpr int PlotTickLength = 4;

struct TTimeMark {
    int x = 0; // the tick's column
    QString text;
};

class TPlotFrame {
  public:
    // Lays the frame out in a plot of `size`: room above and below for a line of text, at the
    // left for the voltage labels, at the right `rightMargin` pixels (half the last time label).
    void LayOut(const QSize &size, const QFont &font, qreal ratio, const TVoltRange &range,
                QChar separator, int rightMargin);

    const QRect &PlotArea() const { return Framed; } // the frame included
    const QRect &DataArea() const { return Inside; } // inside the frame
    const TVoltRange &Range() const { return VoltRange; }
    QChar Separator() const { return LaidOutSeparator; }
    // The middle of a one-pixel line at that voltage.
    double YOf(std::uint32_t tenthMicrovolts) const;
    // The row above the frame from x = left to the frame's right edge, a line of text high: where
    // a readout replaces the legend.
    QRect TopRowFrom(int left) const;

    // Pixels between voltage labels: at least a line of text.
    static int VoltLabelSpacing(const QFont &font);

    // The whole plot but its data: the window's colour around a white inside, the grid and every
    // label; time marks as given.
    void Draw(QPainter &painter, const QPalette &palette,
              const std::vector<TTimeMark> &marks) const;

  private:
    QSize Size;
    QFont Font;
    qreal Ratio = 1;
    TVoltRange VoltRange;
    QChar LaidOutSeparator = QLatin1Char('.');
    QRect Framed;
    QRect Inside;
    double ZeroVoltY = 0; // the range's bottom: the middle of the inside's bottom device row
    double YPerTenthMicrovolt = 0; // up from there
};

// A cursor's line across the data at column x, and its readout right-aligned in `area`.
void DrawCursorLine(QPainter &painter, const QRect &dataArea, int x);
void DrawReadout(QPainter &painter, const QPalette &palette, const QRect &area,
                 const QString &text);
