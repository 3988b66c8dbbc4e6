#pragma once
// Reading JSON reports back and merging the reports of several runs (the shards of one list run on
// several machines) into one. Pure functions, any thread.

#include "runner/run_report.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvane::runner {

// A report as reportJson() writes it; nothing when the text is not such a report.
std::optional<RunReport> reportFromJson(const std::string& text);

// The profiles of every report in the order given; the list failed or the run was interrupted when it
// did in any of them. Totals are counted again from the merged profiles when it is written.
RunReport mergeReports(const std::vector<RunReport>& reports);

} // namespace zelvane::runner
