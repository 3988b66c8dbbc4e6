#pragma once
// Lenient JSON reading of text from outside (pasted scripts, service answers): the first complete value
// counts and whatever follows it is ignored, as such texts often carry trailing words or line breaks.
// Text from outside is also bounded in nesting: writing or copying a value recurses once per level, so
// a value nested deeper than kMaxJsonDepth counts as "not JSON" wherever outside text is parsed.
// Pure functions, any thread.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace zelvane::base {

// Deepest nesting of arrays and objects accepted in text from outside.
inline constexpr std::size_t kMaxJsonDepth = 512;

// False when the first JSON value of text (after white space) opens more than maxDepth arrays and
// objects inside one another. Brackets inside strings do not count; text after the first value is not
// looked at. A cheap scan, no parse: text that is not JSON at all may still pass.
bool jsonNestingWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The first JSON value of text (after white space); text after it is ignored. Nothing when text does not
// start with a complete JSON value or that value is nested deeper than kMaxJsonDepth.
std::optional<nlohmann::ordered_json> readJsonLenient(std::string_view text);

} // namespace zelvane::base
