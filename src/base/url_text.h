#pragma once
// Texts of request addresses: percent-encoding of values, and the redaction of a secret query value
// for logs and errors. Pure functions, any thread.

#include <string>
#include <string_view>

namespace zelvane::base {

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

// Replaces the value of every query parameter named `name` (e.g. "token") by "***", for logs and errors.
std::string redactQueryValue(std::string_view url, std::string_view name);

} // namespace zelvane::base
