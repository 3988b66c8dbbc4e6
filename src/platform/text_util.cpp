#include "platform/text_util.h"

#include <charconv>

namespace zelvane::platform {

std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return std::string(text.substr(b, e - b));
}

std::vector<std::string> splitKeepEmpty(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    unsigned long long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    if (!negative && value > static_cast<unsigned long long>(INT64_MAX))
        return std::nullopt;
    if (negative && value > static_cast<unsigned long long>(INT64_MAX) + 1ULL)
        return std::nullopt;
    return negative ? static_cast<long long>(0ULL - value) : static_cast<long long>(value);
}

std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TextBetween(std::string_view text, std::string_view first, std::string_view second) {
    if (text.empty())
        return {};
    size_t a = text.find(first);
    if (a == std::string_view::npos)
        return {};
    a += first.size();
    size_t b = text.find(second, a);
    if (b == std::string_view::npos)
        return {};
    return std::string(text.substr(a, b - a));
}

std::string redactQueryValue(std::string_view url, std::string_view name) {
    std::string out(url);
    std::string key = std::string(name) + "=";
    size_t pos = 0;
    while ((pos = out.find(key, pos)) != std::string::npos) {
        bool atParam = pos > 0 && (out[pos - 1] == '?' || out[pos - 1] == '&');
        size_t valueStart = pos + key.size();
        if (!atParam) {
            pos = valueStart;
            continue;
        }
        size_t valueEnd = out.find_first_of("&#", valueStart);
        if (valueEnd == std::string::npos)
            valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "***");
        pos = valueStart + 3;
    }
    return out;
}

} // namespace zelvane::platform
