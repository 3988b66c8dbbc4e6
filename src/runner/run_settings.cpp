#include "runner/run_settings.h"

#include "platform/text_util.h"

namespace zelvane::runner {

std::uint16_t portFromText(const std::string& text) {
    auto number = platform::parseWholeNumber(text);
    if (!number)
        return 35000;
    return static_cast<std::uint16_t>(static_cast<unsigned long long>(*number) & 0xFFFFu);
}

} // namespace zelvane::runner
