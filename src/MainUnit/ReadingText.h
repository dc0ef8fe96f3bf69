// The text of one channel row: "Ch 0: 8000 Counts, 2.0500 Volts". Free of widgets.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// The volts figure of a count: one digit, the separator, four decimals ("2.0500"). The voltage
// (count x 62.5 uV, exact) is rounded half up to three significant digits, never finer than
// the fourth decimal.
QString VoltsText(std::uint16_t count, QChar separator);
QString VoltsText(std::uint16_t count);

// "Ch <channel>: <count as 4 upper-case hex digits> Counts, <VoltsText> Volts".
QString ReadingText(int channel, std::uint16_t count, QChar separator);
QString ReadingText(int channel, std::uint16_t count);
