#pragma once
// The local calendar time of a moment, thread-safe on every system (localtime_r on Linux, localtime_s on
// Windows). Any thread.

#include <ctime>

namespace zelvane::platform {

std::tm localTime(std::time_t when);

} // namespace zelvane::platform
