/*
 * Percent-encodes text and masks query values in request addresses, each by one pass that builds a
 * new string. percentEncode keeps letters, digits and "-._~" and writes every other byte as "%"
 * plus appendHex's form of it; redactQueryValue masks only values whose name follows "?" or "&".
 */
#include "base/url_text.h"

#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelvane::base {

std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            appendHex(out, c, 2, true);
        }
    }
    return out;
}

std::string redactQueryValue(std::string_view url, std::string_view name) {
    std::string out(url);
    std::string key = std::string(name) + "=";
    size_t pos = 0;
    while ((pos = out.find(key, pos)) != std::string::npos) {
        // A match counts only right after "?" or "&", so "mytoken=" or "token=" inside another
        // value is skipped; a match at the very start never counts.
        bool atParam = pos > 0 && (out[pos - 1] == '?' || out[pos - 1] == '&');
        size_t valueStart = pos + key.size();
        if (!atParam) {
            pos = valueStart;
            continue;
        }
        // The value runs to the next "&" or "#", or to the end: "?token=abc&x=1" becomes
        // "?token=***&x=1".
        size_t valueEnd = out.find_first_of("&#", valueStart);
        if (valueEnd == std::string::npos)
            valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "***");
        // The search resumes past the inserted "***", so the mask is never searched again.
        pos = valueStart + 3;
    }
    return out;
}

} // namespace zelvane::base
