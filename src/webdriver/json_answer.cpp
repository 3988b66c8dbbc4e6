/*
 * Parses WebDriver answer text into Json under a nesting limit, turning any parse failure into
 * AnswerFormatError, and renders Json values back as text. readObject and readArray parse through
 * read and then check the top-level shape. valueText gives scalars as plain text and falls back to
 * compact JSON for objects and arrays. numberValue stores whole doubles as integers so they print
 * without a fraction.
 */
#include "webdriver/detail/json_answer.h"

#include "base/json_read.h"

#include <charconv>
#include <cmath>

namespace zelvane::webdriver::detail {

namespace {

// The depth check runs on the raw text before parsing; a parser exception is rethrown as
// AnswerFormatError carrying the parser's message.
Json read(std::string_view text) {
    if (!base::jsonNestingWithin(text))
        throw AnswerFormatError("answer nested more than " + std::to_string(base::kMaxJsonDepth) + " levels deep");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw AnswerFormatError(e.what());
    }
}

// Whole numbers below 2^53 are exact in a double and print without a fraction.
constexpr double kExactWhole = 9007199254740992.0;

} // namespace

Json readObject(std::string_view text) {
    Json j = read(text);
    if (!j.is_object())
        throw AnswerFormatError("answer is not a JSON object");
    return j;
}

Json readArray(std::string_view text) {
    Json j = read(text);
    if (!j.is_array())
        throw AnswerFormatError("not a JSON array: " + std::string(text.substr(0, 200)));
    return j;
}

std::string valueText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return value.get_ref<const std::string&>();
    case Json::value_t::null:
        return {};
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        double d = value.get<double>();
        // Both 0.0 and -0.0 compare equal to 0, so negative zero also prints as "0".
        if (d == 0)
            return "0";
        // For example, 3.0 prints as "3", while 2.5 and 1e16 (not below 2^53) go on to to_chars.
        if (std::trunc(d) == d && std::fabs(d) < kExactWhole)
            return std::to_string(static_cast<long long>(d));
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
        // to_chars without a format gives the shortest text that reads back to the same double; if
        // it fails, compact JSON is used instead.
        return ec == std::errc() ? std::string(buf, end) : compact(value);
    }
    default:
        return compact(value);
    }
}

std::string compact(const Json& value) {
    // An indent of -1 gives a single line; the replace handler substitutes invalid UTF-8 instead
    // of throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string indented(const Json& value) {
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

Json numberValue(double value) {
    if (std::trunc(value) == value && std::fabs(value) < kExactWhole)
        return static_cast<long long>(value);
    return value;
}

} // namespace zelvane::webdriver::detail
