// prepareRun: which profiles a run takes, the data table bound to them and every variable checked against
// the rows the run will use, before anything starts.
#include "runner/run_preparation.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using namespace zelvane;
using namespace zelvane::runner;
using Ids = std::vector<std::string>;

namespace {

const data::Environment fakeEnvironment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "TOKEN")
        return "env-secret";
    return std::nullopt;
};

// A script whose steps (forced waits) hold these contents, as the hosts write it.
std::string scriptOf(const std::vector<std::string>& contents) {
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const auto& content : contents)
        steps.push_back({{"content", content}, {"type", 3}});
    return steps.dump();
}

class RunPreparation : public ::testing::Test {
protected:
    std::string table(const std::string& text) {
        const auto path = dir_.path() / ("table" + std::to_string(++tables_) + ".csv");
        EXPECT_TRUE(platform::writeFileAtomically(path, text));
        return path.string();
    }
    // A run of steps over a typed list (nothing: none typed), with the data file.
    base::Result<RunSettings, data::Message> prepare(const std::vector<std::string>& steps, std::optional<std::string> typed,
                                      std::optional<std::string> dataFile, bool online = false) {
        RunParams params;
        params.settings.FactionList = scriptOf(steps);
        params.settings.FUseAPiProifle = online;
        if (typed)
            params.profiles = splitProfileList(*typed);
        params.dataFile = std::move(dataFile);
        params.environment = fakeEnvironment;
        return prepareRun(std::move(params));
    }

    test::TempDir dir_{"zelvane-prepare"};
    int tables_ = 0;
};

TEST(SplitProfileList, TrimsEveryEntryAlikeAndKeepsEmptyEntriesInPlace) {
    const ProfileList list = splitProfileList(" a;P2\r;\tb\n;; ;c\r\n");
    EXPECT_EQ(list.ids, (Ids{"a", "P2", "b", "", "", "c"}));
    EXPECT_EQ(list.typed, (Ids{" a", "P2\r", "\tb\n", "", " ", "c\r\n"}));
    EXPECT_FALSE(list.blank());
    for (const char* blank : {"", " ", "\r\n", "\t"}) {
        SCOPED_TRACE(blank);
        EXPECT_TRUE(splitProfileList(blank).blank());
    }
    EXPECT_FALSE(splitProfileList(";").blank());
}

// An ID typed with blanks, a tab, CR or LF around it binds its own row, so a variable that row lacks stops
// the run before it starts, and one it has passes, whatever the defaults row holds.
TEST_F(RunPreparation, AnIdWithBlanksAroundItIsCheckedAgainstItsOwnRow) {
    const std::string lacking = table("profile_id,term,note\n,d,dn\nP1,cats,n\nP2,dogs\n");
    for (const char* typed : {"P2\r", "P2 ", "P2\t", " P2", "\nP2", "P1;P2\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(typed)));
        const auto refused = prepare({"${note}"}, typed, lacking);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().id, data::MessageId::RowLacksValue);
        EXPECT_EQ(refused.message(), "step 1 uses ${note}, which row 3 (line 4, profile P2) does not have");

        const auto passes = prepare({"${term}"}, typed, lacking);
        ASSERT_TRUE(passes) << passes.message();
        ASSERT_TRUE(passes->data);
        const Ids& ids = passes->FProfileIds;
        EXPECT_EQ(ids.back(), "P2");
        EXPECT_EQ(passes->data->rowFor(ids.back()), std::optional<std::size_t>(2));
        EXPECT_EQ(passes->typedProfileList, splitProfileList(typed).typed);
    }
}

// The variable check names the variable, the step and the row; built-ins and set environment variables
// pass, and only the rows the run will use count.
TEST_F(RunPreparation, TheCheckNamesTheVariableStepAndRow) {
    const std::string file = table("profile_id,term,note\np1,cats,n\np2,dogs\n");
    struct Case {
        std::vector<std::string> steps;
        const char* typed;
        std::string says; // empty: passes
    };
    const std::vector<Case> cases{
        {{"https://x/", "${term} ${profile_id} ${run_date} ${env:TOKEN} $${nope}"}, "p1;p2", ""},
        {{"a", "${nope}"},
         "p1;p2",
         "step 2 uses ${nope}, which is no column of the data table (row 1 (line 2, profile p1)"},
        {{"${note}"}, "p1;p2", "step 1 uses ${note}, which row 2 (line 3, profile p2) does not have"},
        {{"${note}"}, "p1", ""},
        {{"${note}"}, "p1;nobody", ""}, // no row and no defaults row: that profile is not started
        {{"${nope}"}, "nobody", "step 1 uses ${nope}, which is no column of the data table"},
        {{"${env:MISSING}"}, "p1", "step 1 uses ${env:MISSING}, which is not set in the environment"},
        {{"ok", "ok", "${bad"}, "p1", "step 3: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.back() + " with " + c.typed);
        const auto prepared = prepare(c.steps, c.typed, file);
        if (c.says.empty())
            EXPECT_TRUE(prepared) << prepared.message();
        else
            EXPECT_EQ(prepared.message().substr(0, c.says.size()), c.says) << prepared.message();
    }
}

// Which profiles a run takes: the typed list as typed; without one (or with a blank one) and a table, the
// table's rows; the account's when asked for, every row checked then; without a table the list as it is.
TEST_F(RunPreparation, TheProfilesComeFromTheListTheTableOrTheAccount) {
    const std::string file = table("profile_id,term\na;1,x\n,y\nb,z\n");
    struct Case {
        const char* label;
        std::optional<std::string> typed;
        bool withTable;
        bool online;
        Ids ids;
        Ids typedEcho;
    };
    const std::vector<Case> cases{
        {"typed", std::string(" b ; ;c"), true, false, {"b", "", "c"}, {" b ", " ", "c"}},
        {"no list: the table's", std::nullopt, true, false, {"a;1", "b"}, {}},
        {"blank list: the table's", std::string(" \r\n"), true, false, {"a;1", "b"}, {}},
        {"a list of empty entries is a list", std::string(";"), true, false, {"", ""}, {"", ""}},
        {"blank list without a table", std::string(" "), false, false, {""}, {" "}},
        {"the account's", std::string("b"), true, true, {}, {}},
        {"the account's without a table", std::nullopt, false, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto prepared = prepare({"${term}"}, c.typed, c.withTable ? std::optional(file) : std::nullopt, c.online);
        ASSERT_TRUE(prepared) << prepared.message();
        EXPECT_EQ(prepared->FProfileIds, c.ids);
        EXPECT_EQ(prepared->typedProfileList, c.typedEcho);
        EXPECT_EQ(prepared->data != nullptr, c.withTable);
        EXPECT_EQ(prepared->FUseAPiProifle, c.online);
    }
    // The account's profiles are not known yet: every row must serve the steps.
    const std::string partial = table("profile_id,term,note\na,x,n\nb,y\n");
    EXPECT_TRUE(prepare({"${note}"}, std::string("a"), partial));
    EXPECT_EQ(prepare({"${note}"}, std::nullopt, partial, true).message(),
              "step 1 uses ${note}, which row 2 (line 3, profile b) does not have");
}

// The rest of the settings go to the runner as the host gave them.
TEST_F(RunPreparation, TheHostsOtherSettingsPassUnchanged) {
    RunParams params;
    params.settings.FactionList = scriptOf({"0"});
    params.settings.FBrennixIP = "10.0.0.5";
    params.settings.FBrennixPort = 35001;
    params.settings.parallel = 4;
    params.settings.shard = Shard{2, 3};
    params.settings.retries = 2;
    params.settings.screenshotOnFailure = true;
    params.profiles = splitProfileList("a;b");
    const auto prepared = prepareRun(params);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->FactionList, params.settings.FactionList);
    EXPECT_EQ(prepared->FBrennixIP, "10.0.0.5");
    EXPECT_EQ(prepared->FBrennixPort, 35001);
    EXPECT_EQ(prepared->parallel, 4);
    EXPECT_EQ(prepared->shard.index, 2u);
    EXPECT_EQ(prepared->shard.count, 3u);
    EXPECT_EQ(prepared->retries, 2);
    EXPECT_TRUE(prepared->screenshotOnFailure);
    EXPECT_EQ(prepared->FProfileIds, (Ids{"a", "b"}));
}

// What stops a run is a typed message, shown in the host's language; values from outside as they are.
TEST_F(RunPreparation, FailuresAreMessagesInEitherLanguage) {
    const auto noColumn = prepare({"${b}"}, std::nullopt, table("profile_id,a\np%2,x\n"));
    ASSERT_FALSE(noColumn);
    EXPECT_EQ(noColumn.error().id, data::MessageId::NoSuchColumnInRow);
    EXPECT_EQ(noColumn.message(), "step 1 uses ${b}, which is no column of the data table (row 1 (line 2, profile p%2) "
                                  "has no such value)");
    EXPECT_EQ(noColumn.error().text(script::Language::SimplifiedChinese),
              "第 1 步使用了 ${b}，但数据表中没有这一列（第 1 行数据（文件第 2 行，配置文件 p%2）没有这个值）");

    const auto unbound = prepare({"0"}, std::nullopt, table("profile_id,a\n,x\n"));
    ASSERT_FALSE(unbound);
    EXPECT_EQ(unbound.error().id, data::MessageId::NoProfileBound);

    const std::string missing = (dir_.path() / "missing.csv").string();
    const auto unread = prepare({"0"}, std::string("a"), missing);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.message().rfind("cannot read data file " + missing, 0), 0u) << unread.message();
}

// The README's example table and the example script that uses it pass the check before a run.
TEST_F(RunPreparation, TheExampleTableServesTheExampleScript) {
    const std::string examples = std::string(ZELVANE_SOURCE_DIR) + "/resources/examples/";
    const auto script = platform::readWholeFile(examples + "profile-data-search.json");
    ASSERT_TRUE(script);
    std::vector<std::string> contents;
    for (const auto& step : nlohmann::json::parse(*script))
        contents.push_back(step["content"].get<std::string>());
    const auto prepared = prepare(contents, std::nullopt, examples + "profile-data.csv");
    ASSERT_TRUE(prepared) << prepared.message();
    EXPECT_EQ(prepared->FProfileIds, (Ids{"demo-1", "demo-2"}));
    // A typed profile the table does not name takes the defaults row.
    EXPECT_TRUE(prepare(contents, std::string("demo-9"), examples + "profile-data.csv"));
}

} // namespace

// The flow steps are checked before anything starts, with a data table or without: each wrong script names
// its step, in the message and as Message::step for the window to select.
TEST_F(RunPreparation, FlowStepsThatCannotRunNameTheirStep) {
    struct Entry {
        int type;
        std::string content;
    };
    struct Case {
        const char* name;
        std::vector<Entry> steps;
        bool withTable;
        const char* message; // empty: the run may start
        std::size_t step = 0;
    };
    const std::string csv = table("profile_id,term,times\nP1,cats,2\nP2,dogs,x\n");
    const Case cases[] = {
        {"balanced", {{108, "2"}, {100, "t"}, {105, "${t} == ${repeat_index}"}, {106, ""}, {107, ""}, {107, ""}}, false, ""},
        {"else_without_if", {{3, "1"}, {106, ""}}, false, "step 2: Else without an If or If found to belong to (or a second Else in one)", 1},
        {"end_without_opening", {{105, "a == a"}, {107, ""}, {107, ""}}, false, "step 3: End without an If, If found, Repeat or On failure to close", 2},
        {"opening_without_end", {{3, "1"}, {108, "2"}, {3, "1"}}, false, "step 2: this block has no End", 1},
        {"exit_loop_outside_repeat", {{105, "a == a"}, {109, ""}, {107, ""}}, false, "step 2: Exit loop outside a Repeat", 1},
        {"two_on_failure", {{112, ""}, {107, ""}, {112, ""}, {107, ""}}, false, "step 3: a second On failure block (a script has one at most)", 2},
        {"repeat_count_not_a_number", {{108, "three"}, {107, ""}}, false, "step 1: the Repeat count \"three\" is not a whole number of 0 or more", 0},
        {"repeat_count_from_a_row", {{108, "${times}"}, {107, ""}}, true, "step 1: the Repeat count \"x\" is not a whole number of 0 or more with row 2 (line 3, profile P2)", 0},
        {"repeat_count_from_the_environment", {{108, "${env:TOKEN}"}, {107, ""}}, false, "step 1: the Repeat count \"env-secret\" is not a whole number of 0 or more", 0},
        {"repeat_count_stored_is_checked_by_the_run", {{103, "n"}, {108, "${n}"}, {107, ""}}, false, ""},
        {"used_before_stored", {{3, "${t}"}, {100, "t"}}, false, "step 1 uses ${t}, which no step before it stores and which is no column of the data table, no environment variable and no built-in", 0},
        {"used_in_its_own_store", {{101, "h=${h}"}}, false, "step 1 uses ${h}, which no step before it stores and which is no column of the data table, no environment variable and no built-in", 0},
        {"repeat_index_outside_a_repeat", {{108, "1"}, {107, ""}, {3, "${repeat_index}"}}, false, "step 3 uses ${repeat_index}, which no step before it stores and which is no column of the data table, no environment variable and no built-in", 2},
        {"table_column_and_stored_value", {{100, "t"}, {3, "${term}${t}"}}, true, ""},
        {"store_into_a_column", {{100, "term"}}, true, "step 1 stores into ${term}, a column of the data table: that would hide the table's value", 0},
        {"store_into_a_built_in", {{103, "profile_id"}}, false, "step 1 stores into ${profile_id}, which the program gives itself", 0},
        {"store_without_name", {{102, "=return 1"}}, false, "step 1 names no variable to store into", 0},
        {"store_into_no_name", {{100, "a b"}}, false, "step 1: \"a b\" cannot be a variable's name (no blanks, $, {, }, = or :)", 0},
        {"condition_without_operator", {{105, "${profile_id}"}, {107, ""}}, false, "step 1: the condition \"${profile_id}\" has no operator (==, !=, contains, !contains, <, <=, >, >=)", 0},
        {"unset_environment_variable", {{100, "t"}, {3, "${env:NOPE}"}}, false, "step 2 uses ${env:NOPE}, which is not set in the environment", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::ordered_json steps = nlohmann::ordered_json::array();
        for (const auto& e : c.steps)
            steps.push_back({{"content", e.content}, {"type", e.type}});
        RunParams params;
        params.settings.FactionList = steps.dump();
        params.profiles = splitProfileList("P1;P2");
        if (c.withTable)
            params.dataFile = csv;
        params.environment = fakeEnvironment;
        const auto prepared = prepareRun(std::move(params));
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(prepared) << prepared.message();
            continue;
        }
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.message(), c.message);
        EXPECT_EQ(prepared.error().step, c.step);
        EXPECT_FALSE(prepared.error().text(script::Language::SimplifiedChinese).empty());
    }
}

// Without flow steps, a script without a data table runs as written: ${x} is no variable there.
TEST_F(RunPreparation, WithoutFlowStepsNothingNewIsChecked) {
    EXPECT_TRUE(prepare({"${x}", "${repeat_index}"}, "P1", std::nullopt));
}
