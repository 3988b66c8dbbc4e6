/*
 * Checks ${name} expansion against a lookup callback, the names a table provides, the listing of
 * names a content uses, and secret masking. It also checks ProfileValues, which combines one table
 * row, a profile ID, a run date and an environment callback to expand text and build a Masker. The
 * fixed map in lookup serves the expansion cases. A last test reads the example table shipped
 * under resources.
 */
#include "data/variables.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zelvane::data {
namespace {

struct ExpandCase {
    const char* label;
    std::string content;
    // Holds the full expected result, or only a part of the error message when error is set.
    std::string expanded; // or, when error is set, a part of the error text
    bool error = false;
};

std::optional<std::string> lookup(std::string_view name) {
    // std::less<> lets find take the string_view directly. "dollar" holds ${term} to show values
    // are not expanded again, and "long" is 100000 bytes.
    static const std::map<std::string, std::string, std::less<>> values{
        {"term", "cats"},           {"empty", ""},           {"词", "值"},
        {"dollar", "${term}"},      {"env:HOME", "/home/u"}, {"long", std::string(100000, 'x')},
    };
    const auto found = values.find(name);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

class Expand : public testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, ReplacesVariablesOnly) {
    const auto& c = GetParam();
    const auto result = expandVariables(c.content, lookup);
    if (c.error) {
        // The streamed *result is evaluated only when the assertion fails, that is, when a result
        // is unexpectedly present.
        ASSERT_FALSE(result) << *result;
        EXPECT_NE(result.message().find(c.expanded), std::string::npos) << result.message();
    } else {
        ASSERT_TRUE(result) << result.message();
        EXPECT_EQ(*result, c.expanded);
    }
}

// $$ yields a literal $, so "$${" gives "${", and a lone $ or bare braces pass through unchanged.
// An env: name reaches the same lookup under its full name, as "env:HOME". An unknown name, a
// missing }, an empty name, a nested ${ and an empty env: name all fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, Expand,
    testing::ValuesIn(std::vector<ExpandCase>{
        {"no variable", "plain $ text {x} $x", "plain $ text {x} $x"},
        {"one variable", "find ${term} now", "find cats now"},
        {"adjacent", "${term}${term}", "catscats"},
        {"empty value", "[${empty}]", "[]"},
        {"environment", "${env:HOME}/x", "/home/u/x"},
        {"escape", "$${term} is ${term}", "${term} is cats"},
        {"escape at end", "a$${", "a${"},
        {"value not expanded again", "${dollar}", "${term}"},
        {"Chinese name and text", "搜索${词}。", "搜索值。"},
        {"very long value", "<${long}>", "<" + std::string(100000, 'x') + ">"},
        {"javascript template escaped", "`$${a}`", "`${a}`"},
        {"unknown name", "x ${nope} y", "${nope} has no value", true},
        {"unclosed", "x ${term", "has no closing }", true},
        {"empty name", "${}", "names no variable", true},
        {"nested", "${a${term}}", "nested", true},
        {"empty env name", "${env:}", "no environment variable", true},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

TEST(Variables, TableVariablesAreColumnsAndBuiltIns) {
    const auto table = readDataTable("profile_id,term,secret_pw\np1,a,b\n");
    ASSERT_TRUE(table);
    // Columns, profile_id, run_date and any env: name count, even one the environment does not
    // set. Names are case-sensitive, so Term is refused, and a bare env: is refused.
    for (const char* known : {"term", "secret_pw", "profile_id", "run_date", "env:HOME", "env:NOT_SET_ANYWHERE"})
        EXPECT_TRUE(isTableVariable(*table, known)) << known;
    for (const char* unknown : {"nope", "Term", "env:", "KEY_ENTER", ""})
        EXPECT_FALSE(isTableVariable(*table, unknown)) << unknown;
}

TEST(Variables, ListsTheNamesAContentUses) {
    const auto names = variablesIn("${a} $${b} ${env:C} ${profile_id}");
    ASSERT_TRUE(names);
    // The escaped $${b} is skipped, and the names keep the order in which they appear.
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "env:C", "profile_id"}));
    EXPECT_FALSE(variablesIn("${a"));
}

TEST(Masker, MasksEverySecretLongestFirst) {
    Masker masker;
    masker.add("");
    // An empty secret is ignored, so the masker stays empty.
    EXPECT_TRUE(masker.empty());
    masker.add("pw");
    masker.add("pw-long");
    masker.add("pw");
    // Longer secrets are replaced first, so pw-long becomes one *** and not ***-long; pwpw holds
    // two matches and gives ******.
    EXPECT_EQ(masker.mask("a pw-long b pw c pwpw"), "a *** b *** c ******");
    EXPECT_EQ(masker.mask("nothing here"), "nothing here");
    Masker chinese;
    chinese.add("密码");
    EXPECT_EQ(chinese.mask("输入密码。"), "输入***。");
}

const Environment fakeEnvironment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "TOKEN")
        return "env-secret";
    return std::nullopt;
};

TEST(ProfileValues, TakesTheRowBuiltInsAndEnvironmentAndMasksSecrets) {
    const auto table = readDataTable("profile_id,term,secret_password\n,default-term,default-pw\np1,cats,hunter2\n");
    ASSERT_TRUE(table);
    ProfileValues values(*table, table->rowFor("p1"), "p1", "2026-12-14", fakeEnvironment);
    const auto typed = values.expand("${profile_id} ${term} ${secret_password} ${run_date} ${env:TOKEN}");
    ASSERT_TRUE(typed);
    EXPECT_EQ(*typed, "p1 cats hunter2 2026-12-14 env-secret");
    // The secret_ column's value and the environment's value are masked, while the plain column
    // and the run date stay visible.
    EXPECT_EQ(values.masker().mask(*typed), "p1 cats *** 2026-12-14 ***");

    // A profile on the defaults row: its own ID, the defaults' values.
    ProfileValues fallback(*table, table->rowFor("p7"), "p7", "d", fakeEnvironment);
    EXPECT_EQ(fallback.expand("${profile_id}:${term}").valueOr(""), "p7:default-term");
    // The defaults row's secret is masked too.
    EXPECT_EQ(fallback.masker().mask("default-pw"), "***");

    // Index 1 is p1's row, since the defaults row is index 0; each pair is a column and its value,
    // with secrets masked.
    EXPECT_EQ(maskedRow(*table, 1),
              (std::vector<std::pair<std::string, std::string>>{
                  {"profile_id", "p1"}, {"term", "cats"}, {"secret_password", "***"}}));
}

} // namespace
} // namespace zelvane::data

namespace zelvane::data {
namespace {

// The README's example table reads as the README says (prepareRun's tests check it serves the example script).
TEST(Examples, TheExampleTableReads) {
    const auto table = readDataTableFile(std::string(ZELVANE_SOURCE_DIR) + "/resources/examples/profile-data.csv");
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(table->profileIds(), (std::vector<std::string>{"demo-1", "demo-2"}));
    // The doubled quotes in that CSV cell read back as single quotes.
    EXPECT_EQ(table->cell(1, "term"), "the \"best\" dogs");
}

} // namespace
} // namespace zelvane::data
