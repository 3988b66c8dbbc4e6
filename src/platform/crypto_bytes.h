#pragma once
// SHA-1 digests and cryptographically strong random bytes: OpenSSL on Linux, BCrypt on Windows. Any
// thread.

#include <array>
#include <cstddef>
#include <string_view>

namespace zelvane::platform {

using Sha1Digest = std::array<unsigned char, 20>;

Sha1Digest sha1(std::string_view data);

// Fills out with count random bytes; false when the system gives none (out is then unspecified).
bool randomBytes(unsigned char* out, std::size_t count);

} // namespace zelvane::platform
