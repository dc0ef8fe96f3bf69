// adcview-log's command line: what a run is asked to do, or the one line that says what is wrong.
#pragma once

#include "metrics/ListenAddress.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class TRotation { None, Daily, Hourly };

struct TLogOptions {
    bool help = false;
    bool version = false;
    bool list = false;
    std::optional<int> slot; // none: the library's automatic device
    std::int64_t intervalMs = 200;
    QString output; // a file name (with date fields under rotation), or "-"
    bool append = false;
    TRotation rotation = TRotation::None;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> durationMs;
    bool stopOnError = false;
    std::optional<TListenAddress> metrics; // where to serve the metrics, when asked

    bool ToStandardOutput() const { return output == QLatin1String("-"); }
};

inline constexpr std::int64_t ShortestIntervalMs = 10;
inline constexpr std::int64_t LongestIntervalMs = 3'600'000;

struct TOptionsParse {
    TLogOptions options;
    QString error; // empty when the command line is good
};

// The arguments after the program's name.
TOptionsParse ParseLogOptions(const QStringList &arguments);

// The text of --help.
QString UsageText();
