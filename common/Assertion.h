#pragma once

#include <stdexcept>

// A broken precondition of our own code (a missing grid, list or combo): an exception whose text
// is the message alone, so the error report shows exactly that text.
class AssertionFailure : public std::logic_error {
public:
    explicit AssertionFailure(const char* message) : std::logic_error(message) {}
};

// Throws AssertionFailure with message when condition does not hold.
inline void Assert(bool condition, const char* message) {
    if (!condition)
        throw AssertionFailure(message);
}
