#include "platform/debug_output.h"

#include "platform/debug_output_system.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// What both systems share: the secrets masked in every line, and the copy on standard error when
// ZELVANE_DEBUG is 1. Where the lines go besides is each system's (debug_output_posix.cpp, _win.cpp).

namespace zelvane::platform {

namespace {

std::mutex secretsMutex;
std::vector<std::string> hidden; // longest first

void remember(std::string_view secret) {
    if (secret.empty())
        return;
    std::lock_guard lock(secretsMutex);
    for (const auto& known : hidden)
        if (known == secret)
            return;
    auto at = hidden.begin();
    while (at != hidden.end() && at->size() >= secret.size())
        ++at;
    hidden.insert(at, std::string(secret));
}

// text with every remembered secret shown as ***, longest secrets first.
std::string masked(std::string_view view) {
    std::string text(view);
    std::lock_guard lock(secretsMutex);
    for (const auto& secret : hidden)
        for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos; at += 3)
            text.replace(at, secret.size(), "***");
    return text;
}

} // namespace

bool debug_system::toStandardError() {
    static const bool enabled = [] {
        const char* v = std::getenv("ZELVANE_DEBUG");
        return v && std::string(v) == "1";
    }();
    return enabled;
}

void hideInDebugOutput(std::string_view secret) {
    if (debugOutputEnabled())
        remember(secret);
}

void debugOutput(std::string_view view) {
    if (!debugOutputEnabled())
        return;
    const std::string text = masked(view);
    debug_system::toDebugger(text);
    if (!debug_system::toStandardError())
        return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace zelvane::platform
