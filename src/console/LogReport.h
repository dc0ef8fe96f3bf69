// What adcview-log says on standard error: whole lines (start, stop, errors) always; on a
// terminal also a status line redrawn in place.
#pragma once

#include "core/Reading.h"

#include <QString>
#include <cstdint>
#include <optional>

struct TProgress {
    std::int64_t rows = 0;
    std::int64_t failedScans = 0;
    TReading last;
    std::int64_t elapsedMs = 0;
    std::optional<std::int64_t> leftMs; // with --duration
};

// "1234 rows, 0 failed | ch0 2.0480000 V  ch1 0.5000000 V | 0:04:07 | 0:55:53 left"
QString StatusText(const TProgress &progress);

class TLogReport {
  public:
    explicit TLogReport(bool onTerminal);
    // "adcview-log: <text>" on a line of its own.
    void Line(const QString &text);
    // Redraws the status line, at most a few times a second; nothing when not on a terminal.
    void Progress(const TProgress &progress, std::int64_t nowNs);
    // Takes the status line away, before the last lines.
    void ClearStatus();

  private:
    bool terminal;
    bool statusShown = false;
    std::int64_t lastDrawnNs = 0;
};
