// zelvanetool-run run: one run of a script over profiles, exactly as the window's Start would run it,
// with every log line on standard output, optional JSON and JUnit reports, and an exit status for scripts
// and CI: 0 all profiles started and nothing failed, 1 a failure or no profile to run, 2 bad usage or an unreadable
// script, 130 after Ctrl-C (the current step finishes and the run ends with its end line).
// --html writes the HTML report too (its pictures linked relative to its folder past the embed limit), in
// the --lang language (English by default), and then the JSON report also carries the run's script name,
// start and wall time.
#include "cli/commands.h"
#include "cli/interrupt_watch.h"
#include "cli/command_io.h"

#include "platform/app_paths.h"
#include "platform/ascii_text.h"
#include "platform/atomic_file.h"
#include "runner/html_report.h"
#include "runner/log_file.h"
#include "runner/run_collector.h"
#include "runner/run_report.h"
#include "runner/run_settings.h"
#include "runner/runner.h"
#include "runner/string_table.h"
#include "script/action_catalogue.h"
#include "script/action_list.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace zelvane::cli {

namespace {

constexpr const char* kRunUsage =
    "zelvanetool-run run --script FILE|- (--profiles \"ID;ID\" | --all-profiles [--token TOKEN | --token-file FILE]) "
    "[--host H] "
    "[--port N] [--api-base URL] [--lang en|zh] [--program-dir DIR] [--report FILE] [--junit FILE] "
    "[--parallel N] [--start-spacing MS] [--shard K/N] [--html FILE] [--screenshot-on-failure] [--log-file FILE]";

int usageError(const std::string& why) {
    std::fprintf(stderr, "zelvanetool-run run: %s (usage: %s)\n", why.c_str(), kRunUsage);
    return 2;
}

struct Options {
    std::optional<std::string> script, profiles, token, tokenFile, host, port, apiBase, lang, programDir, report, junit;
    std::optional<std::string> parallel, startSpacing, shard, html;
    std::optional<std::string> logFile; // the log's lines also go here, appended, as they are printed
    bool allProfiles = false;
    bool screenshotOnFailure = false;
};

std::optional<int> parallelFromText(const std::string& text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < 1 || value > runner::kMaxParallel)
        return std::nullopt;
    return value;
}

std::optional<int> startSpacingFromText(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value > runner::kMaxStartSpacingMs)
        return std::nullopt;
    return value;
}

// Empty on success, otherwise why the arguments are not usable.
std::string parseOptions(int argc, char** argv, Options& options) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all-profiles") {
            options.allProfiles = true;
            continue;
        }
        if (arg == "--screenshot-on-failure") {
            options.screenshotOnFailure = true;
            continue;
        }
        std::optional<std::string>* target = arg == "--script"          ? &options.script
                                             : arg == "--profiles"      ? &options.profiles
                                             : arg == "--token"         ? &options.token
                                             : arg == "--token-file"    ? &options.tokenFile
                                             : arg == "--host"          ? &options.host
                                             : arg == "--port"          ? &options.port
                                             : arg == "--api-base"      ? &options.apiBase
                                             : arg == "--lang"          ? &options.lang
                                             : arg == "--program-dir"   ? &options.programDir
                                             : arg == "--report"        ? &options.report
                                             : arg == "--junit"         ? &options.junit
                                             : arg == "--parallel"      ? &options.parallel
                                             : arg == "--start-spacing" ? &options.startSpacing
                                             : arg == "--shard"         ? &options.shard
                                             : arg == "--html"          ? &options.html
                                             : arg == "--log-file"      ? &options.logFile
                                                                        : nullptr;
        if (!target) {
            // Only option names are repeated: a stray value could be the token.
            if (arg.rfind("--", 0) == 0)
                return "unknown option " + arg;
            return "unexpected value (options are given as --name value)";
        }
        if (i + 1 >= argc)
            return arg + " needs a value";
        *target = argv[++i];
    }
    if (!options.script)
        return "--script is required";
    if (options.allProfiles == options.profiles.has_value())
        return "give either --profiles or --all-profiles";
    if (!options.allProfiles && (options.token || options.tokenFile))
        return "--token and --token-file go with --all-profiles";
    if (options.lang && !script::languageFromCode(*options.lang))
        return "--lang takes en or zh";
    if (options.programDir && options.programDir->empty())
        return "--program-dir needs a folder";
    if (options.parallel && !parallelFromText(*options.parallel))
        return "--parallel takes a whole number from 1 to " + std::to_string(runner::kMaxParallel);
    if (options.startSpacing && !startSpacingFromText(*options.startSpacing))
        return "--start-spacing takes whole milliseconds from 0 to " + std::to_string(runner::kMaxStartSpacingMs);
    if (options.shard && !runner::shardFromText(*options.shard))
        return "--shard takes K/N with 1 <= K <= N";
    return {};
}

// The token of --all-profiles: --token, else the first line of --token-file, else ZELVANE_TOKEN (a value
// on the command line is visible to other local users; a file or the environment is not). Empty on
// success, otherwise why there is none.
std::string findToken(Options& options) {
    if (options.token)
        return {};
    if (options.tokenFile) {
        const auto read = platform::readWholeFile(*options.tokenFile);
        if (!read)
            return "cannot read token file " + *options.tokenFile;
        std::string text = platform::trimBlanks(read->substr(0, read->find_first_of("\r\n")));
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
    PrintingObserver(runner::RunCollector& results, bool showInFlight, runner::LogFile& logFile)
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
                             logFile_.path().string().c_str());
        }
    }
    void profileFinished(const runner::ProfileResult& result) override { results_.profileFinished(result); }
    void profileListFailed() override { results_.profileListFailed(); }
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

    runner::RunCollector& results_;
    bool showInFlight_;
    runner::LogFile& logFile_;
    bool statusShown_ = false;
};

bool writeReport(const std::string& path, const std::string& text) {
    const platform::Status written = platform::writeFileAtomically(path, text);
    if (written)
        return true;
    std::fprintf(stderr, "zelvanetool-run run: cannot write report: %s\n", written.message().c_str());
    return false;
}

} // namespace

std::string htmlReportFor(const runner::RunReport& report, const std::string& htmlPath, script::Language language,
                          std::size_t embedLimit) {
    return runner::htmlReport(report, runner::htmlReportOptions(report, htmlPath, language, embedLimit));
}

int runCommand(int argc, char** argv) {
    Options options;
    if (std::string why = parseOptions(argc, argv, options); !why.empty())
        return usageError(why);
    if (options.allProfiles)
        if (std::string why = findToken(options); !why.empty())
            return usageError(why);

    const auto read = readScriptInput(*options.script);
    if (!read) {
        const std::string tooLarge = read.error().kind == platform::Failure::InvalidInput
                                         ? ": larger than " + platform::sizeLimitText(platform::kMaxScriptFileBytes)
                                         : std::string();
        std::fprintf(stderr, "zelvanetool-run run: cannot read script file %s%s\n", options.script->c_str(),
                     tooLarge.c_str());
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

    runner::RunSettings settings;
    settings.FactionList = scriptText;
    if (options.allProfiles) {
        settings.FUseAPiProifle = true;
        settings.FAPiToken = *options.token;
    } else {
        settings.FProfileList = *options.profiles;
    }
    if (options.host)
        settings.FBrennixIP = platform::trimBlanks(*options.host);
    if (options.port)
        settings.FBrennixPort = runner::portFromText(*options.port);
    if (options.apiBase)
        settings.apiBaseUrl = *options.apiBase;
    if (options.parallel)
        settings.parallel = *parallelFromText(*options.parallel);
    if (options.startSpacing)
        settings.startSpacingMs = *startSpacingFromText(*options.startSpacing);
    if (options.shard)
        settings.shard = *runner::shardFromText(*options.shard);
    settings.screenshotOnFailure = options.screenshotOnFailure;
    if (options.programDir) {
        settings.paths = platform::AppPaths{*options.programDir};
    } else if (auto paths = platform::AppPaths::fromExecutable()) {
        settings.paths = std::move(*paths);
    } else {
        std::fprintf(stderr, "zelvanetool-run run: cannot read the executable's path to find the program folder; "
                             "give --program-dir\n");
        return 2;
    }

    runner::LogFile logFile;
    if (options.logFile)
        if (const platform::Status opened = logFile.open(*options.logFile); !opened) {
            std::fprintf(stderr, "zelvanetool-run run: cannot write log file: %s\n", opened.message().c_str());
            return 2;
        }
    runner::StringTable strings(language);
    runner::RunCollector results;
    PrintingObserver observer(results, settings.parallel > 1 && ::isatty(STDERR_FILENO) == 1, logFile);

    results.runStarted();
    {
        InterruptWatch ctrlC;
        {
            runner::TBxZelrunThread runner(settings, observer, strings);
            runner.Start();
            while (!runner.Finished()) {
                if (ctrlC.interrupted() && !runner.Terminated())
                    runner.Terminate();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        results.runEnded(ctrlC.interrupted());
    }
    runner::RunReport report = results.report();
    if (options.html) {
        report.scriptName =
            *options.script == "-" ? "standard input" : std::filesystem::path(*options.script).filename().string();
    } else {
        // Without an HTML report the JSON report is as it always was: no run times.
        report.startedAt.clear();
        report.wallMilliseconds = -1;
    }

    bool written = true;
    if (options.report)
        written = writeReport(*options.report, runner::reportJson(report)) && written;
    if (options.junit)
        written = writeReport(*options.junit, runner::junitXml(report)) && written;
    if (options.html)
        written = writeReport(*options.html,
                              htmlReportFor(report, *options.html, language, runner::kDefaultEmbedTotalLimit)) &&
                  written;

    if (report.interrupted)
        return 130;
    // Blank IDs are dropped: a run that had nothing left to run did not succeed.
    if (report.profiles.empty()) {
        std::fprintf(stderr, "zelvanetool-run run: no profile to run\n");
        return 1;
    }
    return runner::runSucceeded(report) && written ? 0 : 1;
}

} // namespace zelvane::cli
