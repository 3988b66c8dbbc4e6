#pragma once
// Text in a declared charset (an HTTP answer's "charset=") to UTF-8. Linux: iconv, which knows every
// charset glibc has; Windows: the system's code pages, for the charsets named in the table of
// charset_win.cpp. Pure, any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::platform {

// The bytes converted from charset (a lower-case name) to UTF-8; nothing when the charset is not known
// here or the bytes are not valid in it.
std::optional<std::string> charsetToUtf8(std::string_view bytes, const std::string& charset);

} // namespace zelvane::platform
