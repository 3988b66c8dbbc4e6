// zelvanetool-run report merge: one JSON report (and optionally one JUnit file) from the reports of
// several runs, e.g. the shards of one profile list run on several machines.
// zelvanetool-run report html: the HTML report of a JSON report, to standard output or -o FILE;
// --embed-limit caps the bytes of pictures embedded (0: every picture linked); --lang writes it in English
// (en, the default) or Simplified Chinese (zh).
#include "cli/commands.h"

#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "runner/html_report.h"
#include "runner/report_merge.h"
#include "runner/run_report.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zelvane::cli {

namespace {

constexpr const char* kMergeUsage = "zelvanetool-run report merge FILE... [-o FILE] [--junit FILE]";
constexpr const char* kHtmlUsage = "zelvanetool-run report html FILE [-o FILE] [--embed-limit BYTES] [--lang en|zh]";

int usageError(const std::string& why, const char* usage = kMergeUsage) {
    std::fprintf(stderr, "zelvanetool-run report: %s (usage: %s)\n", why.c_str(), usage);
    return 2;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

bool writeOut(const std::string& path, const std::string& text) {
    const platform::Status written = platform::writeFileAtomically(path, text);
    if (written)
        return true;
    std::fprintf(stderr, "zelvanetool-run report: cannot write %s: %s\n", path.c_str(), written.message().c_str());
    return false;
}

int htmlCommand(int argc, char** argv) {
    std::optional<std::string> input, output;
    std::optional<long long> embedLimit;
    script::Language language = script::Language::English;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" || arg == "--output" || arg == "--embed-limit" || arg == "--lang") {
            if (i + 1 >= argc)
                return usageError(arg + " needs a value", kHtmlUsage);
            const std::string value = argv[++i];
            if (arg == "--lang") {
                const auto chosen = script::languageFromCode(value);
                if (!chosen)
                    return usageError("--lang takes en or zh", kHtmlUsage);
                language = *chosen;
                continue;
            }
            if (arg != "--embed-limit") {
                output = value;
                continue;
            }
            embedLimit = platform::parseWholeNumber(value);
            if (!embedLimit || *embedLimit < 0)
                return usageError("--embed-limit takes a number of bytes", kHtmlUsage);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg, kHtmlUsage);
        } else if (input) {
            return usageError("give one report", kHtmlUsage);
        } else {
            input = arg;
        }
    }
    if (!input)
        return usageError("give one report", kHtmlUsage);
    const auto text = readFile(*input);
    const auto report = text ? runner::reportFromJson(*text) : std::nullopt;
    if (!report) {
        std::fprintf(stderr, "zelvanetool-run report: cannot read %s as a report\n", input->c_str());
        return 1;
    }
    const std::string html =
        htmlReportFor(*report, output.value_or(""), language,
                      embedLimit ? static_cast<std::size_t>(*embedLimit) : runner::kDefaultEmbedTotalLimit);
    if (!output) {
        std::fwrite(html.data(), 1, html.size(), stdout);
        return 0;
    }
    return writeOut(*output, html) ? 0 : 1;
}

} // namespace

int reportCommand(int argc, char** argv) {
    if (argc >= 1 && std::string(argv[0]) == "html")
        return htmlCommand(argc - 1, argv + 1);
    if (argc < 1 || std::string(argv[0]) != "merge")
        return usageError("the report commands are merge and html");
    std::vector<std::string> inputs;
    std::optional<std::string> output, junit;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" || arg == "--output" || arg == "--junit") {
            if (i + 1 >= argc)
                return usageError(arg + " needs a value");
            (arg == "--junit" ? junit : output) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty())
        return usageError("give at least one report");

    std::vector<runner::RunReport> reports;
    bool allRead = true;
    for (const auto& path : inputs) {
        const auto text = readFile(path);
        const auto report = text ? runner::reportFromJson(*text) : std::nullopt;
        if (!report) {
            std::fprintf(stderr, "zelvanetool-run report: cannot read %s as a report\n", path.c_str());
            allRead = false;
            continue;
        }
        reports.push_back(*report);
    }
    const runner::RunReport merged = runner::mergeReports(reports);
    const std::string json = runner::reportJson(merged);
    bool written = true;
    if (output)
        written = writeOut(*output, json);
    else
        std::fwrite(json.data(), 1, json.size(), stdout);
    if (junit)
        written = writeOut(*junit, runner::junitXml(merged)) && written;
    return allRead && written ? 0 : 1;
}

} // namespace zelvane::cli
