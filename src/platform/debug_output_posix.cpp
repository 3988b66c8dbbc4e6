#include "platform/debug_output.h"

#include "platform/debug_secrets.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zelvane::platform {

bool debugOutputEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("ZELVANE_DEBUG");
        return v && std::string(v) == "1";
    }();
    return enabled;
}

void hideInDebugOutput(std::string_view secret) {
    if (debugOutputEnabled())
        debug_secrets::remember(secret);
}

void debugOutput(std::string_view view) {
    if (!debugOutputEnabled())
        return;
    const std::string text = debug_secrets::masked(view);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace zelvane::platform
