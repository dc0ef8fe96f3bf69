/*
 * Formats a voltage in integers: rounds to the last decimal shown, then splits whole volts from
 * the fraction.
 */
#include "Volts.h"

QString FixedVolts(std::uint64_t tenthMicrovolts, int decimals, QChar separator) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 7)
        decimals = 7;
    std::uint64_t step = 1;
    for (int i = decimals; i < 7; ++i)
        step *= 10;
    const std::uint64_t units = RoundHalfUp(tenthMicrovolts, step) / step; // in 10^-decimals V
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(units / scale);
    if (decimals == 0)
        return text;
    text += separator;
    const QString fraction = QString::number(units % scale);
    // 20'482'500 at 4 decimals gives units 20483 and remainder 483; one zero of padding makes
    // "2.0483".
    text += QString(decimals - fraction.size(), QLatin1Char('0'));
    text += fraction;
    return text;
}
