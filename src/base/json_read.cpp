#include "base/json_read.h"

#include <sstream>

namespace zelvane::base {

bool jsonNestingWithin(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            if (depth == 0 || --depth == 0)
                return true; // the first value ends here
            break;
        case '"':
            if (depth == 0)
                return true; // the first value is a string
            inString = true;
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            break;
        default:
            if (depth == 0)
                return true; // the first value is a scalar
            break;
        }
    }
    return true;
}

std::optional<nlohmann::ordered_json> readJsonLenient(std::string_view text) {
    if (!jsonNestingWithin(text))
        return std::nullopt;
    try {
        std::istringstream in{std::string(text)};
        nlohmann::ordered_json value;
        in >> value; // the stream reader stops after the first value
        return value;
    } catch (const nlohmann::ordered_json::exception&) {
        return std::nullopt;
    }
}

} // namespace zelvane::base
