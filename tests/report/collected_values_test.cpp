// What the Store steps collected: the CSV file of one row per profile, the JSON report's "values" (only when
// there are any) read back and merged, and the HTML report's card.
#include "report/collected_values.h"
#include "report/html_report.h"
#include "report/report_merge.h"
#include "report/run_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zelvane::report;
using namespace zelvane::runner;

namespace {

// Builds a started profile whose values keep the given order; its error is left as constructed,
// which the tests below read back as outcome ok with an empty reason.
ProfileResult profile(const char* id, std::vector<std::pair<std::string, std::string>> values) {
    ProfileResult p;
    p.profileId = id;
    p.started = true;
    p.values = std::move(values);
    return p;
}

} // namespace

TEST(CollectedValues, CsvOpensInASpreadsheetAsWritten) {
    // An error on a started profile makes its outcome failed; the verbatim reason holds a comma,
    // so its cell must be quoted.
    ProfileResult failed = profile("p2", {{"status", "gold"}, {"balance", "=HYPERLINK(\"x\")"}});
    failed.error = Reason::verbatim("balance, missing");
    // Built without the helper, so started keeps its constructed value, and the row reads not
    // started with the reason's English text.
    ProfileResult notStarted;
    notStarted.profileId = "p3";
    notStarted.error = Reason(ReasonId::StartRequestFailed);
    const std::string csv =
        collectedValuesCsv({profile("p1", {{"balance", "-12.50"}, {"note", "two\r\nlines"}}), failed, notStarted});
    // The value columns follow the three fixed ones as the sorted union of every profile's names,
    // whatever order each profile lists them in. A missing name leaves an empty cell, and the line
    // break stays inside quotes.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "profile_id,outcome,reason,balance,note,status\r\n"
                   "p1,ok,,-12.50,\"two\r\nlines\",\r\n"
                   "p2,failed,\"balance, missing\",\"'=HYPERLINK(\"\"x\"\")\",,gold\r\n"
                   "p3,not started,the profile start request failed,,,\r\n");
}

// The apostrophe goes on text starting with =, + or @, and on - unless a plain number follows: -12
// and -0.5 stay numbers, but - and -.5 do not. Quoting is applied after, as =a,b shows.
TEST(CollectedValues, CellsThatASpreadsheetWouldRunAreText) {
    struct Case {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=1+2", "'=1+2"},
        {"+1", "'+1"},
        {"-1+2", "'-1+2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-12", "-12"},
        {"-0.5", "-0.5"},
        {"-", "'-"},
        {"-.5", "'-.5"},
        {"a=b", "a=b"},
        {"", ""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=a,b", "\"'=a,b\""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvCell(c.text), c.cell);
    }
}

// The values object keeps insertion order (z before a), so ordered_json is used to compare its
// dump. An empty list writes no key, and merging two copies puts the first profile's values again
// at position 2.
TEST(CollectedValues, JsonCarriesValuesOnlyWhenStoredAndMergeKeepsThem) {
    RunReport report;
    report.profiles = {profile("p1", {{"z", "1"}, {"a", "x\"y"}}), profile("p2", {})};
    const std::string text = reportJson(report);
    const auto json = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(json["profiles"][0]["values"].dump(), R"({"z":"1","a":"x\"y"})");
    EXPECT_FALSE(json["profiles"][1].contains("values"));
    const auto read = reportFromJson(text);
    ASSERT_TRUE(read);
    const RunReport merged = mergeReports({*read, *read});
    ASSERT_EQ(merged.profiles.size(), 4u);
    EXPECT_EQ(merged.profiles[2].values, report.profiles[0].values);
    EXPECT_TRUE(merged.profiles[3].values.empty());
}

// The name is wrapped in bold markup while the tags in the value come out as entities.
TEST(CollectedValues, HtmlCardShowsThemEscaped) {
    RunReport report;
    report.profiles = {profile("p1", {{"balance", "<b>12</b>"}})};
    const std::string html = htmlReport(report, {});
    EXPECT_NE(html.find("<div class=\"meta values\"><span><b>balance</b> &lt;b&gt;12&lt;/b&gt;</span></div>"),
              std::string::npos);
}
