#pragma once
// Internal to the WebDriver client: reading driver answers and writing values as the client shows them.
// Read failures throw AnswerFormatError (a WebDriverError), never the JSON library's own exceptions.

#include "webdriver/errors.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zelvane::webdriver::detail {

using Json = nlohmann::ordered_json;

// Reads text as a JSON object; throws AnswerFormatError for anything else.
Json readObject(std::string_view text);
// Reads text as a JSON array; throws AnswerFormatError for anything else.
Json readArray(std::string_view text);

// A value as the client hands it on: a string as is, numbers in decimal (whole numbers without a
// fraction, others in their shortest exact form), "true"/"false", null as empty text, arrays and
// objects as compact JSON text.
std::string valueText(const Json& value);

// Compact and indented JSON text. Text that is not valid UTF-8 is written with U+FFFD in its place
// instead of failing.
std::string compact(const Json& value);
std::string indented(const Json& value);

// A number as a JSON value: whole numbers become JSON integers, so 1000.0 is written 1000.
Json numberValue(double value);

} // namespace zelvane::webdriver::detail
