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

// The system's 8-bit code page as a name charsetToUtf8 takes: on Windows "cp" and the ANSI code page
// (GetACP: "cp936" on a Chinese system, whose text is GBK; "utf-8" where that is set to UTF-8); on Linux
// the codeset of the locale the environment names (LC_ALL, LC_CTYPE, LANG), lower case, "utf-8" for UTF-8
// and when the locale names none.
std::string systemCharset();

} // namespace zelvane::platform
