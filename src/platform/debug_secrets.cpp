/*
 * Keeps remembered secrets in one mutex-guarded list, longest first, so masked replaces a longer
 * secret before a shorter one inside it can break it apart.
 */
#include "platform/debug_secrets.h"

#include <mutex>
#include <vector>

namespace zelvane::platform::debug_secrets {

namespace {

std::mutex mutex;
std::vector<std::string> hidden; // longest first

} // namespace

void remember(std::string_view secret) {
    if (secret.empty())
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

std::string masked(std::string_view view) {
    std::string text(view);
    std::lock_guard lock(mutex);
    // Each search resumes past the three asterisks just written, so a secret made of asterisks
    // cannot match its own mask forever.
    for (const auto& secret : hidden)
        for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos; at += 3)
            text.replace(at, secret.size(), "***");
    return text;
}

} // namespace zelvane::platform::debug_secrets
