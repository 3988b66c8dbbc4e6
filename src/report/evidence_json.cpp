/*
 * Writes a step's timeline and failure evidence into a report item's JSON, and reads them back
 * into StepResult fields. Reasons are stored only as their English text and rebuilt with
 * Reason::fromText.
 */
#include "report/evidence_json.h"

namespace zelvane::report {

using Json = nlohmann::ordered_json;

void addStepTimelineAndEvidence(Json& item, const runner::StepResult& step) {
    // A negative startMs means no timeline, so neither startMs nor pauseMs is written. Reading
    // then leaves both fields as they were.
    if (step.startMs >= 0) {
        item["startMs"] = step.startMs;
        item["pauseMs"] = step.pauseMs;
    }
    if (!step.evidence)
        return;
    const runner::FailureEvidence& evidence = *step.evidence;
    Json json{{"url", evidence.url},
              {"title", evidence.title},
              {"pageFile", evidence.pageFile},
              {"pageError", evidence.pageError.english()},
              {"console", evidence.console},
              {"consoleCut", evidence.consoleCut},
              {"error", evidence.error.english()}};
    item["evidence"] = std::move(json);
}

void readStepTimelineAndEvidence(const Json& item, runner::StepResult& step) {
    if (const auto start = item.find("startMs"); start != item.end()) {
        step.startMs = start->get<long long>();
        // pauseMs is read only together with startMs and defaults to 0. The evidence members below
        // likewise fall back to empty or false when absent, and console keeps its default.
        step.pauseMs = item.value("pauseMs", 0LL);
    }
    const auto found = item.find("evidence");
    if (found == item.end())
        return;
    const Json& json = *found;
    runner::FailureEvidence evidence;
    evidence.url = json.value("url", std::string());
    evidence.title = json.value("title", std::string());
    evidence.pageFile = json.value("pageFile", std::string());
    evidence.pageError = runner::Reason::fromText(json.value("pageError", std::string()));
    if (const auto lines = json.find("console"); lines != json.end())
        evidence.console = lines->get<std::vector<std::string>>();
    evidence.consoleCut = json.value("consoleCut", false);
    evidence.error = runner::Reason::fromText(json.value("error", std::string()));
    step.evidence = std::move(evidence);
}

} // namespace zelvane::report
