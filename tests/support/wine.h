#pragma once
// Whether a Windows test runs under Wine, for the few checks Wine cannot show (a part of the Windows API
// it leaves out); on a real Windows and on Linux they run.

#ifdef _WIN32
#include <winsock2.h> // before windows.h, which would otherwise bring the old winsock.h
#include <windows.h>
#endif

namespace zelvane::test {

inline bool runningUnderWine() {
#ifdef _WIN32 // Windows seam: Wine's ntdll has a function of its own that Windows' has not
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace zelvane::test
