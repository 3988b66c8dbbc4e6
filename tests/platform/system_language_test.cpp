/*
 * These tests check which language code systemLanguageCode gives. LC_ALL is read first, then
 * LC_MESSAGES, then LANG, and unset or empty variables are passed over. Only the Chinese locales
 * in the table give "zh"; German, English and nothing set give "en". The three variables are saved
 * before the table runs and restored afterwards, so the rest of the process sees them unchanged.
 */
#include "platform/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zelvane::platform {
namespace {

struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::string_view expected;
};

// A null value unsets the variable. An empty string is different: the variable stays set but
// empty.
void setOrUnset(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

TEST(SystemLanguage, TheFirstLocaleVariableSetDecides) {
    const LocaleCase cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, "en"},
        {"LANG Chinese", nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {"LANG Taiwanese Chinese", nullptr, nullptr, "zh_TW.UTF-8", "zh"},
        {"LANG German", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {"LC_MESSAGES before LANG", nullptr, "en_US.UTF-8", "zh_CN.UTF-8", "en"},
        {"LC_ALL before both", "zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "zh"},
        {"an empty one is passed over", "", "", "zh_CN.UTF-8", "zh"},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // had is kept apart from saved so that an unset variable is restored as unset, not as empty.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setOrUnset("LC_ALL", c.lcAll);
        setOrUnset("LC_MESSAGES", c.lcMessages);
        setOrUnset("LANG", c.lang);
        EXPECT_EQ(systemLanguageCode(), c.expected);
    }
    for (int i = 0; i < 3; ++i)
        setOrUnset(names[i], had[i] ? saved[i].c_str() : nullptr);
}

} // namespace
} // namespace zelvane::platform
