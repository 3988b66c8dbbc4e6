#pragma once
// Every pause of a run goes through a Sleeper, so tests can record the exact pauses instead of waiting.
// realSleeper() really sleeps; a negative or zero pause returns at once. Thread-safe.

#include <chrono>

namespace zelvane::platform {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(long long ms) = 0;
};

// The process-wide sleeper that really waits.
Sleeper& realSleeper();

} // namespace zelvane::platform
