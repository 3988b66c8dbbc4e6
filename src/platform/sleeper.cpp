/*
 * realSleeper hands out one RealSleeper per process, built on first use; it holds no state, so
 * threads can share it.
 */
#include "platform/sleeper.h"

#include <thread>

namespace zelvane::platform {

namespace {

class RealSleeper final : public Sleeper {
public:
    void sleepMs(long long ms) override {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

} // namespace

Sleeper& realSleeper() {
    static RealSleeper sleeper;
    return sleeper;
}

} // namespace zelvane::platform
