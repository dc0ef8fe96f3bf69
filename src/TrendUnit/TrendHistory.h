// The readings of the last ten minutes, kept from the first Go whether or not the trend window
// is open. Each reading costs a copy into a ring that, once it holds ten minutes, allocates no
// more; a stop or a failed scan starts a new run, so no line is drawn across time without readings.
#pragma once

#include "core/Reading.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TTrendSample {
    std::int64_t monotonicNs = 0;
    std::array<std::uint16_t, ChannelCount> counts{};
    bool startsRun = false; // no line joins it to the sample before
};

class TTrendHistory {
  public:
    static constexpr std::int64_t KeptNs = 600'000'000'000; // ten minutes
    // Ten minutes of 200 ms ticks, with room for a few early ones; grown (up to four times) only
    // if readings ever come faster, and then the oldest give way.
    static constexpr std::size_t FirstCapacity = 3'072;
    static constexpr std::size_t MostCapacity = 4 * FirstCapacity;

    // A good reading is kept; a failed one only ends the run.
    void Add(const TReading &reading);
    // Polling stopped: the next reading starts a new run.
    void Stop();

    std::size_t Size() const { return Count; }
    std::size_t Capacity() const { return Ring.size(); }
    // Entry 0 is the oldest.
    const TTrendSample &operator[](std::size_t index) const {
        return Ring[(Oldest + index) % Ring.size()];
    }
    // The index of the first sample taken at or after timeNs; Size() if there is none.
    std::size_t FirstFrom(std::int64_t timeNs) const;

  private:
    void DropOlderThan(std::int64_t timeNs);
    void Grow();

    std::vector<TTrendSample> Ring; // allocated at the first reading
    std::size_t Oldest = 0;
    std::size_t Count = 0;
    bool RunEnded = true;
};
