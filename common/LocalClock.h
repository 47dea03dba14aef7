#pragma once

#include <QDateTime>

#include <functional>

// The local date and time now; passed in so documents can be built against a fixed clock.
using LocalClock = std::function<QDateTime()>;

// The application's one clock: the real local time unless a test has set another.
QDateTime LocalNow();
const LocalClock& ApplicationClock();
// An empty clock puts the real one back.
void SetApplicationClock(LocalClock clock);
