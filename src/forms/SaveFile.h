// What the program's save dialogs propose, and how a file's failure reads in their messages.
#pragma once

#include <QString>
#include <cstdint>

// The user's documents folder (the home folder if there is none) and
// `stem`-YYYYMMDD-HHMMSS.`suffix` at the local time now: "adcview-20261216-223854.csv".
QString ProposedFilePath(const QString &stem, const QString &suffix);

// `stem`-YYYYMMDD-HHMMSS.`suffix` at the given instant (ms since the epoch) in the system's zone.
QString StampedFileName(const QString &stem, const QString &suffix, std::int64_t wallMs);

// A path as the system writes it (backslashes on Windows).
QString NativePath(const QString &path);

// The system's reason as the end of a sentence: Windows' own texts end with a full stop already.
QString ReasonSentence(QString reason);
