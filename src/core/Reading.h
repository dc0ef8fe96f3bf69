// One tick's reading, and whoever listens for readings besides the channel rows (the extras:
// the trend history, the recorder). With no listener the tick reads no clock and calls nothing.
#pragma once

#include "core/DeviceTypes.h"

#include <array>
#include <cstdint>

struct TReading {
    std::int64_t wallMs = 0;      // wall-clock time of the scan, ms since the Unix epoch (UTC)
    std::int64_t monotonicNs = 0; // std::chrono::steady_clock at the scan, in ns
    std::uint32_t error = 0;      // the scan's result: 0 for a good reading
    std::array<std::uint16_t, ChannelCount> counts{}; // channel n's count; all 0 on an error
};

class TReadingListener {
  public:
    virtual ~TReadingListener() = default;
    // After a tick: after the rows on a good scan; on a failed scan before Stop and its box.
    virtual void ReadingTaken(const TReading &reading) = 0;
    // After Stop's three steps (a press of Stop, or a failed scan): no reading until the next Go.
    virtual void PollingStopped() = 0;
};

// Listeners are called in the order they were added; a listener removes itself before it goes.
void AddReadingListener(TReadingListener *listener);
void RemoveReadingListener(TReadingListener *listener);
bool HasReadingListeners();

// Stamps the reading with the clocks' time now and hands it to every listener.
void NotifyReading(TReading &reading);
void NotifyPollingStopped();
