#pragma once
// Texts with numbered placeholders %1 to %9, filled in one pass: a value that itself holds "%2" is
// inserted as it is, and a placeholder without a value stays as written. The string tables of the core
// (runner's StringTable, script's notices) fill their templates this way. Pure, any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvane::base {

// append(out, n) appends the value of placeholder n (0 for %1) to out; it is called only for n < count.
template <typename Append> std::string fillPlaceholders(std::string_view pattern, std::size_t count, Append&& append) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < count) {
                append(out, n);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace zelvane::base
