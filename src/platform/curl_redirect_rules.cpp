/*
 * Limits the protocols a redirect may use by the request URL's scheme.
 */
#include "platform/curl_redirect_rules.h"

#include "base/ascii_text.h"

#include <curl/curl.h>

namespace zelvane::platform::detail {

void restrictRedirects(CURL* handle, std::string_view url) {
    // The scheme is compared case-insensitively; a URL shorter than eight characters counts as not
    // https.
    const bool secure = base::lowerAscii(url.substr(0, 8)) == "https://";
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
}

} // namespace zelvane::platform::detail
