#pragma once
// The run's report as one self-contained HTML page for people: a summary, then one card per profile with
// its status, failing step and error, the step table and the screenshots as thumbnails that open full
// size; a check box shows failures only. No network, no external files but the pictures linked past the
// embed limit. Every text from outside (IDs, errors, step content, file names) is escaped.
// Written in the run's language (the string table's texts, reasons in that language, actions by their
// names in it); English unless the options say otherwise.
// Pure function, any thread: pictures are read only through the reader the host passes. A picture that
// cannot be read is shown as missing, never a failure of the report.

#include "report/run_report.h"
#include "script/language.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zelvane::report {

// A picture file's bytes, or nothing when it cannot be read.
using PictureReader = std::function<std::optional<std::string>(const std::string& path)>;

inline constexpr std::size_t kDefaultEmbedPictureLimit = 1024 * 1024;    // one picture
inline constexpr std::size_t kDefaultEmbedTotalLimit = 24 * 1024 * 1024; // all pictures of one report

struct HtmlReportOptions {
    std::string scriptName;          // shown in the summary when not empty
    std::string startedAt;           // "yyyy-mm-dd hh:nn:ss", shown when not empty
    long long wallMilliseconds = -1; // the run's wall time; below 0: not known (the steps' sum is shown)
    // The folder the report is written to: pictures that are not embedded are linked relative to it.
    // Empty: linked by their path as given.
    std::string reportFolder;
    // Pictures up to embedPictureLimit bytes are embedded as data URIs while all embedded pictures together
    // stay within embedTotalLimit; the others are linked.
    std::size_t embedPictureLimit = kDefaultEmbedPictureLimit;
    std::size_t embedTotalLimit = kDefaultEmbedTotalLimit;
    PictureReader readPicture; // empty: nothing is embedded, every picture is linked
    script::Language language = script::Language::English;
};

std::string htmlReport(const RunReport& report, const HtmlReportOptions& options);

// The options every host writes a run's report with: the run's script name and times, the folder of
// reportFile (the current folder when it names none, as for "": a report on standard output), pictures read from disk and embedded up to the default picture limit and embedTotalLimit in all,
// and the run's language.
HtmlReportOptions htmlReportOptions(const RunReport& report, const std::string& reportFile, script::Language language,
                                    std::size_t embedTotalLimit = kDefaultEmbedTotalLimit);

// Reads a picture from disk; the reader hosts pass to htmlReport.
std::optional<std::string> readPictureFile(const std::string& path);

} // namespace zelvane::report
