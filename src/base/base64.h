#pragma once
// Base64 with the standard alphabet, for the WebSocket handshake, screenshots and pictures in reports.
// Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::base {

// Base64 with the standard alphabet ("+", "/", "=" padding), without line breaks.
std::string base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

// Decoding skips line breaks, blanks and tabs; anything else outside the alphabet, padding anywhere but
// at the end, a missing or surplus padding character, or a lone final character makes it fail (nothing).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace zelvane::base
