#pragma once
// The user's interface language as the program's two: "zh" (Simplified Chinese) when the system's
// language is Chinese, "en" otherwise. Linux: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty; Windows: the primary language of GetUserDefaultUILanguage. Read anew at each call. Any thread.

#include <string_view>

namespace zelvane::platform {

std::string_view systemLanguageCode();

} // namespace zelvane::platform
