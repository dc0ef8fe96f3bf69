/*
 * Keeps the separator as one file-wide value. Both ways of setting it end in
 * UseDecimalSeparatorSetting, and the first request reads the system locale if nothing has been
 * stored by then.
 */
#include "DecimalSeparator.h"

#include <QLocale>

namespace {
QChar Current = QLatin1Char('.');
bool Read = false;
} // namespace

QChar SeparatorFromSetting(const QString &setting) {
    // The texts reserve exactly one position for it.
    return setting.size() == 1 ? setting.front() : QLatin1Char('.');
}

QChar CurrentDecimalSeparator() {
    if (!Read)
        ReadDecimalSeparator();
    return Current;
}

void ReadDecimalSeparator() {
    ReadDecimalSeparator(QLocale::system());
}

void ReadDecimalSeparator(const QLocale &locale) {
    UseDecimalSeparatorSetting(locale.decimalPoint());
}

void UseDecimalSeparatorSetting(const QString &setting) {
    Current = SeparatorFromSetting(setting);
    Read = true;
}
