#pragma once
// The log texts IDS_1 to IDS_7 in English and Simplified Chinese. The current language is atomic: the
// window switches it on the main thread while a runner thread looks texts up.

#include "script/language.h"

#include <atomic>
#include <string>

namespace zelvane::runner {

using script::Language;

// The log texts by their names in the string table.
enum class StringId { IDS_1, IDS_2, IDS_3, IDS_4, IDS_5, IDS_6, IDS_7 };

class StringTable {
public:
    explicit StringTable(Language language = Language::SimplifiedChinese) : language_(language) {}

    void setLanguage(Language language) { language_.store(language, std::memory_order_relaxed); }
    Language language() const { return language_.load(std::memory_order_relaxed); }

    // The text of id in the current language, or in the given one.
    std::string lookup(StringId id) const;
    static std::string lookup(StringId id, Language language);

private:
    std::atomic<Language> language_;
};

} // namespace zelvane::runner
