#pragma once
// Reading members of the service answers, shared by the local and online API code. Internal header.
// The answers themselves are read with base::readJsonLenient.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zelvane::profileservice::detail {

// The text of member `name` of an object: a string as it is, another non-null value as its JSON text;
// nothing when the member is absent or null.
std::optional<std::string> memberText(const nlohmann::ordered_json& object, const char* name);

} // namespace zelvane::profileservice::detail
