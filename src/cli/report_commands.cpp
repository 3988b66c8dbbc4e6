// zelvanetool-run report merge: one JSON report (and optionally one JUnit file) from the reports of
// several runs, e.g. the shards of one profile list run on several machines.
// zelvanetool-run report html: the HTML report of a JSON report, to standard output or -o FILE;
// --embed-limit caps the bytes of pictures embedded (0: every picture linked); --lang writes it in English
// (en, the default) or Simplified Chinese (zh).
#include "cli/commands.h"
#include "cli/option_table.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "report/html_report.h"
#include "report/report_merge.h"
#include "report/run_report.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::cli {

namespace {

// Defaults to the merge command; the html command passes "report html" so the refusal names that
// command and points to its help.
int usageError(const std::string& why, const char* name = "report merge") {
    return cli::usageError(command(name), why);
}

// Writes the whole text atomically or reports the path and the reason on standard error; the
// caller turns false into exit status 1.
bool writeOut(const std::string& path, const std::string& text) {
    const auto written = platform::writeFileAtomically(platform::pathFromUtf8(path), text);
    if (written)
        return true;
    std::fprintf(stderr, "zelvanetool-run report: cannot write %s: %s\n", path.c_str(), written.message().c_str());
    return false;
}

int htmlCommand(int argc, char** argv) {
    const ParseOutcome parsed = parseOptions(command("report html"), argumentsOf(argc, argv));
    if (auto status = helpOrUsageError(command("report html"), parsed))
        return *status;
    script::Language language = script::Language::English;
    if (const auto code = parsed.options.value("--lang")) {
        const auto chosen = script::languageFromCode(*code);
        if (!chosen)
            return usageError("--lang takes en or zh", "report html");
        language = *chosen;
    }
    // Exactly one report is taken; none or several are refused with the usage status.
    if (parsed.options.operands.size() != 1)
        return usageError("give one report", "report html");
    const std::optional<std::string> input = parsed.options.operands.front();
    const std::optional<std::string> output = parsed.options.value("--output");
    const std::optional<long long> embedLimit = parsed.options.number("--embed-limit");
    const auto report = report::readReportFile(*input);
    if (!report) {
        std::fprintf(stderr, "zelvanetool-run report: %s\n", report.message().c_str());
        return 1;
    }
    // The output path (empty for standard output) decides where linked pictures are placed
    // relative to. The embed limit's range was checked by the parser, and 0 links every picture;
    // without the option the library default applies.
    const std::string html =
        htmlReportFor(*report, output.value_or(""), language,
                      embedLimit ? static_cast<std::size_t>(*embedLimit) : report::kDefaultEmbedTotalLimit);
    if (!output) {
        std::fwrite(html.data(), 1, html.size(), stdout);
        return 0;
    }
    return writeOut(*output, html) ? 0 : 1;
}

} // namespace

int reportCommand(int argc, char** argv) {
    // argv[0] is the word after "report". With no word at all, mode is empty and falls through to
    // the "merge and html" usage error.
    const std::string mode = argc >= 1 ? argv[0] : "";
    if (mode == "html")
        return htmlCommand(argc - 1, argv + 1);
    // Only a help flag in place of the subcommand gives every report command's help; "report html
    // --help" reaches the html parser instead.
    if (mode == "--help" || mode == "-h") {
        const std::string text = helpOf("report");
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (mode != "merge")
        return cli::usageError(std::string_view("report"), "the report commands are merge and html");
    // Skips the "merge" word so only options and report paths are parsed.
    const ParseOutcome parsed = parseOptions(command("report merge"), argumentsOf(argc - 1, argv + 1));
    if (auto status = helpOrUsageError(command("report merge"), parsed))
        return *status;
    const std::vector<std::string>& inputs = parsed.options.operands;
    const std::optional<std::string> output = parsed.options.value("--output");
    const std::optional<std::string> junit = parsed.options.value("--junit");
    if (inputs.empty())
        return usageError("give at least one report");

    std::vector<report::RunReport> reports;
    bool allRead = true;
    for (const auto& path : inputs) {
        const auto report = report::readReportFile(path);
        // An unreadable report is named on standard error and skipped; the merge still goes on
        // with the others, but the exit status becomes 1.
        if (!report) {
            std::fprintf(stderr, "zelvanetool-run report: %s\n", report.message().c_str());
            allRead = false;
            continue;
        }
        reports.push_back(*report);
    }
    const report::RunReport merged = report::mergeReports(reports);
    const std::string json = report::reportJson(merged);
    bool written = true;
    if (output)
        written = writeOut(*output, json);
    else
        std::fwrite(json.data(), 1, json.size(), stdout);
    if (junit)
        written = writeOut(*junit, report::junitXml(merged)) && written;
    // Returns 0 only when every input was read and every requested file was written.
    return allRead && written ? 0 : 1;
}

} // namespace zelvane::cli
