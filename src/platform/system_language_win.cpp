#include "platform/system_language.h"

#include <windows.h>

namespace zelvane::platform {

std::string_view systemLanguageCode() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE ? "zh" : "en";
}

} // namespace zelvane::platform
