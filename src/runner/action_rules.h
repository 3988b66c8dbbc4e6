#pragma once
// The text rules of the script steps that do not touch a browser: reading a whole number the way the
// steps do, splitting a window size, and cutting typed text into the units sent one request each.
// Pure functions, any thread. Conversions that must fail throw std::invalid_argument (a ReasonError).

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::runner {

// The text as a whole number (an optional sign and digits, nothing else, within int); throws
// std::invalid_argument naming the text otherwise.
int wholeNumberOrThrow(std::string_view text);

// The text as a whole number within int, or fallback when it is not one.
int wholeNumberOr(std::string_view text, int fallback);

// The window size content split at its separator: "," when it holds one, else ";", else "x" (lower
// case only), else "|", else ",". Blanks stay part of the parts.
std::vector<std::string> splitWindowSize(std::string_view content);

// The typed text as the units sent one request each: every CR LF pair and then every remaining LF
// becomes U+0013 (sent as Enter); then one Unicode character (code point) per unit. A byte that does not
// start valid UTF-8 is a unit of its own.
std::vector<std::string> typingUnits(std::string_view content);

} // namespace zelvane::runner
