#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace zelvane::platform {

bool debugOutputEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("ZELVANE_DEBUG");
        return v && std::string(v) == "1";
    }();
    return enabled;
}

namespace {

std::mutex mutex;
std::vector<std::string> hidden; // longest first

} // namespace

void hideInDebugOutput(std::string_view secret) {
    if (secret.empty() || !debugOutputEnabled())
        return;
    std::lock_guard lock(mutex);
    for (const auto& known : hidden)
        if (known == secret)
            return;
    auto at = hidden.begin();
    while (at != hidden.end() && at->size() >= secret.size())
        ++at;
    hidden.insert(at, std::string(secret));
}

void debugOutput(std::string_view view) {
    if (!debugOutputEnabled())
        return;
    std::lock_guard lock(mutex);
    std::string text(view);
    for (const auto& secret : hidden)
        for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos; at += 3)
            text.replace(at, secret.size(), "***");
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace zelvane::platform
