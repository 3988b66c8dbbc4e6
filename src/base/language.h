#pragma once
// The two languages every user-facing text of the program comes in. The names the language box shows and
// the codes the command line takes are script's (script/language.h). Pure, any thread.

namespace zelvane::base {

enum class Language { English = 0, SimplifiedChinese = 1 };

} // namespace zelvane::base
