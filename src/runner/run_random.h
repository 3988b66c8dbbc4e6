#pragma once
// The random parts of a run's pauses and of the driver port choice. A RandomSource gives a whole number
// from 0 to n - 1 for n > 0. The default is seeded from the clock; tests pass a fixed one so that the
// recorded pauses are exact. Used by the runner thread only.

#include <functional>

namespace zelvane::runner {

using RandomSource = std::function<int(int n)>;

// A source seeded from the clock.
RandomSource clockSeededRandom();

} // namespace zelvane::runner
