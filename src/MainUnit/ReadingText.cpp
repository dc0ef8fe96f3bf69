#include "ReadingText.h"

#include "DecimalSeparator.h"

namespace {
// Voltages in tenths of a microvolt: count x 625 is exact and fits 32 bits (at most 40,959,375).
constexpr std::uint32_t TenthMicrovoltsPerCount = 625;
constexpr std::uint32_t OneVolt = 10'000'000;
constexpr std::uint32_t TenthVolt = 1'000'000;
constexpr std::uint32_t FourthDecimal = 1'000; // 0.0001 V

constexpr std::uint32_t StepFor(std::uint32_t tenthMicrovolts) {
    if (tenthMicrovolts >= OneVolt)
        return 100'000; // 0.01 V
    if (tenthMicrovolts >= TenthVolt)
        return 10'000; // 0.001 V
    return FourthDecimal;
}

const char HexDigits[] = "0123456789ABCDEF";
} // namespace

QString VoltsText(std::uint16_t count, QChar separator) {
    const std::uint32_t exact = count * TenthMicrovoltsPerCount;
    const std::uint32_t step = StepFor(exact);
    const std::uint32_t rounded = (exact + step / 2) / step * step;
    const std::uint32_t tenThousandths = rounded / FourthDecimal; // at most 41,000
    const QChar text[6] = {
        QLatin1Char(static_cast<char>('0' + tenThousandths / 10'000)),
        separator,
        QLatin1Char(static_cast<char>('0' + tenThousandths / 1'000 % 10)),
        QLatin1Char(static_cast<char>('0' + tenThousandths / 100 % 10)),
        QLatin1Char(static_cast<char>('0' + tenThousandths / 10 % 10)),
        QLatin1Char(static_cast<char>('0' + tenThousandths % 10)),
    };
    return QString(text, 6);
}

QString VoltsText(std::uint16_t count) {
    return VoltsText(count, CurrentDecimalSeparator());
}

QString ReadingText(int channel, std::uint16_t count, QChar separator) {
    QString text;
    text.reserve(32);
    text += QLatin1String("Ch ");
    text += QString::number(channel);
    text += QLatin1String(": ");
    for (int shift = 12; shift >= 0; shift -= 4)
        text += QLatin1Char(HexDigits[(count >> shift) & 0xF]);
    text += QLatin1String(" Counts, ");
    text += VoltsText(count, separator);
    text += QLatin1String(" Volts");
    return text;
}

QString ReadingText(int channel, std::uint16_t count) {
    return ReadingText(channel, count, CurrentDecimalSeparator());
}
