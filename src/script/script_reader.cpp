#include "script/script_reader.h"

#include "base/json_escape.h"
#include "base/json_read.h"
#include "base/number_text.h"
#include "script/action_catalogue.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>

namespace zelvane::script {

namespace {

using Json = nlohmann::ordered_json;

void appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        base::appendJsonString(out, value.get_ref<const Json::string_t&>());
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
            base::appendJsonString(out, frame.next.key());
            out += ':';
        }
        const Json& child = *frame.next;
        ++frame.next; // before enter(), which may grow the stack and move the frame
        enter(child);
    }
}

// "type" as the import reads it: numbers rounded to the nearest (clamped to 64 bits), true as 1, a string
// holding a whole number as that number, everything else as 0.
long long listTypeCode(const Json& value) {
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
        return base::parseInt32(value.get_ref<const Json::string_t&>()).value_or(0);
    default:
        return 0;
    }
}

// "type" as the run reads it: a JSON integer (a code beyond 32 bits is one the run does not know) or a
// string holding a whole number.
std::optional<long long> runTypeCode(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<Json::number_unsigned_t>();
        return u > static_cast<Json::number_unsigned_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_string())
        return base::parseInt32(value.get_ref<const std::string&>());
    return std::nullopt;
}

// "content" as text. A string is moved out of the parsed value, which is discarded afterwards.
std::string contentText(Json& value, ScriptReading reading) {
    if (value.is_string())
        return std::move(value.get_ref<Json::string_t&>());
    if (reading == ScriptReading::Run)
        return value.dump();
    if (value.is_null())
        return {};
    std::string text;
    appendCompact(text, value);
    return text;
}

} // namespace

std::string_view stepProblemText(StepProblem problem) {
    switch (problem) {
    case StepProblem::None:
        return {};
    case StepProblem::NotObject:
        return "a script entry is not an object";
    case StepProblem::NoType:
        return "a script entry has no \"type\"";
    case StepProblem::TypeNotWholeNumber:
        return "a script entry's \"type\" is not a whole number";
    case StepProblem::NoContent:
        return "a script entry has no \"content\"";
    }
    return {};
}

namespace {

ReadStep readElement(Json& element, ScriptReading reading) {
    ReadStep result;
    if (!element.is_object()) {
        result.problem = StepProblem::NotObject;
        return result;
    }
    auto type = element.find("type");
    if (type == element.end()) {
        result.problem = StepProblem::NoType;
        return result;
    }
    if (reading == ScriptReading::List) {
        result.step.type = ActionType{listTypeCode(*type)};
    } else {
        auto code = runTypeCode(*type);
        if (!code) {
            result.problem = StepProblem::TypeNotWholeNumber;
            return result;
        }
        result.step.type = ActionType{*code};
        if (result.step.type == ActionType::atRefresh || result.step.type == ActionType::atExitBrowser)
            return result;
    }
    auto content = element.find("content");
    if (content == element.end()) {
        result.problem = StepProblem::NoContent;
        return result;
    }
    result.step.content = contentText(*content, reading);
    return result;
}

} // namespace

std::optional<std::vector<ReadStep>> ReadScriptElements(std::string_view text, ScriptReading reading) {
    std::optional<Json> parsed;
    if (reading == ScriptReading::List)
        parsed = base::readJsonLenient(text);
    else if (base::jsonNestingWithin(text))
        parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    std::vector<ReadStep> elements;
    elements.reserve(parsed->size());
    for (Json& element : *parsed)
        elements.push_back(readElement(element, reading));
    return elements;
}

} // namespace zelvane::script
