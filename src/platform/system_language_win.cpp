/*
 * Reads the user's interface language from Windows and supplies the two Chinese font families the
 * window falls back to.
 */
#include "platform/system_language.h"

#include <windows.h>

namespace zelvane::platform {

std::string_view systemLanguageCode() {
    // PRIMARYLANGID drops the sublanguage, so every Chinese variant gives "zh".
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE ? "zh" : "en";
}

std::span<const std::string_view> chineseFontFamilies() {
    // Static storage, so the returned span stays valid after the call.
    static constexpr std::string_view kFamilies[] = {"Microsoft YaHei", "SimSun"};
    return kFamilies;
}

} // namespace zelvane::platform
