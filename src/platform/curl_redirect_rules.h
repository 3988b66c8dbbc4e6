#pragma once
// Which redirects the libcurl HTTP client may follow. Internal to it; declared apart so that the rule can
// be checked on a handle of its own.

#include <string_view>

typedef void CURL;

namespace zelvane::platform::detail {

// Sets the protocols a redirect of the request for url may lead to: https only when url is https, so an
// answer meant to be private never travels in clear; http or https otherwise.
void restrictRedirects(CURL* handle, std::string_view url);

} // namespace zelvane::platform::detail
