#pragma once
// A Sleeper that records the pauses it is asked for and returns at once.

#include "platform/sleeper.h"

#include <mutex>
#include <vector>

namespace zelvane::test {

class RecordingSleeper final : public platform::Sleeper {
public:
    void sleepMs(long long ms) override {
        std::lock_guard lock(mutex_);
        pauses_.push_back(ms);
    }
    std::vector<long long> pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        pauses_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<long long> pauses_;
};

} // namespace zelvane::test
