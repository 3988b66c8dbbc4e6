/*
 * Fills a zeroed tm with localtime_s, which takes the target first.
 */
#include "platform/local_time.h"

namespace zelvane::platform {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

} // namespace zelvane::platform
