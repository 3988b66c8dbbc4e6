/*
 * Reads the port field: text that is not a number gives the default port, otherwise only the low
 * 16 bits count, so 65537 gives 1 and -1 gives 65535.
 */
#include "runner/run_settings.h"

#include "base/number_text.h"

namespace zelvane::runner {

std::uint16_t portFromText(const std::string& text) {
    auto number = base::parseInt32(text);
    if (!number)
        return RunSettings{}.FBrennixPort;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number) & 0xFFFFu);
}

} // namespace zelvane::runner
