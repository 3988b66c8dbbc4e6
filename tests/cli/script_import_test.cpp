// zelvanetool-run script import: the two foreign formats and script files, run as a real process on the
// fixture recordings of tests/script/data; the exit status says whether anything was left out.
#include "tool_process.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::test::ToolOutcome;

// Fixtures are read in place from the source tree, whose root comes from the ZELVANE_SOURCE_DIR
// compile definition.
const fs::path kData = fs::path(ZELVANE_SOURCE_DIR) / "tests" / "script" / "data";

class ScriptImportTest : public ::testing::Test {
protected:
    // args is taken by value so that "script import" can be put in front of the caller's copy. The
    // outcome is gathered from dir_ by finishTool.
    ToolOutcome run(std::vector<std::string> args, const fs::path& stdinFile = "/dev/null") {
        args.insert(args.begin(), {"script", "import"});
        zelvane::platform::Process p = zelvane::test::startTool(dir_, args, stdinFile);
        return zelvane::test::finishTool(p, dir_);
    }
    fs::path file(const std::string& name, std::string_view bytes) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(zelvane::platform::writeFileAtomically(p, bytes));
        return p;
    }

    zelvane::test::TempDir tempDir_{"zelvane-import"};
    fs::path dir_ = tempDir_.path();
};

// Status 1 marks an import that left steps out. rfind(prefix, 0) == 0 checks only that the printed
// script starts with these four steps. Each left-out step gets its own stderr line, followed by
// one summary line of counts.
TEST_F(ScriptImportTest, DevToolsRecordingPrintsTheScriptAndWarnsOnStandardError) {
    const ToolOutcome o = run({(kData / "devtools_search.json").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.rfind(R"([{"content":"900,700","type":1},{"content":"http:\/\/demo.test\/demo\/search","type":0},)"
                          R"({"content":"sb_form_q","type":4},{"content":"","type":7},)",
                          0),
              0u)
        << o.out;
    EXPECT_EQ(o.out.back(), '\n');
    EXPECT_EQ(o.err, "left out: step 8 (hover): no action moves the mouse\n"
                     "left out: step 13 (click): acts inside a frame given by position; SwitchToFrame needs the "
                     "frame's id\n"
                     "imported with warnings: 2 left out, 0 changed, 0 notes\n");
}

// Without --test the project's first test is imported. It contains a frame switch (type 9) and
// leaves out step 7, so the exit is 1. The named test "links" imports fully: assertTitle becomes a
// run of steps that store the title in ${assert_3}, compare it, and report the mismatch, so the
// exit is 0 and stderr stays empty.
TEST_F(ScriptImportTest, SeleniumProjectTakesTheFirstTestOrTheNamedOne) {
    const std::string side = (kData / "selenium_search.side").string();
    const ToolOutcome first = run({side});
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.out.find(R"({"content":"demo_frame","type":9})"), std::string::npos) << first.out;
    EXPECT_NE(first.err.find("left out: step 7 (mouseOver)"), std::string::npos) << first.err;

    const ToolOutcome links = run({side, "--format", "side", "--test", "links"});
    EXPECT_EQ(links.status, 0);
    EXPECT_EQ(links.out, R"([{"content":"http:\/\/demo.test\/demo\/links","type":0},)"
                         R"({"content":"Long page","type":15},{"content":"","type":7},)"
                         R"({"content":"assert_3=return document.title;","type":102},)"
                         R"({"content":"${assert_3} != \"Demo long page\"","type":105},)"
                         R"({"content":"assertTitle: actual value '${assert_3}' did not match 'Demo long page'","type":111},)"
                         R"({"content":"","type":107}])"
                         "\n");
    EXPECT_EQ(links.err, "");
}

// A DevTools recording with only a navigate step loses nothing, so the exit is 0 and nothing goes
// to stderr. The URL's slashes come out as "\/".
TEST_F(ScriptImportTest, NothingLeftOutExitsZeroAndStandardInputWorks) {
    const fs::path clean = file("clean.json", R"({"title":"t","steps":[{"type":"navigate","url":"http://h/"}]})");
    const ToolOutcome o = run({"-", "--format", "devtools"}, clean);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "[{\"content\":\"http:\\/\\/h\\/\",\"type\":0}]\n");
    EXPECT_EQ(o.err, "");
}

// A script file given to import is normalised the same way export would do it: the BOM is dropped,
// the number content becomes a string, and the string type becomes a number.
TEST_F(ScriptImportTest, ScriptFilePrintsWhatExportPrints) {
    const fs::path script =
        file("s.json", "\xEF\xBB\xBF[{\"content\":1000,\"type\":3},{\"content\":\"x\",\"type\":\"4\"}]");
    const ToolOutcome imported = run({script.string()});
    std::vector<std::string> exportArgs = {"script", "export", script.string()};
    // export is started directly here because run() would put "script import" in front.
    zelvane::platform::Process p = zelvane::test::startTool(dir_, exportArgs);
    const ToolOutcome exported = zelvane::test::finishTool(p, dir_);
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(imported.out, exported.out);
    EXPECT_EQ(imported.out, "[{\"content\":\"1000\",\"type\":3},{\"content\":\"x\",\"type\":4}]\n");
}

// --data TABLE: a Selenium IDE ${name} naming a column (or a built-in) is kept without a warning, any other
// keeps its warning; the script printed is the same bytes with or without the table.
TEST_F(ScriptImportTest, DataTableKeepsItsVariablesWithoutWarnings) {
    // Step 1 uses the column term. Step 2 uses the column profile_id and also ${run_date} and
    // ${env:PASS}. Step 3 uses ${nope}, which matches neither a column nor anything that stays
    // quiet with the table given.
    const fs::path side =
        file("p.side", R"({"url":"http://h","tests":[{"name":"t","commands":[)"
                       R"({"command":"type","target":"id=q","value":"${term}"},)"
                       R"({"command":"type","target":"id=q","value":"${profile_id} ${run_date} ${env:PASS}"},)"
                       R"({"command":"type","target":"id=q","value":"${nope}"}]}]})");
    const fs::path table = file("data.csv", "profile_id,term\np1,cats\n");
    // Each "type" command becomes two steps: one of type 4 holding the target with its "id="
    // removed, then one of type 6 holding the value unchanged.
    const std::string script =
        R"([{"content":"q","type":4},{"content":"${term}","type":6},)"
        R"({"content":"q","type":4},{"content":"${profile_id} ${run_date} ${env:PASS}","type":6},)"
        R"({"content":"q","type":4},{"content":"${nope}","type":6}])"
        "\n";
    const std::string why = " typed as written (variables and these keys are not replaced)\n";

    // Without a table every step that holds ${...} gets a "changed" warning, so all three are
    // counted.
    const ToolOutcome without = run({side.string()});
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.out, script);
    EXPECT_EQ(without.err, "changed: step 1 (type): ${term}" + why +
                               "changed: step 2 (type): ${profile_id}, ${run_date}, ${env:PASS}" + why +
                               "changed: step 3 (type): ${nope}" + why +
                               "imported with warnings: 0 left out, 3 changed, 0 notes\n");

    // With the table only step 3 still warns. The script on stdout is identical, because the table
    // affects warnings only.
    const ToolOutcome with = run({side.string(), "--data", table.string()});
    EXPECT_EQ(with.status, 1);
    EXPECT_EQ(with.out, script);
    EXPECT_EQ(with.err,
              "changed: step 3 (type): ${nope}" + why + "imported with warnings: 0 left out, 1 changed, 0 notes\n");

    // The --data=PATH form works too. A project whose only variable is a column imports with exit
    // 0 and an empty stderr.
    const fs::path onlyKnown = file("known.side", R"({"tests":[{"name":"t","commands":[)"
                                                  R"({"command":"type","target":"id=q","value":"${term}"}]}]})");
    const ToolOutcome clean = run({onlyKnown.string(), "--data=" + table.string()});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");

    // A table that cannot be read stops the import before anything is printed.
    for (const auto& [bad, part] :
         {std::pair{(dir_ / "missing.csv").string(), std::string("cannot read data file")},
          std::pair{file("bad.csv", "term\nx\n").string(), std::string("no \"profile_id\"")}}) {
        // A missing table, or one without a profile_id column, ends with exit 2 and an empty
        // stdout. The message names both the file and the reason.
        const ToolOutcome refused = run({side.string(), "--data", bad});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(bad), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(part), std::string::npos) << refused.err;
    }
}

// A case passes when the tool exits 2, prints nothing, and errorPart appears anywhere in stderr.
struct Refusal {
    const char* name;
    std::vector<std::string> args; // "@" stands for a file holding `bytes`
    std::string bytes;
    std::string errorPart;
};

TEST_F(ScriptImportTest, UnreadableInputAndBadUsageExitTwoWithAClearMessage) {
    const std::string devtools = R"({"title":"t","steps":[]})";
    // These cases include --lang being rejected because it belongs to export, and a command line
    // with no input at all.
    const Refusal cases[] = {
        {"missing file", {"/nonexistent/x.json"}, "", "no such file"},
        {"folder", {"/"}, "", "is a folder"},
        {"not json", {"@"}, "hello", ": not JSON"},
        {"unknown format", {"@"}, R"({"a":1})", "not a script file, a DevTools Recorder recording"},
        {"format mismatch", {"@", "--format", "side"}, devtools, "not a Selenium IDE project"},
        {"bad format name", {"@", "--format", "json"}, devtools, "--format needs auto, devtools or side"},
        {"format without value", {"@", "--format"}, devtools, "--format needs"},
        {"no such test",
         {"@", "--test", "nope"},
         R"({"tests":[{"name":"a","commands":[]}]})",
         "no test named 'nope' (its tests: 'a')"},
        {"test for devtools", {"@", "--test", "a"}, devtools, "Selenium IDE projects only"},
        {"lang is for export", {"@", "--lang", "zh"}, devtools, "unknown option '--lang'"},
        {"no input", {}, "", "missing FILE or -"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Each "@" is replaced by a freshly written in.json holding this case's bytes. The same
        // name is rewritten for every case.
        for (std::string& arg : args)
            if (arg == "@")
                arg = file("in.json", c.bytes).string();
        const ToolOutcome o = run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.errorPart), std::string::npos) << o.err;
    }
}

} // namespace
