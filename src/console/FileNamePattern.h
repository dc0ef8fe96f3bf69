// File names with date fields for rotated logs: %Y (year), %m (month), %d (day), %H (hour) and
// %% (a percent sign), filled from a row's local time as its time column writes it.
#pragma once

#include <QString>

// The name for a row whose time column says localIsoTime ("2026-03-29T01:59:59.800+01:00").
QString ExpandFileName(const QString &pattern, const QString &localIsoTime);

bool HasDateFields(const QString &pattern);
// A name that changes with every local day: the year, the month and the day.
bool NameChangesDaily(const QString &pattern);
// ... and with every local hour.
bool NameChangesHourly(const QString &pattern);
// The first "%x" that is not one of the fields above; empty when there is none.
QString BadDateField(const QString &pattern);
