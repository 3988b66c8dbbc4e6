#pragma once
// Text in a named character set turned into UTF-8: iconv on Linux, the system's code pages on Windows.
// Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::platform {

// bytes read as charset (a name as a Content-Type gives it, lower case: "gbk", "windows-1252",
// "iso-8859-1", "shift_jis", ...) and written as UTF-8; nothing when the system does not know the
// charset or the bytes are not valid in it.
std::optional<std::string> charsetToUtf8(std::string_view bytes, const std::string& charset);

} // namespace zelvane::platform
