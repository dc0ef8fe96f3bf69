// What reading a recording's rows keeps from one row to the next: the day of the row before.
#pragma once

#include <cstdint>

// The date and offset of the row before, so that a row of the same day parses its time alone.
struct TRecordDay {
    char text[16] = {};       // "YYYY-MM-DD" and "+hh:mm"
    std::int64_t startMs = 0; // UTC ms of that date's local midnight
    bool known = false;
};
