#pragma once
// Lenient JSON reading of text from outside (pasted scripts, service answers): the first complete value
// counts and whatever follows it is ignored, as such texts often carry trailing words or line breaks.
// Pure function, any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zelvane::platform {

// The first JSON value of text (after white space); text after it is ignored. Nothing when text does not
// start with a complete JSON value.
std::optional<nlohmann::ordered_json> readJsonLenient(std::string_view text);

} // namespace zelvane::platform
