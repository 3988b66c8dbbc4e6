/*
 * Creates one mt19937 seeded from the high-resolution clock and shares it among all copies of the
 * returned function, so every copy continues the same sequence.
 */
#include "runner/run_random.h"

#include <chrono>
#include <memory>
#include <random>

namespace zelvane::runner {

RandomSource clockSeededRandom() {
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return [engine](int n) {
        // An n of 1 or less gives 0 without drawing from the engine.
        if (n <= 1)
            return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(*engine);
    };
}

} // namespace zelvane::runner
