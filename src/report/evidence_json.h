#pragma once
// A step's timeline and failure evidence in the JSON report: written only where the run measured them
// (screenshots on failure), read back by report merge, report html and the window's --results.
// Pure functions, any thread; reading throws nlohmann's exceptions for members of the wrong type, which the
// report reader turns into "not a report".

#include "runner/run_observer.h"

#include <nlohmann/json.hpp>

namespace zelvane::report {

// Adds "startMs", "pauseMs" and "evidence" to a step's JSON object where the step has them.
void addStepTimelineAndEvidence(nlohmann::ordered_json& item, const runner::StepResult& step);

// Reads them back from a step's JSON object; a step without them keeps its defaults.
void readStepTimelineAndEvidence(const nlohmann::ordered_json& item, runner::StepResult& step);

} // namespace zelvane::report
