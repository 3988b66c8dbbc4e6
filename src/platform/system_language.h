#pragma once
// The user's interface language as the program's two: "zh" (Simplified Chinese) when the system's
// language is Chinese, "en" otherwise. Linux: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty; Windows: the primary language of GetUserDefaultUILanguage. Read anew at each call. Any thread.

#include <span>
#include <string_view>

namespace zelvane::platform {

std::string_view systemLanguageCode();

// The font families the window asks for after its own, in order, for text its own font has no glyphs for
// (the Chinese captions): on Windows "Microsoft YaHei" (Vista and later), then "SimSun" (every Windows that
// shows Chinese), so the captions do not depend on the fallback a system of another language picks; on
// Linux none (fontconfig finds one, such as WenQuanYi Micro Hei).
std::span<const std::string_view> chineseFontFamilies();

} // namespace zelvane::platform
