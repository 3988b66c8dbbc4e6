/*
 * Keeps each subcommand's options as a table of OptionSpec rows and derives option parsing, usage
 * lines and help text from it. Small builders (valued, flag, required, shortly, numeric) compose
 * rows, one function per command collects them into a CommandSpec, and commandTable builds all of
 * them once into a static list. parseOptions checks arguments against one CommandSpec and gives
 * values, switches, operands or a single error string; helpOrUsageError turns help or an error
 * into output and an exit status. command() finds a spec by name and ends the process when there
 * is none.
 */
#include "cli/option_table.h"

#include "base/number_text.h"
#include "runner/run_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zelvane::cli {

namespace {

// A non-empty value is what makes parseOptions demand an argument; the text itself is only the
// placeholder shown in usage and help ("FILE", "N").
OptionSpec valued(std::string name, std::string value, std::string help) {
    OptionSpec o;
    o.name = std::move(name);
    o.value = std::move(value);
    o.help = std::move(help);
    return o;
}

// With value left empty the option is a switch: parseOptions records it in switches and refuses
// "--name=value".
OptionSpec flag(std::string name, std::string help) {
    OptionSpec o;
    o.name = std::move(name);
    o.help = std::move(help);
    return o;
}

// A required option appears unbracketed before the operands in the usage line, and parseOptions
// fails with "NAME is required" when it is missing after all arguments are read.
OptionSpec required(OptionSpec o) {
    o.required = true;
    return o;
}

// The short name is accepted by find and shown in the usage line and in the help row ("-o,
// --output FILE").
OptionSpec shortly(OptionSpec o, std::string shortName) {
    o.shortName = std::move(shortName);
    return o;
}

// The value must parse as a whole number within min and max; numberText, when given, replaces "a
// whole number from MIN to MAX" in the error, as --start-spacing and --embed-limit do.
OptionSpec numeric(std::string name, std::string value, std::string help, long long min, long long max,
                   std::string numberText = {}) {
    OptionSpec o = valued(std::move(name), std::move(value), std::move(help));
    o.number = true;
    o.min = min;
    o.max = max;
    o.numberText = std::move(numberText);
    return o;
}

// "--port 0" fails with "--port takes a whole number from 1 to 65535".
OptionSpec port() {
    return numeric("--port", "N", "port of the local automation API, 1 to 65535 (default 35000)", 1, 65535);
}

OptionSpec host() {
    return valued("--host", "H", "host of the local automation API (default 127.0.0.1)");
}

OptionSpec language(const std::string& what) {
    return valued("--lang", "en|zh", what + ": English (en, the default) or Simplified Chinese (zh)");
}

// One function per command: a new option is one more row in its list.
CommandSpec runSpec() {
    CommandSpec c;
    c.name = "run";
    c.summary = "runs a script in each profile, as the window's Start does, the log on standard output";
    c.options = {
        required(valued("--script", "FILE|-", "the script file to run; - reads it from standard input")),
        valued("--profiles", "\"ID;ID\"", "the profile IDs to run, separated by ';'"),
        flag("--all-profiles", "run every profile of the account, listed through the online API"),
        valued("--token", "TOKEN",
               "the account's API token for --all-profiles (visible to other local users: prefer --token-file)"),
        valued("--token-file", "FILE", "a file whose first line is the API token (else ZELVANE_TOKEN is read)"),
        host(),
        port(),
        valued("--api-base", "URL", "base URL of the online API"),
        language("the language of the log and of the HTML report"),
        valued("--program-dir", "DIR", "the program folder (default: the executable's folder)"),
        valued("--report", "FILE", "write the JSON report to FILE"),
        valued("--junit", "FILE", "write a JUnit XML report to FILE"),
        numeric("--parallel", "N", "profiles run at once, 1 to " + std::to_string(runner::kMaxParallel), 1,
                runner::kMaxParallel),
        numeric("--start-spacing", "MS",
                "milliseconds between the first profiles' starts with --parallel (default: each starts once "
                "the one before has its browser up)",
                0, runner::kMaxStartSpacingMs,
                "whole milliseconds from 0 to " + std::to_string(runner::kMaxStartSpacingMs)),
        valued("--shard", "K/N", "run only the K-th of N equal parts of the profile list"),
        valued("--html", "FILE", "write the HTML report to FILE"),
        valued("--collect", "FILE",
               "write the values the script's Store steps collected to FILE as CSV, one row per profile"),
        flag("--screenshot-on-failure", "save a page screenshot after every step that fails"),
        valued("--data", "FILE",
               "a CSV or JSON table of values for each profile (column profile_id); without a profile list its "
               "rows are the profiles"),
        valued("--data-encoding", "utf-8|system|gbk",
               "the character set of the --data file: utf-8 (the default), or, for a CSV Excel saved in the "
               "system's code page, system or gbk (a UTF-8 file is read as UTF-8 all the same)"),
        numeric("--retries", "N",
                "tries again, after the others, a profile that did not start (never one in which a step ran), "
                "0 to " + std::to_string(runner::kMaxRetries) + " times (default 0)",
                0, runner::kMaxRetries),
        valued("--log-file", "FILE", "also append the log, line by line as it is printed, to FILE"),
    };
    return c;
}

CommandSpec recordSpec() {
    CommandSpec c;
    c.name = "record";
    c.summary = "starts a profile, records what is done in its browser and prints the script when it closes";
    c.options = {
        required(valued("--profile", "ID", "the profile to record in")),
        host(),
        port(),
        language("the language of the recorded steps' names"),
    };
    return c;
}

// Shared by script export and script list, which take the same single operand and --lang;
// quoteUnknown quotes an unknown option name in the error.
CommandSpec scriptReadSpec(const std::string& name, const std::string& summary) {
    CommandSpec c;
    c.name = name;
    c.operands = "FILE|-";
    c.summary = summary;
    c.quoteUnknown = true;
    c.options = {language("the language the script's action names are read in")};
    return c;
}

CommandSpec scriptImportSpec() {
    CommandSpec c;
    c.name = "script import";
    c.operands = "FILE|-";
    c.summary = "prints a DevTools Recorder recording or a Selenium IDE project as script text; what was left "
                "out or changed goes to standard error";
    c.quoteUnknown = true;
    c.options = {
        valued("--format", "auto|devtools|side", "the input's format (default auto: recognised by its content)"),
        valued("--test", "NAME", "the Selenium IDE test to import (default: the project's first)"),
        valued("--data", "FILE",
               "the data table the script will run with: a Selenium IDE ${name} naming one of its columns is kept "
               "for the run to fill, without a warning"),
    };
    return c;
}

CommandSpec reportMergeSpec() {
    CommandSpec c;
    c.name = "report merge";
    c.operands = "FILE...";
    c.summary = "merges the JSON reports of several runs into one";
    // Operands accumulate, so any number of report files is taken.
    c.singleOperand = false;
    c.options = {
        shortly(valued("--output", "FILE", "write the merged JSON report to FILE (default: standard output)"), "-o"),
        valued("--junit", "FILE", "write a JUnit XML report of the merged runs to FILE"),
    };
    return c;
}

CommandSpec reportHtmlSpec() {
    CommandSpec c;
    c.name = "report html";
    c.operands = "FILE";
    c.summary = "writes the HTML report of a JSON report";
    c.singleOperand = false; // more than one: "give one report"
    c.options = {
        shortly(valued("--output", "FILE", "write the page to FILE (default: standard output)"), "-o"),
        numeric("--embed-limit", "BYTES", "pictures embedded in the page, in bytes all together (0: all linked)", 0,
                std::numeric_limits<long long>::max(), "a number of bytes"),
        language("the page's language"),
    };
    return c;
}

// With shortly set, --output shows as "-o FILE"; a switch shows its name alone ("--all-profiles").
std::string displayName(const OptionSpec& o, bool shortly = false) {
    const std::string& name = shortly && !o.shortName.empty() ? o.shortName : o.name;
    return o.value.empty() ? name : name + " " + o.value;
}

// The first row whose long or short name matches wins, so row order decides a clash.
const OptionSpec* find(const CommandSpec& command, std::string_view name) {
    for (const OptionSpec& o : command.options)
        if (o.name == name || (!o.shortName.empty() && o.shortName == name))
            return &o;
    return nullptr;
}

// The first word of the name: "report merge" gives "report"; a name with no space comes back
// whole, as find gives npos.
std::string commandWord(const CommandSpec& command) {
    return command.name.substr(0, command.name.find(' '));
}

} // namespace

// nullopt only when the option was not given; "--data=" stores and returns an empty string.
std::optional<std::string> ParsedOptions::value(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// Parses the stored text again; nullopt when the option is absent or its text is not a whole
// number.
std::optional<long long> ParsedOptions::number(const std::string& name) const {
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    return base::parseWholeNumber(*text);
}

// Reads arguments left to right and stops at the first error, returning the options gathered so
// far with it. Help and an error both return at once, so "--bogus --help" reports the unknown
// option while "--help --bogus" prints help.
ParseOutcome parseOptions(const CommandSpec& command, const std::vector<std::string>& args) {
    ParseOutcome out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone, an empty argument, anything not starting with "-", and everything after "--"
        // are operands.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (command.operands.empty())
                // Only option names are repeated: a stray value could be the token.
                return {out.options, "unexpected value (options are given as --name value)"};
            if (command.singleOperand && !out.options.operands.empty())
                return {out.options, "more than one input"};
            out.options.operands.push_back(arg);
            continue;
        }
        // "--" starts with "-", so it passes the operand test and reaches here; it is never kept
        // as an operand itself.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help ends parsing at once, before the required check, so "run --help" works without
        // --script.
        if (arg == "--help" || arg == "-h") {
            out.options.help = true;
            return out;
        }
        // "--name=value": only the name is ever repeated back.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // Only arguments starting "--" split, at their first "=": "--port=8080" gives name
        // "--port" and value "8080", and a value may itself hold "="; "-o=x" is looked up whole
        // and fails as unknown.
        const std::string name = arg.substr(0, equals);
        const OptionSpec* spec = find(command, name);
        if (!spec)
            return {out.options, command.quoteUnknown ? "unknown option '" + name + "'" : "unknown option " + name};
        if (spec->value.empty()) {
            if (equals != std::string::npos)
                return {out.options, spec->name + " takes no value"};
            out.options.switches.insert(spec->name);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else {
            // A valued option as the last argument has nothing to take.
            if (i + 1 >= args.size())
                return {out.options, name + " needs a value"};
            // The next argument is taken whole even when it starts with "-", so "--token -x"
            // stores "-x".
            value = args[++i];
        }
        if (spec->number) {
            const auto n = base::parseWholeNumber(value);
            // An explicit "+" is refused whatever parseWholeNumber does with it; empty text fails
            // the parse before value[0] is read. "--parallel 0" gives "--parallel takes a whole
            // number from 1 to ...".
            if (!n || *n < spec->min || *n > spec->max || value[0] == '+')
                return {out.options, spec->name + " takes " +
                                         (spec->numberText.empty() ? "a whole number from " +
                                                                         std::to_string(spec->min) + " to " +
                                                                         std::to_string(spec->max)
                                                                   : spec->numberText)};
        }
        // Stored under the long name, so value("--output") finds a value given as "-o"; a repeated
        // option keeps its last value.
        out.options.values[spec->name] = std::move(value);
    }
    // Checked only after every argument, so a required option may appear anywhere on the line.
    for (const OptionSpec& o : command.options)
        if (o.required && !out.options.has(o.name))
            return {out.options, o.name + " is required"};
    return out;
}

// Built once on first use (a function-local static); its order is the order of topLevelHelp and of
// helpOf's sections.
const std::vector<CommandSpec>& commandTable() {
    static const std::vector<CommandSpec> table = {
        runSpec(),
        scriptReadSpec("script export", "prints a script as the action list would write it back"),
        scriptReadSpec("script list", "prints the action list of a script, one row a line"),
        scriptImportSpec(),
        reportMergeSpec(),
        reportHtmlSpec(),
        recordSpec(),
    };
    return table;
}

// An unknown name here comes from the program, not from the user, so it aborts instead of
// returning an error.
const CommandSpec& command(std::string_view name) {
    for (const CommandSpec& c : commandTable())
        if (c.name == name)
            return c;
    std::fprintf(stderr, "zelvanetool-run: no command %.*s in the option table\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

// Required options first, then operands, then the rest bracketed: "zelvanetool-run record
// --profile ID [--host H] [--port N] [--lang en|zh]".
std::string usageLine(const CommandSpec& command) {
    std::string line = "zelvanetool-run " + command.name;
    for (const OptionSpec& o : command.options)
        if (o.required)
            line += " " + displayName(o, true);
    if (!command.operands.empty())
        line += " " + command.operands;
    for (const OptionSpec& o : command.options)
        if (!o.required)
            line += " [" + displayName(o, true) + "]";
    return line;
}

// The help column starts two spaces after the longest left cell, the added -h row included, so
// every help text lines up.
std::string commandHelp(const CommandSpec& command) {
    std::string text = "usage: " + usageLine(command) + "\n" + command.summary + "\n\noptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionSpec& o : command.options)
        rows.emplace_back((o.shortName.empty() ? "" : o.shortName + ", ") + displayName(o), o.help);
    rows.emplace_back("-h, --help", "print this help");
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    for (const auto& [left, help] : rows)
        text += "  " + left + std::string(width - left.size() + 2, ' ') + help + "\n";
    return text;
}

// A first word matches every command under it: "report" gives the help of both report merge and
// report html, one after the other; an empty result means no such command.
std::string helpOf(std::string_view name) {
    std::string text;
    for (const CommandSpec& c : commandTable())
        if (c.name == name || commandWord(c) == name)
            text += (text.empty() ? "" : "\n") + commandHelp(c);
    return text;
}

// The first line follows "usage:" after one space; each later one is indented by seven spaces to
// line up under it.
std::string topLevelHelp() {
    std::string text = "usage:";
    for (const CommandSpec& c : commandTable())
        text += (text == "usage:" ? " " : "       ") + usageLine(c) + "\n";
    text += "       zelvanetool-run --version\n\n"
            "zelvanetool-run COMMAND --help describes a command and each of its options.\n";
    return text;
}

// The first line names only the command word ("zelvanetool-run report: more than one input"); the
// hint names the full command ("zelvanetool-run report html --help"). Always returns 2.
int usageError(std::string_view commandName, const std::string& why) {
    // The reason, and where the whole usage is: the usage line is long enough to bury the reason.
    const std::string name(commandName);
    std::fprintf(stderr, "zelvanetool-run %s: %s\nTry 'zelvanetool-run %s --help' for more information.\n",
                 name.substr(0, name.find(' ')).c_str(), why.c_str(), name.c_str());
    return 2;
}

int usageError(const CommandSpec& command, const std::string& why) {
    return usageError(std::string_view(command.name), why);
}

// nullopt means the command should go on; otherwise the exit status to return: 0 after help, 2
// when the help could not be written or after a usage error.
std::optional<int> helpOrUsageError(const CommandSpec& command, const ParseOutcome& outcome) {
    if (outcome.options.help) {
        const std::string text = commandHelp(command);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    if (!outcome.error.empty())
        return usageError(command, outcome.error);
    return std::nullopt;
}

// Copies argv[0] up to argv[argc - 1] into strings; a subcommand is handed the arguments after its
// own name.
std::vector<std::string> argumentsOf(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace zelvane::cli
