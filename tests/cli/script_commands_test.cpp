// zelvanetool-run script export|list, run as a real process on files in a temporary folder.
#include "platform/atomic_file.h"
#include "platform/process.h"

#include "support/temp_dir.h"
#include "tool_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::platform::Process;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ScriptCommandTest : public ::testing::Test {
protected:
    // Writes the bytes through a temporary-then-rename write into the test's folder. A failed
    // write is recorded as a test failure, but the path is still returned so the caller goes on
    // running.
    fs::path file(const std::string& name, std::string_view bytes) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(zelvane::platform::writeFileAtomically(p, bytes));
        return p;
    }

    // Runs "zelvanetool-run script" with args; standard input comes from stdinFile (or /dev/null). The shell only wires
    // the redirections: the arguments reach the tool unchanged through "$@".
    Outcome run(const std::vector<std::string>& args, const fs::path& stdinFile = "/dev/null") {
        // The outcome is read back from files named stdout and stderr in the test's folder once
        // the process has ended. Every run in a test uses these same two names.
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        // Every command line starts with the "script" subcommand, so callers pass only what
        // follows it, such as {"list", path}.
        std::vector<std::string> withCommand{"script"};
        withCommand.insert(withCommand.end(), args.begin(), args.end());
        Process p = zelvane::test::startTool(dir_, withCommand, stdinFile);
        Outcome o;
        // Waits at most 30 seconds. An empty result means the tool did not finish; the status is
        // then recorded as -1 and the test fails here rather than hanging.
        auto status = p.waitFor(std::chrono::seconds(30));
        EXPECT_TRUE(status) << "the tool did not finish";
        o.status = status.value_or(-1);
        // A capture file that cannot be read becomes an empty string, so the comparisons below
        // fail with a visible difference instead of an exception.
        o.out = zelvane::platform::readWholeFile(out).valueOr(std::string());
        o.err = zelvane::platform::readWholeFile(err).valueOr(std::string());
        return o;
    }

    // tempDir_ must stay declared before dir_. Members are initialised in declaration order, and
    // dir_ is taken from tempDir_.path().
    zelvane::test::TempDir tempDir_{"zelvane-cli"};
    fs::path dir_ = tempDir_.path();
};

// The input is made to be tolerated: a UTF-8 byte order mark, then spaces and CRLF before the
// array, trailing spaces and plain words after it, escapes inside a string, a number as content,
// an empty content, a type written as the string "6", and the type 18.
const std::string kScript = "\xEF\xBB\xBF \r\n[{\"content\":\"https://a.test/\",\"type\":0},"
                            "{\"content\":\"say \\\"hi\\\"\\r\\n\\t\\\\ \\u4e2d\",\"type\":\"6\"},"
                            "{\"content\":1000,\"type\":3},{\"content\":\"\",\"type\":7},"
                            "{\"content\":\"odd\",\"type\":18}] \r\ntrailing words";

// Export normalises the script. The BOM, surrounding whitespace and trailing words are dropped,
// '/' is written as "\/", "type":"6" becomes 6, and content 1000 becomes the string "1000".
// Exactly one newline ends the output.
TEST_F(ScriptCommandTest, ExportPrintsTheScriptTheListWouldWrite) {
    const Outcome o = run({"export", file("s.json", kScript).string()});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "[{\"content\":\"https:\\/\\/a.test\\/\",\"type\":0},"
                     "{\"content\":\"say \\\"hi\\\"\\r\\n\\t\\\\ \\u4e2d\",\"type\":6},"
                     "{\"content\":\"1000\",\"type\":3},{\"content\":\"\",\"type\":7},"
                     "{\"content\":\"odd\",\"type\":18}]\n");
}

// --lang is accepted before or after the file name. "-" reads the same bytes from standard input,
// and all three outputs must match byte for byte.
TEST_F(ScriptCommandTest, ExportIsTheSameInBothLanguagesAndFromStandardInput) {
    const fs::path f = file("s.json", kScript);
    const Outcome en = run({"export", f.string(), "--lang", "en"});
    const Outcome zh = run({"export", "--lang", "zh", f.string()});
    const Outcome piped = run({"export", "-"}, f);
    EXPECT_EQ(en.status, 0);
    EXPECT_EQ(zh.out, en.out);
    EXPECT_EQ(piped.out, en.out);
}

// Each row is its 1-based number, a step name, and the content, separated by tabs. Quotes and the
// non-ASCII character appear as themselves, while CR, LF, tab and backslash are written as \r, \n,
// \t and \\. This keeps each step on one line. Type 18 has no name, so its number is shown.
TEST_F(ScriptCommandTest, ListPrintsOneEscapedLinePerRow) {
    const fs::path f = file("s.json", kScript);
    const Outcome en = run({"list", f.string()});
    EXPECT_EQ(en.status, 0);
    EXPECT_EQ(en.out, "1\tOpen web address\thttps://a.test/\n"
                      "2\tSendKey\tsay \"hi\"\\r\\n\\t\\\\ 中\n"
                      "3\tForced waiting\t1000\n"
                      "4\tClick\t\n"
                      "5\t18\todd\n");
    // The zh run names its steps in Chinese except SendKey, which stays the same in both
    // languages; the unnamed type 18 still shows its number.
    const Outcome zh = run({"list", "-", "--lang", "zh"}, f);
    EXPECT_EQ(zh.status, 0);
    EXPECT_EQ(zh.out, "1\t打开网址\thttps://a.test/\n"
                      "2\tSendKey\tsay \"hi\"\\r\\n\\t\\\\ 中\n"
                      "3\t强制等待\t1000\n"
                      "4\t点击\t\n"
                      "5\t18\todd\n");
}

// Empty text, an object, plain words, and an array whose only element lacks "type" all succeed
// with exit 0. Export prints "[]" and list prints nothing at all.
TEST_F(ScriptCommandTest, TextThatIsNoScriptGivesAnEmptyList) {
    for (const char* text : {"", "{}", "plain words", "[{\"content\":\"a\"}]"}) {
        SCOPED_TRACE(text);
        const fs::path f = file("s.json", text);
        const Outcome exported = run({"export", f.string()});
        EXPECT_EQ(exported.status, 0);
        EXPECT_EQ(exported.out, "[]\n");
        const Outcome listed = run({"list", f.string()});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out, "");
    }
}

// Exit status 2 covers both usage errors and inputs that cannot be read. In every case standard
// output stays empty.
TEST_F(ScriptCommandTest, BadUsageAndUnreadableInputExitWithTwo) {
    const std::string good = file("s.json", "[]").string();
    // A usage error says why and then where the help is; an unreadable input is one line.
    struct Case {
        std::vector<std::string> args;
        std::string helpOf; // the command whose help a usage error points to; empty: not a usage error
    } cases[] = {
        {{}, "script"},
        {{"show", good}, "script"},
        {{"export"}, "script export"},
        {{"export", good, "--lang"}, "script export"},
        {{"export", good, "--lang", "fr"}, "script export"},
        {{"export", good, "--verbose"}, "script export"},
        {{"export", good, good}, "script export"},
        {{"list", (dir_ / "missing.json").string()}, ""},
        {{"list", dir_.string()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        ASSERT_FALSE(o.err.empty());
        // For a one-line message, the first newline must be the last character. For a usage error,
        // everything after the first line must be exactly the pointer to the right help.
        const std::size_t firstLineEnd = o.err.find('\n');
        if (c.helpOf.empty())
            EXPECT_EQ(firstLineEnd, o.err.size() - 1) << "one line: " << o.err;
        else
            EXPECT_EQ(o.err.substr(firstLineEnd + 1),
                      "Try 'zelvanetool-run " + c.helpOf + " --help' for more information.\n");
    }
}

// A file past the script limit is refused with its reason, whether it is named or comes on standard input
// (there it is read up to the limit and no further); "run" says the same.
TEST_F(ScriptCommandTest, AScriptLargerThanTheLimitIsRefused) {
    // "[" is written and the file is then extended to one byte over kMaxScriptFileBytes, padded
    // with zero bytes. The content never matters because the size check refuses it first.
    const fs::path big = dir_ / "big.json";
    file("big.json", "[");
    fs::resize_file(big, zelvane::platform::kMaxScriptFileBytes + 1);
    const Outcome named = run({"list", big.string()});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, "zelvanetool-run script: cannot read " + big.string() + ": larger than 64 MiB\n");
    // The same oversized file arrives on standard input, and the message names standard input
    // instead of a path.
    const Outcome piped = run({"list", "-"}, big);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, "zelvanetool-run script: cannot read standard input: larger than 64 MiB\n");
}

} // namespace
