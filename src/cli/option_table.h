#pragma once
// The options of every zelvanetool-run command, in one table: the parser reads it, and the usage line and
// each command's --help are written from it, so what is accepted and what is described cannot drift apart.
// An option is given as "--name value" or "--name=value" (a switch takes no value); "-h" and "--help"
// anywhere an option may stand ask for the command's help; "--" ends the options. A number is checked
// against its range here, so a command reads it already valid. Pure functions, any thread.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::cli {

struct OptionSpec {
    std::string name;      // "--port"
    std::string value;     // what the value is, "N", "FILE"; empty for a switch
    std::string help;      // one line
    std::string shortName; // "-o", or empty
    bool required = false;
    // A number: a whole decimal number from min to max. numberText, when given, is how a refusal says
    // what it takes ("a number of bytes"); otherwise "a whole number from min to max".
    bool number = false;
    long long min = 0;
    long long max = 0;
    std::string numberText;
};

struct CommandSpec {
    std::string name;     // "run", "script import"
    std::string operands; // what follows the options, "FILE|-", "FILE..."; empty when nothing does
    std::string summary;  // one line
    std::vector<OptionSpec> options;
    // Refusals write an unknown option's name in quotes ("unknown option '--x'"), as this command always has.
    bool quoteUnknown = false;
    // At most one operand; several give "more than one input".
    bool singleOperand = true;
};

// What the command line gave: the last value of each option given, by name, and the operands in order.
struct ParsedOptions {
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
    std::vector<std::string> operands;
    bool help = false; // -h or --help: nothing else was checked

    bool has(const std::string& name) const { return values.count(name) > 0 || switches.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;
    // An option whose spec is a number: its value, already checked against the range.
    std::optional<long long> number(const std::string& name) const;
};

struct ParseOutcome {
    ParsedOptions options;
    std::string error; // empty when the arguments are usable; otherwise one phrase naming the option
};

ParseOutcome parseOptions(const CommandSpec& command, const std::vector<std::string>& args);

// The commands, in the order the top-level usage lists them.
const std::vector<CommandSpec>& commandTable();
const CommandSpec& command(std::string_view name);

// "zelvanetool-run run --script FILE|- [--profiles ID;ID] ...": required options first as they stand,
// the others in brackets, in table order, then the operands.
std::string usageLine(const CommandSpec& command);
// The usage line, the summary, then one line per option (its name, value and help) and one for --help.
std::string commandHelp(const CommandSpec& command);
// The help of the command named, or of every command under a first word ("script"); empty for none.
std::string helpOf(std::string_view name);
// Every command's usage line, then how to get a command's help; for --help, -h and help.
std::string topLevelHelp();

// Writes "zelvanetool-run <first word of the command>: <why>" and "Try 'zelvanetool-run <command> --help'
// for more information." on standard error and gives the usage status, 2.
int usageError(const CommandSpec& command, const std::string& why);
// The same for a command named by its words ("script", "report merge"), whose help helpOf gives.
int usageError(std::string_view commandName, const std::string& why);

// A command's help, or the usage error of its arguments, printed: the exit status to return, or nothing
// when the command goes on with the parsed options in outcome.
std::optional<int> helpOrUsageError(const CommandSpec& command, const ParseOutcome& outcome);

std::vector<std::string> argumentsOf(int argc, char** argv);

} // namespace zelvane::cli
