#pragma once
// The log texts IDS_1 to IDS_7 in English and Simplified Chinese. The current language is atomic: the
// window switches it on the main thread while a runner thread looks texts up.

#include <atomic>
#include <string>
#include <string_view>

namespace zelvane::runner {

enum class Language { English = 0, SimplifiedChinese = 1 };

// "English" or "Simplified Chinese", as the language box and ActionTypeName use them.
std::string_view languageName(Language language);

class StringTable {
public:
    explicit StringTable(Language language = Language::SimplifiedChinese) : language_(language) {}

    void setLanguage(Language language) { language_.store(language, std::memory_order_relaxed); }
    Language language() const { return language_.load(std::memory_order_relaxed); }
    std::string_view currentLanguageName() const { return languageName(language()); }

    // The text of an identifier ("IDS_1" … "IDS_7") in the current language; empty for an unknown one.
    std::string lookup(std::string_view id) const;
    static std::string lookup(std::string_view id, Language language);

private:
    std::atomic<Language> language_;
};

} // namespace zelvane::runner
