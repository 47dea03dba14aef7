/*
 * Keeps one process-wide clock that starts as the real local time and can be swapped.
 */
#include "LocalClock.h"

namespace {
const LocalClock kRealClock = [] { return QDateTime::currentDateTime(); };
LocalClock& Current() {
    // Built on first use, then replaced in place.
    static LocalClock clock = kRealClock;
    return clock;
}
} // namespace

QDateTime LocalNow() {
    return Current()();
}

const LocalClock& ApplicationClock() {
    return Current();
}

void SetApplicationClock(LocalClock clock) {
    Current() = clock ? std::move(clock) : kRealClock;
}
