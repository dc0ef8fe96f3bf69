// Who hears of each tick of a run besides the output (the metrics endpoint).
#pragma once

#include "core/Reading.h"

class TLogObserver {
  public:
    virtual ~TLogObserver() = default;
    // After each scan and its row: rowWritten is false when the row could not be written.
    virtual void ScanLogged(const TReading &reading, bool rowWritten) = 0;
};
