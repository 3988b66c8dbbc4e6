// Every import warning says truthfully what became of its source step: "left out" only when the step gave
// no row, "changed" when its rows do not do quite what it did, "note" otherwise. Each warning is checked
// against the rows its step gives when imported on its own, and the counts against the lines.
#include "script/foreign_import.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using zelvane::script::ImportResult;
using zelvane::script::WarningKind;
using Json = nlohmann::json;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(ZELVANE_SOURCE_DIR) + "/tests/script/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source with only its step number `index` (from 1) left: the member list of a recording, or of
// the test at testIndex of a project.
std::string onlyStep(Json source, std::size_t index, std::size_t testIndex) {
    Json& list = source.contains("steps") ? source["steps"] : source["tests"][testIndex]["commands"];
    list = Json::array({list.at(index - 1)});
    return source.dump();
}

std::size_t countKind(const ImportResult& result, WarningKind kind) {
    std::size_t n = 0;
    for (const auto& warning : result.warnings)
        n += warning.category == kind ? 1 : 0;
    return n;
}

// Checks each warning of the whole import against its step imported alone, and returns the kinds.
std::vector<WarningKind> checkedKinds(const std::string& text, const std::string& testName, std::size_t testIndex) {
    const ImportResult whole = zelvane::script::importForeign(text, zelvane::script::ImportFormat::Auto, testName);
    EXPECT_EQ(whole.error, "");
    std::vector<WarningKind> kinds;
    for (const auto& warning : whole.warnings) {
        SCOPED_TRACE(warning.text());
        const ImportResult alone = zelvane::script::importForeign(onlyStep(Json::parse(text), warning.index, testIndex),
                                                                  zelvane::script::ImportFormat::Auto, testName);
        EXPECT_EQ(alone.warnings.size(), 1u);
        if (alone.warnings.size() == 1) {
            EXPECT_EQ(alone.warnings[0].kind, warning.kind);
            EXPECT_EQ(alone.warnings[0].why, warning.why);
        }
        EXPECT_EQ(alone.steps.size(), warning.rows);
        EXPECT_EQ(warning.category == WarningKind::LeftOut, alone.steps.empty());
        kinds.push_back(warning.category);
    }
    for (WarningKind kind : {WarningKind::LeftOut, WarningKind::Changed, WarningKind::Note})
        EXPECT_EQ(whole.count(kind), countKind(whole, kind));
    return kinds;
}

TEST(ImportWarningKind, EveryFixtureLineMatchesTheRowsItsStepGives) {
    struct Case {
        std::string file, test;
        std::size_t testIndex;
        std::vector<WarningKind> kinds;
    };
    const Case cases[] = {
        {"devtools_search.json", "", 0, {WarningKind::LeftOut, WarningKind::LeftOut}},
        {"selenium_search.side", "", 0, {WarningKind::LeftOut, WarningKind::LeftOut}},
        {"selenium_search.side", "links", 1, {}}, // its assertTitle is a check of the page's title now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.test);
        EXPECT_EQ(checkedKinds(fixture(c.file), c.test, c.testIndex), c.kinds);
    }
}

// One source step each: every reason a kept step can carry, and a step left out beside it.
TEST(ImportWarningKind, KeptStepsAreChangedAndOnlyStepsWithoutRowsAreLeftOut) {
    const std::string devtools = R"({"title":"t","steps":[)";
    const std::string side = R"({"url":"http://h","tests":[{"name":"t","commands":[)";
    struct Case {
        const char* name;
        std::string text;
        WarningKind kind;
        std::size_t rows;
    };
    const Case cases[] = {
        {"double click", devtools + R"({"type":"doubleClick","selectors":[["#a"]]}]})", WarningKind::Changed, 2},
        {"text selector", devtools + R"({"type":"click","selectors":[["text/Next"]]}]})", WarningKind::Changed, 2},
        {"presence only", devtools + R"({"type":"waitForElement","selectors":[["#a"]],"visible":true}]})",
         WarningKind::Changed, 2},
        {"mobile viewport", devtools + R"({"type":"setViewport","width":300,"height":600,"isMobile":true}]})",
         WarningKind::Changed, 1},
        {"hover", devtools + R"({"type":"hover","selectors":[["#a"]]}]})", WarningKind::LeftOut, 0},
        {"variable typed as written", side + R"({"command":"type","target":"id=q","value":"${user}"}]}]})",
         WarningKind::Changed, 2},
        {"click at", side + R"({"command":"clickAt","target":"id=q","value":"3,4"}]}]})", WarningKind::Changed, 2},
        {"visible", side + R"({"command":"waitForElementVisible","target":"id=q","value":"1000"}]}]})",
         WarningKind::Changed, 2},
        {"result not stored", side + R"({"command":"executeScript","target":"return 1","value":"x y"}]}]})",
         WarningKind::Changed, 1},
        {"verify", side + R"({"command":"verifyTitle","target":"T"}]}]})", WarningKind::Changed, 4},
        {"parent frame", side + R"({"command":"selectFrame","target":"relative=parent"}]}]})", WarningKind::LeftOut,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = zelvane::script::importForeign(c.text, zelvane::script::ImportFormat::Auto);
        ASSERT_EQ(result.error, "");
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0].category, c.kind) << result.warnings[0].text();
        EXPECT_EQ(result.warnings[0].rows, c.rows);
        EXPECT_EQ(result.steps.size(), c.rows);
        EXPECT_EQ(result.count(c.kind), 1u);
    }
}

} // namespace
