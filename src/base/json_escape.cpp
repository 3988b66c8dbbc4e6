#include "base/json_escape.h"

#include "base/number_text.h"
#include "base/utf8.h"

#include <cstdint>

namespace zelvane::base {

namespace {

void appendUnit(std::string& out, std::uint32_t unit) {
    out += "\\u";
    appendHex(out, unit, 4);
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20)
                    appendUnit(out, c);
                else
                    out += static_cast<char>(c);
            }
            continue;
        }
        std::uint32_t cp = decodeUtf8(text, i);
        // Above U+FFFF a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
        // and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, 0xD800 + (cp >> 10));
            appendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUnit(out, cp);
        }
    }
    out += '"';
}

std::string jsonString(std::string_view text) {
    std::string out;
    // Two bytes for the quotes; escapes may still grow the string.
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

} // namespace zelvane::base
