#pragma once
// The local calendar time of a moment, thread-safe on every system (localtime_r on Linux, localtime_s on
// Windows).

#include <ctime>

namespace zelvane::platform {

inline std::tm localTime(std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    return local;
}

} // namespace zelvane::platform
