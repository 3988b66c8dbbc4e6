/*
 * Picks "zh" or "en" from the locale variables in their order of precedence, and names no extra
 * font families.
 */
#include "platform/system_language.h"

#include <cstdlib>
#include <cstring>

namespace zelvane::platform {

std::string_view systemLanguageCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // Only the first set, non-empty variable counts: "zh_CN.UTF-8" gives "zh", while "C" gives
        // "en" even if a later variable says Chinese.
        if (value && *value)
            return std::strncmp(value, "zh", 2) == 0 ? "zh" : "en";
    }
    return "en";
}

std::span<const std::string_view> chineseFontFamilies() {
    return {};
}

} // namespace zelvane::platform
