/*
 * Turns step content into numbers, window size parts and typing units without touching a browser;
 * the two number readers both rest on base::parseInt32 and differ only in throwing a ReasonError
 * or returning the fallback.
 */
#include "runner/action_rules.h"

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "base/utf8.h"
#include "runner/reason.h"

#include <stdexcept>

namespace zelvane::runner {

int wholeNumberOrThrow(std::string_view text) {
    auto number = base::parseInt32(text);
    if (!number)
        throw ReasonError(Reason(ReasonId::NotWholeNumber, {text}));
    return static_cast<int>(*number);
}

int wholeNumberOr(std::string_view text, int fallback) {
    auto number = base::parseInt32(text);
    if (!number)
        return fallback;
    return static_cast<int>(*number);
}

std::vector<std::string> splitWindowSize(std::string_view content) {
    char separator = ',';
    // The first separator found in this order of checks wins, wherever it stands: for "800x600,1"
    // the comma is chosen, giving "800x600" and "1".
    if (content.find(',') != std::string_view::npos)
        separator = ',';
    else if (content.find(';') != std::string_view::npos)
        separator = ';';
    else if (content.find('x') != std::string_view::npos)
        separator = 'x';
    else if (content.find('|') != std::string_view::npos)
        separator = '|';
    return base::splitKeepEmpty(content, separator);
}

std::vector<std::string> typingUnits(std::string_view content) {
    std::string text;
    text.reserve(content.size());
    // Line breaks become U+0013 before the UTF-8 cut, so "a\r\nb" gives three units, a, U+0013 and
    // b, and a lone "\r" is kept as it is.
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
            text += '\x13';
            ++i;
        } else if (content[i] == '\n') {
            text += '\x13';
        } else {
            text += content[i];
        }
    }
    std::vector<std::string> units;
    // One code point a request; a byte that is not valid UTF-8 goes alone.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        // decodeUtf8 moves i past one code point, or past the single byte that does not start one;
        // the unit is the bytes between the old and the new i.
        base::decodeUtf8(text, i);
        units.emplace_back(text.substr(start, i - start));
    }
    return units;
}

} // namespace zelvane::runner
