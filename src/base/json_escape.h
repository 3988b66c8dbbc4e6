#pragma once
// The JSON string form that scripts and WebDriver bodies use: the quotation mark, backslash and solidus
// escaped ("\"", "\\", "\/"), \b \t \n \f \r, every other code unit below 32 and every UTF-16 code unit
// from 128 upwards as \u with four lower-case hexadecimal digits (a character outside the Basic
// Multilingual Plane as two escapes). The result is plain ASCII. Input is UTF-8; a byte that is not
// part of valid UTF-8 is written as \ufffd. Pure functions, any thread.

#include <string>
#include <string_view>

namespace zelvane::base {

// Appends the quoted, escaped form of text to out.
void appendJsonString(std::string& out, std::string_view text);

// The quoted, escaped form of text.
std::string jsonString(std::string_view text);

} // namespace zelvane::base
