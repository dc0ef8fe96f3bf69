/*
 * Compares a fresh snapshot with the one behind the stored page and rewrites that string in place,
 * so a reference returned earlier shows the new page too.
 */
#include "ExpositionCache.h"

#include "Exposition.h"

TExpositionCache::TExpositionCache(const TMetricsState &runState)
    : state(runState), deviceInfo(DeviceInfoText(runState.Labels())) {
    page.reserve(2048);
}

const std::string &TExpositionCache::Page() {
    const TMetricsSnapshot now = state.Snapshot();
    if (!madeFrom || !SameNumbers(*madeFrom, now)) {
        WriteExposition(page, now, deviceInfo);
        madeFrom = now;
    }
    return page;
}
