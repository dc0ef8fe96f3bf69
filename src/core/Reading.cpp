/*
 * Keeps one list of listeners for the whole program and passes readings and the end of polling to
 * them. Both notifications go through EachListener. The list holds plain pointers it does not own
 * and takes no lock, so adding, removing and notifying belong on one thread.
 */
#include "Reading.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// Built on first use, so that it exists however early a listener is added.
std::vector<TReadingListener *> &Listeners() {
    static std::vector<TReadingListener *> listeners;
    return listeners;
}
} // namespace

void AddReadingListener(TReadingListener *listener) {
    auto &listeners = Listeners();
    // Null and repeated additions are ignored; a listener is called once per notification.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void RemoveReadingListener(TReadingListener *listener) {
    auto &listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

bool HasReadingListeners() {
    return !Listeners().empty();
}

namespace {
// A listener may remove itself or another while being called: each is called only while it is
// still listening.
template <typename Call> void EachListener(Call call) {
    // The loop runs over a copy, since a call that changes the list would invalidate its
    // iterators. A listener added during a call is first called at the next notification.
    const std::vector<TReadingListener *> listeners = Listeners();
    for (TReadingListener *listener : listeners) {
        const auto &now = Listeners();
        if (std::find(now.begin(), now.end(), listener) != now.end())
            call(listener);
    }
}
} // namespace

void NotifyReading(TReading &reading) {
    // Stamped in the caller's own object, before the first listener sees it, so that all get the
    // same times.
    reading.wallMs = QDateTime::currentMSecsSinceEpoch();
    reading.monotonicNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    EachListener([&reading](TReadingListener *listener) { listener->ReadingTaken(reading); });
}

void NotifyPollingStopped() {
    EachListener([](TReadingListener *listener) { listener->PollingStopped(); });
}
