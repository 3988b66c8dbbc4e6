#pragma once
// Helpers of the Windows sources of this module only (never included elsewhere): UTF-8 text inside the
// program, UTF-16 at the Windows boundary, and the system's error texts.

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvane::platform::win {

// UTF-8 to UTF-16 and back (base/utf8.h's converter); ill-formed input gives U+FFFD where it is ill-formed.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// A path as UTF-8 text (the form every message and report carries).
inline std::string pathText(const std::filesystem::path& path) { return narrow(path.native()); }

// The text for a Win32 error code, in the same words the Linux build uses for the common causes
// ("No such file or directory", "Permission denied", "Is a directory"), else the system's own message.
std::string errorText(unsigned long code);

// Starts Winsock once for the whole process (any thread), and leaves it running until the process ends;
// false when it cannot be started. Every socket of this module asks here first.
bool winsockReady();

} // namespace zelvane::platform::win
