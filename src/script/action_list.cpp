#include "script/action_list.h"

#include "platform/json_escape.h"
#include "platform/text_util.h"
#include "script/action_catalogue.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <optional>

namespace zelvane::script {

namespace {

using Json = nlohmann::ordered_json;

// Parses the first complete JSON value at the start of text and ignores whatever follows it, as pasted
// scripts often carry trailing words or line breaks. Nothing when the text does not begin with a value.
std::optional<Json> parseLeadingValue(std::string_view text) {
    Json result;
    nlohmann::detail::json_sax_dom_parser<Json> builder(result, /*allow_exceptions=*/false);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/false);
    } catch (const nlohmann::json::exception&) {
        ok = false;
    }
    if (!ok || builder.is_errored() || result.is_discarded())
        return std::nullopt;
    return result;
}

void appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        platform::appendJsonString(out, value.get_ref<const Json::string_t&>());
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        out += value.dump();
        break;
    default:
        out += "null";
        break;
    }
}

// The compact text of a value in the script writer's form (same escaping as the content strings).
// Iterative, so a deeply nested value cannot exhaust the stack.
void appendCompact(std::string& out, const Json& root) {
    struct Frame {
        const Json* value;
        Json::const_iterator next;
    };
    std::vector<Frame> open;
    auto enter = [&](const Json& value) {
        if (value.is_array() || value.is_object()) {
            out += value.is_array() ? '[' : '{';
            open.push_back({&value, value.cbegin()});
        } else {
            appendScalar(out, value);
        }
    };
    enter(root);
    while (!open.empty()) {
        Frame& frame = open.back();
        const bool isArray = frame.value->is_array();
        if (frame.next == frame.value->cend()) {
            out += isArray ? ']' : '}';
            open.pop_back();
            continue;
        }
        if (frame.next != frame.value->cbegin())
            out += ',';
        if (!isArray) {
            platform::appendJsonString(out, frame.next.key());
            out += ':';
        }
        const Json& child = *frame.next;
        ++frame.next; // before enter(), which may grow the stack and move the frame
        enter(child);
    }
}

// The member "type" as a whole number: numbers rounded to the nearest (clamped to 64 bits), true as 1,
// a string holding a whole number as that number, everything else as 0.
long long typeCode(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<Json::number_integer_t>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<Json::number_unsigned_t>();
        return u > static_cast<Json::number_unsigned_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!(d < 9223372036854775808.0))
            return LLONG_MAX;
        if (d < -9223372036854775808.0)
            return LLONG_MIN;
        return std::llround(d);
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Json::value_t::string:
        return platform::parseWholeNumber(value.get_ref<const Json::string_t&>()).value_or(0);
    default:
        return 0;
    }
}

// The member "content" as text: a string unchanged, null empty, anything else its compact JSON text.
// A string is moved out of the parsed value, which is discarded afterwards.
std::string contentText(Json& value) {
    if (value.is_string())
        return std::move(value.get_ref<Json::string_t&>());
    if (value.is_null())
        return {};
    std::string text;
    appendCompact(text, value);
    return text;
}

// The action name of a code; a code outside the catalogue shows as its decimal number, which the writer
// turns back into that code, so such rows survive a round trip and the runner ignores them.
std::string actionText(long long code, std::string_view language) {
    if (code >= 0 && code < kActionTypeCount)
        return *ActionTypeName(static_cast<int>(code), language);
    return std::to_string(code);
}

// The code to write for a row's action text: the catalogue's, or a whole number outside the catalogue.
std::optional<long long> codeOfAction(std::string_view action) {
    if (auto code = ActionTypeFromName(action))
        return *code;
    auto number = platform::parseWholeNumber(platform::trimBlanks(action));
    if (number && (*number < 0 || *number >= kActionTypeCount))
        return number;
    return std::nullopt;
}

} // namespace

std::string ReadListViewToJson(const std::vector<ActionRow>& rows) {
    std::string out;
    out.reserve(2 + rows.size() * 32);
    out += '[';
    bool first = true;
    for (const ActionRow& row : rows) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"content\":";
        platform::appendJsonString(out, row.content);
        if (auto code = codeOfAction(row.action)) {
            out += ",\"type\":";
            out += std::to_string(*code);
        }
        out += '}';
    }
    out += ']';
    return out;
}

size_t ImportJsonConfig(std::vector<ActionRow>& rows, std::string_view text, std::string_view language) {
    std::optional<Json> parsed = parseLeadingValue(text);
    if (!parsed || !parsed->is_array())
        return 0;
    rows.reserve(rows.size() + parsed->size());
    size_t added = 0;
    for (Json& element : *parsed) {
        if (!element.is_object())
            break;
        auto type = element.find("type");
        auto content = element.find("content");
        if (type == element.end() || content == element.end())
            break;
        ActionRow row;
        row.action = actionText(typeCode(*type), language);
        row.content = contentText(*content);
        row.id = std::to_string(rows.size() + 1);
        rows.push_back(std::move(row));
        ++added;
    }
    return added;
}

bool isScriptArray(std::string_view text) {
    std::optional<Json> parsed = parseLeadingValue(text);
    return parsed && parsed->is_array();
}

} // namespace zelvane::script
