// The command-line conventions: the option table against its parser and its usage text, and the tool's
// answers to help, version and bad numbers as a real process.
#include "cli/option_table.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "tool_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::cli::CommandSpec;
using zelvane::cli::OptionSpec;
using Args = std::vector<std::string>;

// A value the option accepts: a number its smallest, anything else a word.
std::string goodValue(const OptionSpec& o) {
    return o.number ? std::to_string(o.min) : "v";
}

// Splits on '\n' and keeps only lines ended by one, so any text after the last newline is dropped;
// help text ending in a newline loses nothing.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// The required options with good values, so that a case fails for the one option it is about.
Args requiredArgs(const CommandSpec& c) {
    Args args;
    for (const OptionSpec& o : c.options)
        if (o.required)
            args.insert(args.end(), {o.name, goodValue(o)});
    return args;
}

TEST(OptionTable, EveryOptionIsParsedInBothFormsAndDescribedOnce) {
    for (const CommandSpec& c : zelvane::cli::commandTable()) {
        const std::string usage = zelvane::cli::usageLine(c);
        const std::vector<std::string> help = linesOf(zelvane::cli::commandHelp(c));
        // The help must have at least four complete lines, and the first must be the usage line.
        ASSERT_GE(help.size(), 4u);
        EXPECT_EQ(help[0], "usage: " + usage);
        for (const OptionSpec& o : c.options) {
            SCOPED_TRACE(c.name + " " + o.name);
            // The help list always shows the long name, while the usage line uses the short name
            // when there is one; inUsage follows that rule.
            const std::string shown = o.value.empty() ? o.name : o.name + " " + o.value;
            const std::string& usedName = o.shortName.empty() ? o.name : o.shortName;
            const std::string inUsage = o.value.empty() ? usedName : usedName + " " + o.value;
            // Required options appear bare after a space, and optional ones inside brackets.
            EXPECT_NE(usage.find(o.required ? " " + inUsage : " [" + inUsage + "]"), std::string::npos) << usage;
            // Exactly one help line may hold the option, followed by two spaces, together with its
            // help text, so an option described twice or not at all fails.
            EXPECT_EQ(std::count_if(help.begin(), help.end(),
                                    [&](const std::string& line) {
                                        return line.find(" " + shown + "  ") != std::string::npos &&
                                               line.find(o.help) != std::string::npos;
                                    }),
                      1);

            // The option is tried both with its value as the next word and as name=value; a flag
            // without a value is simply added to both lists.
            Args spaced = requiredArgs(c), joined = requiredArgs(c);
            if (o.value.empty()) {
                spaced.push_back(o.name);
                joined.push_back(o.name);
            } else {
                spaced.insert(spaced.end(), {o.name, goodValue(o)});
                joined.push_back(o.name + "=" + goodValue(o));
            }
            for (const Args& args : {spaced, joined}) {
                const auto parsed = zelvane::cli::parseOptions(c, args);
                EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(args);
                EXPECT_TRUE(parsed.options.has(o.name));
                if (!o.value.empty()) {
                    EXPECT_EQ(parsed.options.value(o.name), goodValue(o));
                }
            }
            if (!o.shortName.empty()) {
                Args shortly = requiredArgs(c);
                // The value "w" differs from goodValue's "v", so reading it back under the long
                // name proves the short form was parsed.
                shortly.insert(shortly.end(), {o.shortName, "w"});
                EXPECT_EQ(zelvane::cli::parseOptions(c, shortly).options.value(o.name), "w");
            }
        }
    }
}

TEST(OptionTable, EveryNumberIsCheckedAndTheRefusalNamesTheOption) {
    int numbers = 0;
    for (const CommandSpec& c : zelvane::cli::commandTable()) {
        for (const OptionSpec& o : c.options) {
            if (!o.number)
                continue;
            ++numbers;
            // Each bad value breaks one rule of the number grammar: letters, empty text, a
            // fraction, a plus sign, a hex prefix, trailing text, a leading space, and a value
            // beyond 64 bits.
            std::vector<std::string> bad = {"abc", "", "1.5", "+" + std::to_string(o.min), "0x10",
                                            std::to_string(o.min) + "x", " " + std::to_string(o.min),
                                            "99999999999999999999999"};
            // The values one past each bound are tried only when that bound lies within these
            // limits; options with wider bounds get only the other bad values.
            if (o.min > -1000000)
                bad.push_back(std::to_string(o.min - 1));
            if (o.max < 1000000000000LL)
                bad.push_back(std::to_string(o.max + 1));
            for (const std::string& value : bad) {
                SCOPED_TRACE(c.name + " " + o.name + "=" + value);
                Args args = requiredArgs(c);
                args.insert(args.end(), {o.name, value});
                const auto parsed = zelvane::cli::parseOptions(c, args);
                // rfind at position 0 checks that the error starts with the option's name followed
                // by " takes ", so the refusal names the option.
                EXPECT_EQ(parsed.error.rfind(o.name + " takes ", 0), 0u) << parsed.error;
            }
            Args highest = requiredArgs(c);
            highest.insert(highest.end(), {o.name, std::to_string(o.max)});
            // The largest allowed value must be accepted and read back as the same number.
            EXPECT_EQ(zelvane::cli::parseOptions(c, highest).options.number(o.name), o.max);
        }
    }
    EXPECT_GE(numbers, 5); // the ports of run and record, parallel, start spacing, the embed limit
}

TEST(OptionTable, UnknownNamesAreRepeatedWithoutTheirValue) {
    const CommandSpec& run = zelvane::cli::command("run");
    // The unknown name is reported without the text after '=', so a secret given to a misspelt
    // option is not echoed.
    const auto parsed = zelvane::cli::parseOptions(run, {"--tokn=SECRET-9"});
    EXPECT_EQ(parsed.error, "unknown option --tokn");
    // Whatever the parser reports for a stray word after the options, its error must not repeat
    // that word.
    EXPECT_EQ(zelvane::cli::parseOptions(run, {"--script", "s", "SECRET-9"}).error.find("SECRET"), std::string::npos);
    EXPECT_EQ(zelvane::cli::parseOptions(run, {"--script", "s", "--all-profiles=yes"}).error,
              "--all-profiles takes no value");
    // A value that looks like an option is still the value; --help after the options' end is an operand.
    EXPECT_EQ(zelvane::cli::parseOptions(run, {"--script", "--help"}).options.value("--script"), "--help");
    // After "--" every word is an operand, even "-h", and a lone "-" is an operand as well.
    const auto operands = zelvane::cli::parseOptions(zelvane::cli::command("report merge"), {"a", "--", "-h", "-"});
    EXPECT_FALSE(operands.options.help);
    EXPECT_EQ(operands.options.operands, (Args{"a", "-h", "-"}));
}

class CommandLineTest : public ::testing::Test {
protected:
    // Starts the tool as its own process in the test's temporary directory and collects its status
    // and both output streams.
    zelvane::test::ToolOutcome tool(const Args& args) {
        auto p = zelvane::test::startTool(tempDir_.path(), args);
        return zelvane::test::finishTool(p, tempDir_.path());
    }
    zelvane::test::TempDir tempDir_{"zelvane-command-line"};
};

struct Case {
    Args args;
    int status;
    // Selects which stream must carry the text; the other must stay empty.
    bool onStandardOutput;
    std::string firstLine; // its beginning
};

TEST_F(CommandLineTest, ArgumentsGiveTheirStatusStreamAndFirstLine) {
    const std::string s = tempDir_.file("s.json");
    // A real script file, so that cases passing --script get past it and reach the option check
    // they are about.
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(s, R"([{"content":"0","type":3}])"));
    const std::string runUsage = "usage: zelvanetool-run run --script FILE|- [--profiles";
    // Every bad --port value gives this same refusal, followed by the line pointing to the
    // command's help.
    const std::string portRefused = "zelvanetool-run run: --port takes a whole number from 1 to 65535\nTry ";
    // Help requests print to standard output with status 0, and usage errors and refusals print to
    // standard error with status 2. Messages name the subcommand after the tool name when one was
    // given.
    const Case cases[] = {
        {{"--help"}, 0, true, runUsage},
        {{"-h"}, 0, true, runUsage},
        {{"help"}, 0, true, runUsage},
        {{"--version"}, 0, true, "zelvanetool-run 0."},
        {{}, 2, false, runUsage},
        {{"frob"}, 2, false, "zelvanetool-run: unknown command 'frob'"},
        {{"help", "frob"}, 2, false, "zelvanetool-run: no command 'frob'"},
        {{"run", "--help"}, 0, true, runUsage},
        {{"run", "--script", s, "-h"}, 0, true, runUsage},
        {{"help", "run"}, 0, true, runUsage},
        {{"record", "--help"}, 0, true, "usage: zelvanetool-run record --profile ID [--host H]"},
        {{"script", "--help"}, 0, true, "usage: zelvanetool-run script export FILE|- [--lang en|zh]"},
        {{"help", "script", "import"}, 0, true, "usage: zelvanetool-run script import FILE|- [--format"},
        {{"script", "list", "-h"}, 0, true, "usage: zelvanetool-run script list FILE|-"},
        {{"report", "--help"}, 0, true, "usage: zelvanetool-run report merge FILE... [-o"},
        {{"report", "html", "--help"}, 0, true, "usage: zelvanetool-run report html FILE [-o FILE]"},
        {{"run", "--unknown"}, 2, false,
         "zelvanetool-run run: unknown option --unknown\nTry 'zelvanetool-run run --help' for more information.\n"},
        {{"run", "--script", s, "--profiles", "a", "--port", "abc"}, 2, false, portRefused},
        {{"run", "--script", s, "--profiles", "a", "--port", "99999"}, 2, false, portRefused},
        {{"run", "--script", s, "--profiles", "a", "--port", "0"}, 2, false, portRefused},
        {{"run", "--script", s, "--profiles", "a", "--port", "-1"}, 2, false, portRefused},
        {{"run", "--script=" + s, "--profiles=a", "--port="}, 2, false, portRefused},
        {{"run", "--script=" + s, "--profiles=a", "--parallel=x"}, 2, false,
         "zelvanetool-run run: --parallel takes a whole number from 1 to 32"},
        {{"record", "--profile", "p", "--port", "65536"}, 2, false,
         "zelvanetool-run record: --port takes a whole number from 1 to 65535"},
        {{"record", "--port", "1"}, 2, false, "zelvanetool-run record: --profile is required"},
        {{"report", "html", "r.json", "--embed-limit=lots"}, 2, false,
         "zelvanetool-run report: --embed-limit takes a number of bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto o = tool(c.args);
        EXPECT_EQ(o.status, c.status);
        const std::string& shown = c.onStandardOutput ? o.out : o.err;
        const std::string& other = c.onStandardOutput ? o.err : o.out;
        // The expected text must be a prefix of the stream, checked with rfind at position 0.
        EXPECT_EQ(shown.rfind(c.firstLine, 0), 0u) << shown;
        EXPECT_EQ(other, "");
        // A refusal is one line; a usage error adds one more, saying where the command's help is.
        if (c.status == 2 && shown.rfind("usage:", 0) != 0) {
            const bool usage = shown.find("\nTry 'zelvanetool-run ") != std::string::npos;
            EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), usage ? 2 : 1) << shown;
            if (usage) {
                EXPECT_TRUE(shown.ends_with(" --help' for more information.\n")) << shown;
            }
        }
    }
}

TEST_F(CommandLineTest, TopLevelHelpListsEveryCommandAndEachHelpEveryOption) {
    // The top-level help must hold each command's usage line as a whole line.
    const auto top = tool({"--help"});
    for (const CommandSpec& c : zelvane::cli::commandTable()) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(top.out.find(zelvane::cli::usageLine(c) + "\n"), std::string::npos) << top.out;
        Args args;
        std::size_t from = 0;
        // A command name with blanks, such as "report merge", is split into separate words as it
        // would be typed, and --help is added after them.
        for (std::size_t blank; (blank = c.name.find(' ', from)) != std::string::npos; from = blank + 1)
            args.push_back(c.name.substr(from, blank - from));
        args.push_back(c.name.substr(from));
        args.push_back("--help");
        // Each command's printed help must equal the text commandHelp builds, so the tool's output
        // and the table stay the same.
        EXPECT_EQ(tool(args).out, zelvane::cli::commandHelp(c));
    }
}

} // namespace
