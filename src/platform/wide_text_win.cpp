/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page functions, maps Win32 error codes to
 * texts, and starts Winsock once. Each conversion first asks for the needed length, then converts
 * into a buffer of exactly that size. errorText hands the system's message to narrow.
 */
#include "platform/win_support.h"

#include <winsock2.h>
#include <windows.h>

#include <mutex>

namespace zelvane::platform::win {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    // With no output buffer the call returns the number of UTF-16 units needed; 0 means the
    // conversion failed.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed size query yields an empty string instead of a negative length.
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                              nullptr);
    return text;
}

std::string errorText(unsigned long code) {
    switch (code) {
    // The common causes get fixed texts, the same whatever the system's language; every other code
    // goes to FormatMessageW.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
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
    // message language.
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
    // A function-local static is initialised exactly once even under concurrent calls, and its
    // result, failure included, is kept, so WSAStartup is never retried.
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

} // namespace zelvane::platform::win
