#pragma once
// Small text helpers shared by every module. Texts are UTF-8 std::string throughout. Pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {

// Strips leading and trailing blanks and control characters (every byte up to and including 0x20).
std::string trimBlanks(std::string_view text);

// Splits at every occurrence of sep; empty parts are kept ("a;;b" gives three parts, "" gives one).
std::vector<std::string> splitKeepEmpty(std::string_view text, char sep);

// A whole decimal number with an optional sign and nothing else (no blanks): the only text that
// counts as a whole number. Nothing when the text is not one or does not fit in 64 bits.
std::optional<long long> parseWholeNumber(std::string_view text);

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

// The part after the first occurrence of `first` and before the next `second` after it; empty otherwise.
std::string TextBetween(std::string_view text, std::string_view first, std::string_view second);

// Replaces the value of every query parameter named `name` (e.g. "token") by "***", for logs and errors.
std::string redactQueryValue(std::string_view url, std::string_view name);

} // namespace zelvane::platform
