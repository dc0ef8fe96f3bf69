// The page for a run's latest numbers, made once for each change of them: a client scraping many
// times between two ticks gets the same bytes without the page being made again. Used from one
// thread (the server's).
#pragma once

#include "MetricsState.h"

#include <optional>
#include <string>

class TExpositionCache {
  public:
    explicit TExpositionCache(const TMetricsState &runState);

    const std::string &Page();

  private:
    const TMetricsState &state;
    const std::string deviceInfo;
    std::optional<TMetricsSnapshot> madeFrom;
    std::string page;
};
