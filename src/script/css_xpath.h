#pragma once
// Simple CSS selectors as XPath 1.0, for imported recordings whose only usable locator is CSS: compounds of
// a tag (or "*"), "#id", ".class" and attribute tests ([a], [a=v], [a^=v], [a*=v], [a~=v]) joined by
// descendant (blank) or child (">") combinators. Anything else (pseudo-classes, sibling combinators,
// selector lists, escapes, "$=" which XPath 1.0 cannot say) is refused with the reason, never guessed.
// Pure functions, any thread.

#include "base/result.h"
#include "script/notice.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::script {

// The XPath, or why the selector was refused (a notice the caller shows in its language).
using CssConversion = base::Result<std::string, Notice>;

CssConversion cssToXPath(std::string_view css);

// The id when css is nothing but one "#id" (blanks around allowed), so a find by ID can replace it.
std::optional<std::string> cssIdOnly(std::string_view css);

// text as an XPath 1.0 string literal: in single or double quotes, or concat() when it holds both.
std::string xpathLiteral(std::string_view text);

} // namespace zelvane::script
