#pragma once
// Base64 with the standard alphabet ("+", "/", "=" padding), as drivers send screenshots.
// Decoding skips line breaks, blanks and tabs; anything else outside the alphabet, padding anywhere but
// at the end, a missing or surplus padding character, or a lone final character makes it fail
// (nothing, never a throw). Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::webdriver {

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

std::string base64Encode(const std::vector<std::uint8_t>& bytes);

} // namespace zelvane::webdriver
