#include "platform/debug_output.h"

#include "platform/debug_secrets.h"
#include "platform/win_support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zelvane::platform {

namespace {

bool toStandardError() {
    static const bool enabled = [] {
        const char* v = std::getenv("ZELVANE_DEBUG");
        return v && std::string(v) == "1";
    }();
    return enabled;
}

} // namespace

// The debugger output always takes the lines on Windows: a debugger or a viewer may listen at any time.
bool debugOutputEnabled() {
    return true;
}

void hideInDebugOutput(std::string_view secret) {
    debug_secrets::remember(secret);
}

void debugOutput(std::string_view view) {
    const std::string text = debug_secrets::masked(view);
    std::wstring line = win::widen(text);
    line += L'\n';
    ::OutputDebugStringW(line.c_str());
    if (!toStandardError())
        return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace zelvane::platform
