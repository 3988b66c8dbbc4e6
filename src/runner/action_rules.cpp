#include "runner/action_rules.h"

#include "platform/text_util.h"

#include <limits>
#include <stdexcept>

namespace zelvane::runner {

int wholeNumberOrThrow(std::string_view text) {
    auto number = platform::parseWholeNumber(text);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<int>(*number);
}

int wholeNumberOr(std::string_view text, int fallback) {
    auto number = platform::parseWholeNumber(text);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*number);
}

std::vector<std::string> splitWindowSize(std::string_view content) {
    char separator = ',';
    if (content.find(',') != std::string_view::npos)
        separator = ',';
    else if (content.find(';') != std::string_view::npos)
        separator = ';';
    else if (content.find('x') != std::string_view::npos)
        separator = 'x';
    else if (content.find('|') != std::string_view::npos)
        separator = '|';
    return platform::splitKeepEmpty(content, separator);
}

namespace {

// Length of the UTF-8 sequence that starts at text[i], or 1 when it is not a valid one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace

std::vector<std::string> typingUnits(std::string_view content) {
    std::string text;
    text.reserve(content.size());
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
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8SequenceLength(text, i);
        units.emplace_back(text.substr(i, length));
        i += length;
    }
    return units;
}

} // namespace zelvane::runner
