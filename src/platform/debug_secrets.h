#pragma once
// The secrets that debug output masks (hideInDebugOutput), shared by each system's debug output.
// Thread-safe.

#include <string>
#include <string_view>

namespace zelvane::platform::debug_secrets {

// Remembers secret (ignored when empty or already known).
void remember(std::string_view secret);

// text with every remembered secret shown as ***, longest secrets first.
std::string masked(std::string_view text);

} // namespace zelvane::platform::debug_secrets
