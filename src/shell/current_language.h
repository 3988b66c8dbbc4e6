#pragma once
// The program's current language, kept in one place: setting it switches the captions of every window
// (LanguageSwitcher's translators) and the log texts of the string table that the checks and the
// runners read, together. Simplified Chinese, the design language, until it is set. Nothing fails (see
// LanguageSwitcher for captions that cannot be loaded). Main thread only; the string table may be read
// from any thread while the language changes.

#include "runner/string_table.h"
#include "script/language.h"
#include "shell/language_switcher.h"

namespace zelvane::shell {

class CurrentLanguage {
public:
    CurrentLanguage();
    CurrentLanguage(const CurrentLanguage&) = delete;
    CurrentLanguage& operator=(const CurrentLanguage&) = delete;

    script::Language language() const { return switcher_.language(); }
    // Captions and log texts both; setting the current language again does nothing.
    void setLanguage(script::Language language);

    // The log texts in the current language; lives as long as this object.
    const runner::StringTable& strings() const { return strings_; }

    // The language of an index of the language box (LanguageSwitcher::languageNames): 1 is Simplified
    // Chinese, any other English.
    static script::Language ofBoxIndex(int index);

private:
    LanguageSwitcher switcher_;
    runner::StringTable strings_;
};

} // namespace zelvane::shell
