#pragma once
// Which redirects a fetch may follow. Internal to the fetch helpers; declared apart so that the rule can
// be checked on a handle of its own.

#include <string_view>

typedef void CURL;

namespace zelvane::profileservice::detail {

// Sets the protocols a redirect of the request for url may lead to: https only when url is https, so an
// answer meant to be private never travels in clear; http or https otherwise.
void restrictRedirects(CURL* handle, std::string_view url);

} // namespace zelvane::profileservice::detail
