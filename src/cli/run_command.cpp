// zelvanetool-run run: one run of a script over profiles, exactly as the window's Start would run it,
// with every log line on standard output, optional JSON and JUnit reports, and an exit status for scripts
// and CI: 0 all profiles started and nothing failed, 1 a failure or no profile to run, 2 bad usage or an unreadable
// script, 130 after Ctrl-C (the current step finishes and the run ends with its end line).
// --html writes the HTML report too (its pictures linked relative to its folder past the embed limit), in
// the --lang language (English by default), and then the JSON report also carries the run's script name,
// start and wall time.
// --collect FILE writes what the script's Store steps collected, one CSV row per profile.
// --data FILE gives each profile its row of values for the steps' ${...} variables (and, without a profile
// list, the profiles to run); every variable is checked before any profile starts. --data-encoding system|gbk
// reads a data file that is not UTF-8 in that character set (data/data_encoding.h). --retries N tries a
// profile that did not start again, after the others.
#include "cli/commands.h"
#include "cli/interrupt_watch.h"
#include "cli/command_io.h"
#include "cli/option_table.h"
#include "data/data_encoding.h"

#include "platform/app_paths.h"
#include "base/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/terminal.h"
#include "platform/utf8_path.h"
#include "report/collected_values.h"
#include "report/failure_summary.h"
#include "report/html_report.h"
#include "runner/log_file.h"
#include "report/run_collector.h"
#include "report/run_report.h"
#include "runner/run_preparation.h"
#include "runner/run_settings.h"
#include "runner/runner.h"
#include "runner/string_table.h"
#include "script/action_catalogue.h"
#include "script/action_list.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace zelvane::cli {

namespace {

const CommandSpec& runOptions() {
    return command("run");
}

int usageError(const std::string& why) {
    return cli::usageError(runOptions(), why);
}

struct Options {
    std::optional<std::string> script, profiles, token, tokenFile, host, apiBase, lang, programDir, report, junit;
    std::optional<std::string> shard, html, collect;
    std::optional<std::string> data;
    data::DataEncoding dataEncoding = data::DataEncoding::Utf8;
    std::optional<long long> port, parallel, startSpacing, retries;
    std::optional<std::string> logFile; // the log's lines also go here, appended, as they are printed
    bool allProfiles = false;
    bool screenshotOnFailure = false;
};

// Empty on success, otherwise why the arguments are not usable. Names and numbers are checked by the
// option table's parser; what is left is how the options go together.
std::string readOptions(const ParsedOptions& parsed, Options& options) {
    options.script = parsed.value("--script");
    options.profiles = parsed.value("--profiles");
    options.token = parsed.value("--token");
    options.tokenFile = parsed.value("--token-file");
    options.host = parsed.value("--host");
    options.apiBase = parsed.value("--api-base");
    options.lang = parsed.value("--lang");
    options.programDir = parsed.value("--program-dir");
    options.report = parsed.value("--report");
    options.junit = parsed.value("--junit");
    options.shard = parsed.value("--shard");
    options.html = parsed.value("--html");
    options.collect = parsed.value("--collect");
    options.port = parsed.number("--port");
    options.parallel = parsed.number("--parallel");
    options.startSpacing = parsed.number("--start-spacing");
    options.data = parsed.value("--data");
    const std::optional<std::string> dataEncoding = parsed.value("--data-encoding");
    options.logFile = parsed.value("--log-file");
    options.retries = parsed.number("--retries");
    options.allProfiles = parsed.has("--all-profiles");
    options.screenshotOnFailure = parsed.has("--screenshot-on-failure");

    if (options.allProfiles && options.profiles)
        return "give either --profiles or --all-profiles";
    if (!options.allProfiles && !options.profiles && !options.data)
        return "give either --profiles or --all-profiles (or --data with a profile_id column)";
    if (!options.allProfiles && (options.token || options.tokenFile))
        return "--token and --token-file go with --all-profiles";
    if (options.lang && !script::languageFromCode(*options.lang))
        return "--lang takes en or zh";
    if (options.programDir && options.programDir->empty())
        return "--program-dir needs a folder";
    if (options.shard && !runner::shardFromText(*options.shard))
        return "--shard takes K/N with 1 <= K <= N";
    if (dataEncoding) {
        const auto encoding = data::dataEncodingNamed(*dataEncoding);
        if (!encoding)
            return "--data-encoding takes utf-8, system or gbk";
        if (!options.data)
            return "--data-encoding goes with --data";
        options.dataEncoding = *encoding;
    }
    return {};
}

// The token of --all-profiles: --token, else the first line of --token-file, else ZELVANE_TOKEN (a value
// on the command line is visible to other local users; a file or the environment is not). Empty on
// success, otherwise why there is none.
std::string findToken(Options& options) {
    if (options.token)
        return {};
    if (options.tokenFile) {
        const auto read = platform::readWholeFile(platform::pathFromUtf8(*options.tokenFile));
        if (!read)
            return "cannot read token file " + *options.tokenFile;
        std::string text = base::trimBlanks(read->substr(0, read->find_first_of("\r\n")));
        if (text.empty())
            return "token file " + *options.tokenFile + " holds no token";
        options.token = std::move(text);
        return {};
    }
    if (const char* value = std::getenv("ZELVANE_TOKEN"); value && *value) {
        options.token = value;
        return {};
    }
    return "--all-profiles needs --token, --token-file or ZELVANE_TOKEN";
}

// Prints each line as the window's log shows it and hands the results to the run's collector for the
// reports. With several profiles at once and a terminal on standard error, the profiles in flight show
// there on one line that is rewritten in place.
class PrintingObserver final : public runner::RunObserver {
public:
    PrintingObserver(report::RunCollector& results, bool showInFlight, runner::LogFile& logFile)
        : results_(results), showInFlight_(showInFlight), logFile_(logFile) {}

    void log(const std::string& line) override {
        clearStatus();
        std::fwrite(line.data(), 1, line.size(), stdout);
        // A text that already ends in a line break (the profile list) shows no extra empty line.
        const bool addBreak = line.empty() || line.back() != '\n';
        if (addBreak)
            std::fputc('\n', stdout);
        std::fflush(stdout);
        if (logFile_.isOpen() && !logFile_.writeFailed()) {
            logFile_.write(line);
            if (addBreak)
                logFile_.write("\n");
            if (logFile_.writeFailed())
                std::fprintf(stderr, "zelvanetool-run run: cannot write log file %s; the log goes on here only\n",
                             platform::utf8FromPath(logFile_.path()).c_str());
        }
    }
    void profileFinished(const runner::ProfileResult& result) override { results_.profileFinished(result); }
    void profileListFailed(const runner::Reason& why) override { results_.profileListFailed(why); }
    void inFlight(const std::vector<runner::InFlightProfile>& profiles) override {
        if (!showInFlight_)
            return;
        std::string text = "in flight:";
        for (const auto& profile : profiles) {
            text += " " + profile.profileId;
            if (profile.steps > 0)
                text += " (" + std::to_string(profile.step) + "/" + std::to_string(profile.steps) + ")";
        }
        clearStatus();
        if (!profiles.empty()) {
            std::fprintf(stderr, "%s", text.c_str());
            statusShown_ = true;
        }
        std::fflush(stderr);
    }
    void finished() override { clearStatus(); }

private:
    void clearStatus() {
        if (statusShown_)
            std::fputs("\r\033[K", stderr);
        statusShown_ = false;
    }

    report::RunCollector& results_;
    bool showInFlight_;
    runner::LogFile& logFile_;
    bool statusShown_ = false;
};

// Writes a report and says where it went, or why it did not.
bool writeReport(const std::string& path, const std::string& text, const char* kind) {
    const auto written = platform::writeFileAtomically(platform::pathFromUtf8(path), text);
    if (written) {
        std::fprintf(stderr, "zelvanetool-run run: %s report written to %s\n", kind, path.c_str());
        return true;
    }
    std::fprintf(stderr, "zelvanetool-run run: cannot write report: %s\n", written.message().c_str());
    return false;
}

// Why the run failed first, in list order: the profile list, else the first failed profile's own
// reason or its first failed step's; empty when nothing failed. Reasons in language.
std::string firstFailure(const report::RunReport& report, script::Language language) {
    if (report.profileListFailed)
        return "the profile list could not be read" +
               (report.profileListError.empty() ? std::string() : ": " + report.profileListError.text(language));
    for (const runner::ProfileResult& profile : report.profiles) {
        const auto failure = report::firstFailure(profile);
        if (!failure)
            continue;
        std::string why = failure->reason.text(language);
        if (const auto& step = failure->firstStep; why.empty() && step)
            why = "step " + std::to_string(step->index + 1) + " " + runner::stepOutcomeName(step->outcome) +
                  (step->reason.empty() ? std::string() : ": " + step->reason.text(language));
        if (!failure->started)
            why = why.empty() ? "not started" : "not started: " + why;
        return profile.profileId + ": " + why;
    }
    return {};
}

// The folder the run's failure evidence went to (the saved pages beside their pictures); empty when it
// saved none.
std::string evidenceFolder(const report::RunReport& report) {
    for (const auto& profile : report.profiles)
        for (const auto& step : profile.steps)
            if (step.evidence && !step.evidence->pageFile.empty())
                return platform::utf8FromPath(platform::pathFromUtf8(step.evidence->pageFile).parent_path());
    return {};
}

// The one line that closes a run on standard error: the profiles by outcome and the first failure.
void printSummary(const report::RunReport& report, script::Language language) {
    const report::RunTotals totals = report::runTotals(report.profiles);
    std::string line = "zelvanetool-run run: " + std::to_string(totals.profiles) +
                       (totals.profiles == 1 ? " profile: " : " profiles: ") +
                       std::to_string(totals.ok) + " ok, " + std::to_string(totals.failed) + " failed, " +
                       std::to_string(totals.notStarted) + " not started";
    if (report.interrupted)
        line += "; interrupted";
    if (const std::string first = firstFailure(report, language); !first.empty())
        line += "; first failure: " + first;
    if (const std::string folder = evidenceFolder(report); !folder.empty())
        line += "; evidence in " + folder;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

std::string htmlReportFor(const report::RunReport& report, const std::string& htmlPath, script::Language language,
                          std::size_t embedLimit) {
    return report::htmlReport(report, report::htmlReportOptions(report, htmlPath, language, embedLimit));
}

int runCommand(int argc, char** argv) {
    const ParseOutcome parsed = parseOptions(runOptions(), argumentsOf(argc, argv));
    if (auto status = helpOrUsageError(runOptions(), parsed))
        return *status;
    Options options;
    if (std::string why = readOptions(parsed.options, options); !why.empty())
        return usageError(why);
    if (options.allProfiles)
        if (std::string why = findToken(options); !why.empty())
            return usageError(why);

    const auto read = readScriptInput(*options.script);
    if (!read) {
        const std::string why = read.error().reason();
        std::fprintf(stderr, "zelvanetool-run run: cannot read script file %s%s%s\n", options.script->c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        return 2;
    }
    const script::Language language =
        options.lang ? *script::languageFromCode(*options.lang) : script::Language::English;
    // The script goes through the action list as the window's Import and Start would take it.
    std::vector<script::ActionRow> rows;
    script::ImportJsonConfig(rows, *read, language);
    const std::string scriptText = script::ReadListViewToJson(rows);
    if (script::isEmptyScript(scriptText)) {
        std::fprintf(stderr, "zelvanetool-run run: the script has no steps\n");
        return 2;
    }

    runner::RunParams params;
    runner::RunSettings& settings = params.settings;
    settings.FactionList = scriptText;
    if (options.allProfiles) {
        settings.FUseAPiProifle = true;
        settings.FAPiToken = *options.token;
    } else if (options.profiles) {
        params.profiles = runner::splitProfileList(*options.profiles);
    }
    params.dataFile = options.data;
    params.dataCharset = data::charsetOf(options.dataEncoding);
    if (options.retries)
        settings.retries = static_cast<int>(*options.retries);
    if (options.host)
        settings.FBrennixIP = base::trimBlanks(*options.host);
    if (options.port)
        settings.FBrennixPort = static_cast<std::uint16_t>(*options.port);
    if (options.apiBase)
        settings.apiBaseUrl = *options.apiBase;
    if (options.parallel)
        settings.parallel = static_cast<int>(*options.parallel);
    if (options.startSpacing)
        settings.startSpacingMs = static_cast<int>(*options.startSpacing);
    if (options.shard)
        settings.shard = *runner::shardFromText(*options.shard);
    settings.screenshotOnFailure = options.screenshotOnFailure;
    if (options.programDir) {
        settings.paths = platform::AppPaths{platform::pathFromUtf8(*options.programDir)};
    } else if (auto paths = platform::AppPaths::fromExecutable()) {
        settings.paths = std::move(*paths);
    } else {
        std::fprintf(stderr, "zelvanetool-run run: cannot read the executable's path to find the program folder; "
                             "give --program-dir\n");
        return 2;
    }
    // The list is split, a data table read and every variable checked before any profile starts.
    auto prepared = runner::prepareRun(std::move(params));
    if (!prepared)
        return usageError(prepared.message());

    runner::LogFile logFile;
    if (options.logFile)
        if (const base::Status opened = logFile.open(platform::pathFromUtf8(*options.logFile)); !opened) {
            std::fprintf(stderr, "zelvanetool-run run: cannot write log file: %s\n", opened.message().c_str());
            return 2;
        }
    runner::StringTable strings(language);
    report::RunCollector results;
    PrintingObserver observer(results, prepared->parallel > 1 && platform::standardErrorIsTerminal(), logFile);

    results.runStarted();
    {
        InterruptWatch ctrlC;
        {
            runner::TBxZelrunThread runner(*prepared, observer, strings);
            runner.Start();
            while (!runner.Finished()) {
                if (ctrlC.interrupted() && !runner.Terminated())
                    runner.Terminate();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        results.runEnded(ctrlC.interrupted());
    }
    report::RunReport report = results.report();
    if (options.html) {
        report.scriptName = *options.script == "-"
                                ? "standard input"
                                : platform::utf8FromPath(platform::pathFromUtf8(*options.script).filename());
    } else {
        // Without an HTML report the JSON report holds no run times (no "run" member).
        report.startedAt.clear();
        report.wallMilliseconds = -1;
    }

    // A run with no profile and a list that was read is summed up by "no profile to run" below.
    if (!report.profiles.empty() || report.profileListFailed)
        printSummary(report, language);
    bool written = true;
    if (options.report)
        written = writeReport(*options.report, report::reportJson(report), "JSON") && written;
    if (options.junit)
        written = writeReport(*options.junit, report::junitXml(report), "JUnit") && written;
    if (options.collect)
        written = writeReport(*options.collect, report::collectedValuesCsv(report.profiles), "CSV") && written;
    if (options.html)
        written = writeReport(*options.html,
                              htmlReportFor(report, *options.html, language, report::kDefaultEmbedTotalLimit),
                              "HTML") &&
                  written;

    if (report.interrupted)
        return 130;
    // Blank IDs are dropped: a run that had nothing left to run did not succeed.
    if (report.profiles.empty()) {
        std::fprintf(stderr, "zelvanetool-run run: no profile to run\n");
        return 1;
    }
    return report::runSucceeded(report) && written ? 0 : 1;
}

} // namespace zelvane::cli
