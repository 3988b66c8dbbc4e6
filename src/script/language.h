#pragma once
// The two user-interface languages and their one table of names: the name the language box shows (and
// that config.ini's index points into, in this order) and the short code the command line takes.
// Pure, any thread.

#include "base/language.h"

#include <array>
#include <optional>
#include <string_view>

namespace zelvane::script {

using base::Language;

struct LanguageInfo {
    Language language;
    std::string_view name; // as the language box shows it
    std::string_view code; // as --lang takes it
};

// In language box order: the index of an entry is its box index.
inline constexpr std::array<LanguageInfo, 2> kLanguages{{
    {Language::English, "English", "en"},
    {Language::SimplifiedChinese, "Simplified Chinese", "zh"},
}};

constexpr std::string_view languageName(Language language) {
    for (const auto& info : kLanguages)
        if (info.language == language)
            return info.name;
    return kLanguages[0].name;
}

// The language of a box name or of a --lang code; nothing for any other text.
constexpr std::optional<Language> languageFromName(std::string_view name) {
    for (const auto& info : kLanguages)
        if (info.name == name)
            return info.language;
    return std::nullopt;
}
constexpr std::optional<Language> languageFromCode(std::string_view code) {
    for (const auto& info : kLanguages)
        if (info.code == code)
            return info.language;
    return std::nullopt;
}

} // namespace zelvane::script
