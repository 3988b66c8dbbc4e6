// What the browser sends over a recording's DevTools connection: each line of the input is one incoming
// message, played to a recording session through a scripted transport, which reads it as the connection
// reads it (answer, event or neither) and hands each event to its handler, the recorder's reports among
// them to the recording rules, which keep their frame state from one message to the next. A line that
// begins with '>' is the answer to the next command the session sends (the rest of the line as the
// answer's members); an empty line is a wait in which nothing comes. The input's end ends the connection.

#include "fuzz_support.h"

#include "devtools/devtools_session.h"
#include "devtools/recorder_session.h"
#include "base/json_read.h"
#include "script/recording_rules.h"
#include "support/scripted_devtools.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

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
    auto script = std::make_shared<test::DevToolsScript>();
    auto answers = std::make_shared<std::deque<std::string>>();
    script::RecordingRules rules; // the reports on their own too, without the binding's wrapping
    checkSteps(rules.start("http://h/"));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        checkSteps(rules.recorderMessage(line));
        checkSteps(rules.topNavigation(std::string(line.substr(0, 64)), line.substr(0, 8)));
        if (line.starts_with('>'))
            answers->emplace_back(line.substr(1));
        else
            script->incoming.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    script->answer = [answers](const nlohmann::json&) {
        if (answers->empty())
            return nlohmann::json{{"result", nlohmann::json::object()}};
        const std::string text = std::move(answers->front());
        answers->pop_front();
        const auto answer = base::jsonNestingWithin(text) ? nlohmann::json::parse(text, nullptr, false)
                                                               : nlohmann::json(nlohmann::json::value_t::discarded);
        return answer.is_object() ? answer : nlohmann::json{{"error", {{"message", "refused"}}}};
    };

    devtools::DevToolsConnection connection(std::make_unique<test::ScriptedTransport>(script));
    devtools::RecorderCallbacks callbacks;
    callbacks.recorded = checkSteps;
    devtools::RecordingSession session(connection, callbacks);
    const std::atomic<bool> stop{false};
    (void)session.run(stop);
    return 0;
}
