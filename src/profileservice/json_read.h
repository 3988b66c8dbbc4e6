#pragma once
// Lenient reading of the service answers, shared by the local and online API code. Internal header.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::profileservice::detail {

// The first JSON value of text; text after it is ignored, as the services' answers may carry some.
// Nothing when text does not start with a JSON value (after white space).
std::optional<nlohmann::ordered_json> readJsonLenient(std::string_view text);

// The text of member `name` of an object: a string as it is, another non-null value as its JSON text;
// nothing when the member is absent or null.
std::optional<std::string> memberText(const nlohmann::ordered_json& object, const char* name);

} // namespace zelvane::profileservice::detail
