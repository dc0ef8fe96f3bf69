// The user's decimal separator, as the regional settings give it, read at start and re-read when
// the desktop announces a change.
#pragma once

#include <QChar>
#include <QString>

class QLocale;

// One character as it stands; anything longer, or nothing, gives '.'.
QChar SeparatorFromSetting(const QString &setting);

// The separator the reading texts use now.
QChar CurrentDecimalSeparator();

// Re-reads the separator from a locale (by default the system's).
void ReadDecimalSeparator();
void ReadDecimalSeparator(const QLocale &locale);
// Takes the separator from a setting as the system states it.
void UseDecimalSeparatorSetting(const QString &setting);
