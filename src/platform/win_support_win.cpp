/*
 * Implements the Windows helpers: UTF-8 and UTF-16 conversion through base's converter, Win32
 * error texts, and the one-time Winsock start-up. errorText passes the system's message through
 * narrow.
 */
#include "platform/win_support.h"

#include "base/utf8.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace zelvane::platform::win {

// Through base's converter, so the Windows boundary reads ill-formed text exactly as the rest of the
// program does (and as the Linux build's tests check it).
std::wstring widen(std::string_view utf8) {
    // The UTF-16 units come back as 16-bit integers and are copied one by one into wchar_t, which
    // is 16 bits on Windows.
    const std::vector<std::uint16_t> units = base::utf16Units(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view wide) {
    // Each wchar_t is copied into a char16_t so base's converter can read it.
    return base::utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

std::string errorText(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    // A sharing violation, a file held open elsewhere, also reads as denied.
    case ERROR_SHARING_VIOLATION:
        return "Permission denied";
    case ERROR_DIRECTORY:
        return "Not a directory";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    default:
        break;
    }
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, freed with LocalFree below; language 0 lets it choose the
    // language.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer ? narrow(std::wstring_view(buffer, length)) : std::string();
    if (buffer)
        ::LocalFree(buffer);
    // Strips the trailing period, line break and spaces of system messages.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    // A code without a message gives e.g. "system error 1234".
    return text.empty() ? "system error " + std::to_string(code) : text;
}

bool winsockReady() {
    // Initialised exactly once even under concurrent calls; a failed start-up is kept and never
    // retried.
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

} // namespace zelvane::platform::win
