// The recording workflow against a fake local API whose debugger address is the fake itself (a browser
// without pages): each way the profile's start can fail, with its log line and no recording, and a start
// whose recording cannot begin, after which the profile is stopped when asked and its answer logged.
#include "runner/recording.h"
#include "support/case_name.h"
#include "support/fake_profile_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace zelvane::runner {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

// Every call of the workflow, in order.
class ShownRecording final : public RecordingObserver {
public:
    void log(const std::string& line) override { lines.push_back("log " + line); }
    void ready() override { lines.push_back("ready"); }
    void recorded(const script::ActionRow& row) override { lines.push_back("row " + row.action + " :" + row.content); }
    void note(const std::string& text) override { lines.push_back("note " + text); }

    std::vector<std::string> lines;
};

struct StartCase {
    std::string label;
    std::string profileId;
    std::string startAnswer; // {port}: the fake's own port
    ReasonId reason;
    std::string error; // in English
    std::vector<std::string> logged;
    std::vector<std::string> requests; // paths asked for
};

class RecordingWorkflowTable : public ::testing::TestWithParam<StartCase> {};

// The local API answers the start as the case says and the stop with a fixed answer; as the browser's
// debugger it lists no page.
TEST_P(RecordingWorkflowTable, EndsWithTheReasonAndStopsOnlyAStartedProfile) {
    const auto& c = GetParam();
    test::FakeProfileService server;
    const std::string port = std::to_string(server.port());
    std::string startAnswer = c.startAnswer;
    if (auto at = startAnswer.find("{port}"); at != std::string::npos)
        startAnswer.replace(at, 6, port);
    server.onStart(FakeResponse{200, startAnswer});
    server.onStop(FakeResponse{200, R"({"status":"OK","stopped":true})"});
    ShownRecording shown;
    const std::atomic<bool> stop{false};
    const auto end =
        RecordInProfile({"127.0.0.1", static_cast<std::uint16_t>(server.port()), c.profileId, true}, stop, shown);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().id(), c.reason);
    EXPECT_EQ(end.error().english(), c.error);
    std::vector<std::string> logged = c.logged;
    for (auto& line : logged)
        if (auto at = line.find("{port}"); at != std::string::npos)
            line.replace(at, 6, port);
    EXPECT_EQ(shown.lines, logged);
    std::vector<std::string> paths;
    for (const auto& request : server.requests())
        paths.push_back(request.method + " " + request.path);
    EXPECT_EQ(paths, c.requests);
}

const std::string kStart = "GET /api/v1/profile/start";

INSTANTIATE_TEST_SUITE_P(
    Starts, RecordingWorkflowTable,
    ::testing::ValuesIn(std::vector<StartCase>{
        {"no profile id", "  ", "", ReasonId::NoProfileId, "no profile ID", {}, {}},
        {"answer not json", "p1", "busy", ReasonId::StartAnswerNotJson, "the start answer is not JSON", {"log busy"}, {kStart}},
        {"refused",
         " p1 ",
         R"(x{"status":"ERROR"})",
         ReasonId::ProfileNotStarted,
         "the profile was not started: status ERROR",
         {R"(log {"status":"ERROR"})"},
         {kStart}},
        {"no value",
         "p1",
         R"({"status":"OK"})",
         ReasonId::StartAnswerNoValue,
         "the start answer has no \"value\"",
         {R"(log {"status":"OK"})"},
         {kStart}},
        {"no debugger address",
         "p1",
         R"({"status":"OK","value":"http://host:x"})",
         ReasonId::ValueNotDebuggerAddress,
         "the start answer's \"value\" is no debugger address: http://host:x",
         {R"(log {"status":"OK","value":"http://host:x"})"},
         {kStart}},
        // Started, but its browser has no page to record in: the profile is stopped all the same.
        {"browser without pages",
         "p1",
         R"({"status":"OK","value":"http://127.0.0.1:{port}"})",
         ReasonId::NoPageTarget,
         "the browser has no page target",
         {R"(log {"status":"OK","value":"http://127.0.0.1:{port}"})", R"(log {"status":"OK","stopped":true})"},
         {kStart, "GET /json/list", "PUT /json/list", "GET /api/v1/profile/stop"}},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

// Rows stop at the bound, each batch's notes still come, and the bound is said once, in the request's
// language; every row before it is there, in order.
TEST(RecordedRowsTest, StopAddingRowsAtTheBoundWithOneNote) {
    auto batch = [](std::size_t from, std::size_t count) {
        script::RecordedBatch b;
        for (std::size_t i = from; i < from + count; ++i)
            b.steps.push_back({script::ActionType::atOpenWebAddress, "http://h/" + std::to_string(i)});
        b.notes.push_back(script::Notice{script::NoticeId::NoMouseMove, {}});
        return b;
    };
    ShownRecording shown;
    RecordedRows rows(script::Language::English, shown);
    rows.present(batch(0, kMaxRecordedRows - 1));
    rows.present(batch(kMaxRecordedRows - 1, 3));
    rows.present(batch(kMaxRecordedRows + 2, 2));
    EXPECT_EQ(rows.rows(), kMaxRecordedRows);
    std::vector<std::string> rowLines, notes;
    for (const auto& line : shown.lines)
        (line.rfind("row ", 0) == 0 ? rowLines : notes).push_back(line);
    ASSERT_EQ(rowLines.size(), kMaxRecordedRows);
    for (std::size_t i = 0; i < rowLines.size(); ++i)
        ASSERT_EQ(rowLines[i], "row Open web address :http://h/" + std::to_string(i));
    const std::string mouse = "note " + script::Notice{script::NoticeId::NoMouseMove, {}}.text();
    EXPECT_EQ(notes, (std::vector<std::string>{mouse,
                                               "note the recording holds 10000 steps, the most it keeps: later steps "
                                               "are not added",
                                               mouse, mouse}));

    ShownRecording chinese;
    RecordedRows small(script::Language::SimplifiedChinese, chinese, 1);
    small.present(batch(0, 2));
    ASSERT_EQ(chinese.lines.size(), 3u);
    EXPECT_EQ(chinese.lines[1], "note 录制已有 1 个步骤，已达上限：之后的步骤不再添加");
}

} // namespace
} // namespace zelvane::runner
