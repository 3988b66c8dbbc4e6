/*
 * Works out the driver port, the parts of the debugger address and the browser's major version
 * from its /json/version answer; only the port search reaches outside, through isFree and the
 * Sleeper.
 */
#include "runner/attach_rules.h"

#include "base/ascii_text.h"
#include "base/json_read.h"
#include "runner/action_rules.h"
#include "runner/reason.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zelvane::runner {

std::uint16_t chooseDriverPort(const std::function<bool(std::uint16_t)>& isFree, const RandomSource& random,
                               platform::Sleeper& sleeper) {
    // random(9515) gives the offset, so the first candidate lies from 1024 to 10538; the last port
    // tested is 15000, because the fallback is taken right after the step to 15001.
    int candidate = 1024 + random(9515);
    for (;;) {
        if (isFree(static_cast<std::uint16_t>(candidate)))
            return static_cast<std::uint16_t>(candidate);
        ++candidate;
        sleeper.sleepMs(1);
        if (candidate > 15000)
            return static_cast<std::uint16_t>(58163 + random(255));
    }
}

std::string debuggerAddressFromUrl(std::string_view debuggerUrl) {
    return std::string(debuggerUrl.size() > 7 ? debuggerUrl.substr(7) : std::string_view{});
}

std::string debuggerHostFromAddress(std::string_view debuggerAddress) {
    return std::string(debuggerAddress.substr(0, debuggerAddress.find(':')));
}

int debuggerPortFromAddress(std::string_view debuggerAddress) {
    auto colon = debuggerAddress.find(':');
    std::string_view digits =
        colon == std::string_view::npos ? std::string_view{} : debuggerAddress.substr(colon + 1, 5);
    return wholeNumberOrThrow(digits);
}

std::string majorVersionFromVersionAnswer(std::string_view answer) {
    // Read leniently, as every other answer: text after the JSON value does not matter.
    // Blanks and control characters around the answer were always allowed; keep that.
    const std::string trimmed = base::trimBlanks(answer);
    const auto json = base::readJsonLenient(trimmed);
    if (!json) {
        // A failed lenient read is first checked for depth, so a too deeply nested answer gets its
        // own reason before the strict parse runs.
        if (!base::jsonNestingWithin(trimmed))
            throw ReasonError(Reason(ReasonId::VersionAnswerTooDeep));
        // Not JSON: the parser's own account of the fault is the error.
        [[maybe_unused]] const auto parsed = nlohmann::ordered_json::parse(trimmed);
        throw ReasonError(Reason(ReasonId::VersionAnswerNotJson));
    }
    if (!json->is_object() || !json->contains("Browser"))
        return {};
    const auto& browser = (*json)["Browser"];
    // A "Browser" that is not a string is read from its JSON text; "Chrome/107.0.5304.88" gives
    // "107".
    std::string text = browser.is_string() ? browser.get<std::string>() : browser.dump();
    return base::TextBetween(text, "/", ".");
}

} // namespace zelvane::runner
