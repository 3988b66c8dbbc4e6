#pragma once
// Reading JSON reports back and merging the reports of several runs (the shards of one list run on
// several machines) into one. Pure functions, any thread.

#include "base/result.h"
#include "report/run_report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::report {

// A report as reportJson() writes it; nothing when the text is not such a report.
std::optional<RunReport> reportFromJson(const std::string& text);

// The most a JSON report file read back may hold (64 MiB): a run of 10-step profiles writes about 3 kB a
// profile, so this is some 20,000 profiles, and parsing it stays within a few hundred MB.
inline constexpr std::uintmax_t kMaxReportFileBytes = 64u * 1024 * 1024;

// Reads a JSON report file (report merge, report html, the window's --results). The error names the file:
// "cannot read FILE: larger than 64 MiB" (refused before it is read whole), or "cannot read FILE as a report"
// for a file that cannot be read or holds no report.
base::Result<RunReport> readReportFile(const std::string& path);

// The profiles of every report in the order given; the list failed or the run was interrupted when it
// did in any of them. Totals are counted again from the merged profiles when it is written.
RunReport mergeReports(const std::vector<RunReport>& reports);

} // namespace zelvane::report
