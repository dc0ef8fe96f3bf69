/*
 * Turns a 16-bit count into the texts of a row, with integer arithmetic only. VoltsText and
 * ReadingText allocate the string uninitialized at its final length, and the writers fill it
 * through an advancing pointer, so the lengths given there must match what the writers put down.
 * The overloads without a separator take the current one.
 */
#include "ReadingText.h"

#include "DecimalSeparator.h"
#include "core/Volts.h"

#include <algorithm>

namespace {
constexpr std::uint32_t OneVolt = TenthMicrovoltsPerVolt;
constexpr std::uint32_t TenthVolt = 1'000'000;
constexpr std::uint32_t FourthDecimal = 1'000; // 0.0001 V

// The rounding step that leaves three significant digits; below 0.1 V the fourth decimal is the
// limit, so fewer digits remain.
constexpr std::uint32_t StepFor(std::uint32_t tenthMicrovolts) {
    if (tenthMicrovolts >= OneVolt)
        return 100'000; // 0.01 V
    if (tenthMicrovolts >= TenthVolt)
        return 10'000; // 0.001 V
    return FourthDecimal;
}

const char HexDigits[] = "0123456789ABCDEF";

// Writes the volts figure, six characters, and returns the position after it.
QChar *WriteVolts(QChar *out, std::uint16_t count, QChar separator) {
    const std::uint32_t exact = TenthMicrovolts(count);
    // Count 0x8000 is 20,480,000 here; the step of 100,000 rounds it to 20,500,000, which is
    // 20,500 ten-thousandths and reads 2.0500.
    const std::uint32_t step = StepFor(exact);
    const auto rounded = static_cast<std::uint32_t>(RoundHalfUp(exact, step));
    const std::uint32_t tenThousandths = rounded / FourthDecimal; // at most 41,000
    *out++ = QLatin1Char(static_cast<char>('0' + tenThousandths / 10'000));
    *out++ = separator;
    *out++ = QLatin1Char(static_cast<char>('0' + tenThousandths / 1'000 % 10));
    *out++ = QLatin1Char(static_cast<char>('0' + tenThousandths / 100 % 10));
    *out++ = QLatin1Char(static_cast<char>('0' + tenThousandths / 10 % 10));
    *out++ = QLatin1Char(static_cast<char>('0' + tenThousandths % 10));
    return out;
}

template <std::size_t Size> QChar *WriteLatin1(QChar *out, const char (&text)[Size]) {
    // Stops before the literal's closing null, which must not enter the text.
    for (std::size_t i = 0; i + 1 < Size; ++i)
        *out++ = QLatin1Char(text[i]);
    return out;
}
} // namespace

QString VoltsText(std::uint16_t count, QChar separator) {
    QString text(6, Qt::Uninitialized);
    WriteVolts(text.data(), count, separator);
    return text;
}

QString VoltsText(std::uint16_t count) {
    return VoltsText(count, CurrentDecimalSeparator());
}

// Built in place, in one allocation: the tick makes two of these five times a second.
QString ReadingText(int channel, std::uint16_t count, QChar separator) {
    // Channels 0 to 9 need no string of their own: an empty number marks them and the digit is
    // written directly.
    const QString number = channel >= 0 && channel <= 9 ? QString() : QString::number(channel);
    // The fixed 30 are "Ch " 3, ": " 2, hex 4, " Counts, " 9, volts 6 and " Volts" 6.
    QString text(30 + (number.isEmpty() ? 1 : number.size()), Qt::Uninitialized);
    QChar *out = WriteLatin1(text.data(), "Ch ");
    if (number.isEmpty())
        *out++ = QLatin1Char(static_cast<char>('0' + channel));
    else
        out = std::copy(number.cbegin(), number.cend(), out);
    out = WriteLatin1(out, ": ");
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = QLatin1Char(HexDigits[(count >> shift) & 0xF]);
    out = WriteLatin1(out, " Counts, ");
    out = WriteVolts(out, count, separator);
    WriteLatin1(out, " Volts");
    return text;
}

QString ReadingText(int channel, std::uint16_t count) {
    return ReadingText(channel, count, CurrentDecimalSeparator());
}
