// What the browser sends over a recording's DevTools connection: each line of the input is one message,
// read as the session reads it (answer, event or neither) and, as the payload of the recorder's binding,
// by the recording rules, which keep their frame state from one message to the next.

#include "fuzz_support.h"

#include "devtools/devtools_session.h"
#include "script/recording_rules.h"

#include <cstdlib>

using namespace zelvane;

namespace {

void checkSteps(const script::RecordedBatch& batch) {
    for (const auto& step : batch.steps)
        if (!script::isCatalogued(step.type))
            std::abort(); // every recorded step is one of the 18 actions
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::asText(data, size);
    script::RecordingRules rules;
    checkSteps(rules.start("http://h/"));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        devtools::parseDevToolsMessage(line);
        checkSteps(rules.recorderMessage(line));
        checkSteps(rules.topNavigation(std::string(line.substr(0, 64)), line.substr(0, 8)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
