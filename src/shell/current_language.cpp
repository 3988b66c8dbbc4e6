/*
 * Keeps captions and log texts on one language by passing each change to both the switcher and the
 * string table.
 */
#include "shell/current_language.h"

namespace zelvane::shell {

CurrentLanguage::CurrentLanguage() : strings_(switcher_.language()) {}

void CurrentLanguage::setLanguage(script::Language language) {
    switcher_.setLanguage(language);
    strings_.setLanguage(language);
}

script::Language CurrentLanguage::ofBoxIndex(int index) {
    return index == 1 ? script::Language::SimplifiedChinese : script::Language::English;
}

} // namespace zelvane::shell
