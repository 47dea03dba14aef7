#pragma once

// One step of the waiting animation: 0, 10, ..., 90, then back to 0.
inline int NextProgressValue(int value) {
    return value >= 90 ? 0 : value + 10;
}
