/*
 * Fills a zeroed tm with localtime_r, which uses no shared storage.
 */
#include "platform/local_time.h"

namespace zelvane::platform {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

} // namespace zelvane::platform
