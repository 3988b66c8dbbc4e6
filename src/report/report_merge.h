#pragma once
// Reading JSON reports back and merging the reports of several runs (the shards of one list run on
// several machines) into one. Pure functions, any thread.

#include "base/catalogue.h"
#include "base/result.h"
#include "platform/atomic_file.h"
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

// Why a report file was not read: the file could not be read (the system's reason, or larger than
// kMaxReportFileBytes, refused before it is read whole), or it holds no report. Shown in the caller's
// language.
struct ReportFileError {
    std::string path;
    std::optional<platform::FileError> file; // nothing: the file was read and holds no report

    // "cannot read FILE: No such file or directory", "cannot read FILE: larger than 64 MiB",
    // "cannot read FILE as a report".
    std::string text(base::Language language = base::Language::English) const;
    bool operator==(const ReportFileError&) const = default;
};

// The text of a file that holds no report, for the catalogues' test.
enum class ReportFileText { NotAReport };
using ReportFileCatalogue = base::Catalogue<ReportFileText, 1>;
const ReportFileCatalogue& reportFileCatalogue();

// Reads a JSON report file (report merge, report html, the window's --results).
base::Result<RunReport, ReportFileError> readReportFile(const std::string& path);

// The profiles of every report in the order given; the list failed or the run was interrupted when it
// did in any of them. Totals are counted again from the merged profiles when it is written.
RunReport mergeReports(const std::vector<RunReport>& reports);

} // namespace zelvane::report
