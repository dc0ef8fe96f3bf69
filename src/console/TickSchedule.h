// Ticks on fixed deadlines from the start: tick n is due at start + n x interval, so that the
// rows of a day are as many as the interval makes. A tick that ends past later deadlines skips
// them: the next tick is the first deadline still ahead, never a burst to catch up.
#pragma once

#include <cstdint>

class TTickSchedule {
  public:
    TTickSchedule(std::int64_t startNs, std::int64_t intervalNs)
        : start(startNs), interval(intervalNs) {}

    std::int64_t Deadline() const { return start + tick * interval; }
    std::int64_t Tick() const { return tick; }

    // The tick due now is done at nowNs: on to the first deadline after nowNs.
    void Advance(std::int64_t nowNs) {
        ++tick;
        if (nowNs >= Deadline())
            tick = (nowNs - start) / interval + 1;
    }

  private:
    std::int64_t start;
    std::int64_t interval;
    std::int64_t tick = 0;
};
