// Recording end to end: profilehost starts a real Chromium for a profile, zelvanetool-run record attaches
// its recorder, and the test plays the user through a second DevTools connection (real mouse, text and
// key input events). The script printed on Ctrl-C is checked row by row, then replayed by zelvanetool-run
// run in two other profiles, whose pages must end in the same state as the recorded one.
#include "devtools_user.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The page state both the recording and the replay must leave behind.
const char* const kState = "(function(){var f=document.getElementById('record_frame');var s=f&&"
                           "f.contentDocument.getElementById('saved');return [location.pathname+location.hash,"
                           "document.getElementById('status').textContent,document.getElementById('clicks')."
                           "textContent,s?s.textContent:''];})()";

// A recording in profile rec-1 by zelvanetool-run record (its script on standard output, its log on
// standard error), and the user's own DevTools connection to the profile's page.
class Recording {
public:
    explicit Recording(ProfileHost& host) : work_(host.dir() / "record") {
        std::filesystem::create_directories(work_);
        platform::SpawnOptions options;
        options.stdoutPath = (work_ / "script.json").string();
        std::string error;
        // Through a shell only to part standard error from the script text; exec keeps the pid for Ctrl-C.
        auto recorderSpawn = platform::Process::spawn("/bin/sh",
                                             {"-c", "exec \"$0\" record --profile rec-1 --port \"$1\" 2>\"$2\"",
                                              std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run",
                                              std::to_string(host.port()), (work_ / "record.log").string()},
                                             options);
        error = recorderSpawn.message();
        recorder_ = recorderSpawn ? std::move(recorderSpawn).value() : platform::Process();
        EXPECT_TRUE(recorder_.valid()) << error;
        if (!recorder_.valid() || !becomesTrue([&] { return log().find("recording: ") != std::string::npos; }, 60s)) {
            ADD_FAILURE() << "the recorder did not start: " << log() << host.log();
            return;
        }
        port_ = startedProfilePort(host, "rec-1");
        user_ = std::make_unique<DevToolsUser>(pageWebSocketUrl(port_));
        connected_ = user_->connect();
        EXPECT_TRUE(connected_);
    }
    ~Recording() {
        if (recorder_.valid() && !stopped_)
            recorder_.terminate(std::chrono::milliseconds(5000));
    }

    bool ready() const { return connected_; }
    DevToolsUser& user() { return *user_; }
    int debuggerPort() const { return port_; }
    const std::filesystem::path& work() const { return work_; }
    std::string log() const { return readText(work_ / "record.log"); }
    // True once the recorder has printed line ("recorded: <action> :<content>").
    bool printed(const std::string& line, std::chrono::milliseconds bound = 15s) const {
        return becomesTrue([&] { return log().find(line) != std::string::npos; }, bound);
    }
    // Ctrl-C: the recorder prints the script and ends with 0; the script text is returned.
    std::string stop() {
        stopped_ = true;
        EXPECT_EQ(::kill(recorder_.pid(), SIGINT), 0);
        const auto status = recorder_.waitFor(20s);
        EXPECT_TRUE(status.has_value()) << "the recorder did not end on Ctrl-C";
        EXPECT_EQ(status.value_or(-1), 0) << log();
        return readText(work_ / "script.json");
    }

private:
    std::filesystem::path work_;
    platform::Process recorder_;
    std::unique_ptr<DevToolsUser> user_;
    int port_ = 0;
    bool connected_ = false;
    bool stopped_ = false;
};

using Rows = std::vector<std::pair<int, std::string>>;

// A script's rows as action code and content.
Rows rowsOf(const json& script) {
    Rows rows;
    for (const auto& row : script)
        rows.emplace_back(row.value("type", -1), row.value("content", ""));
    return rows;
}

// Replays scriptText with zelvanetool-run run in profiles (an ID list), its output in work/run.log: its
// exit status, or nothing when it could not start or did not end within 180 s.
std::optional<int> replay(ProfileHost& host, const std::filesystem::path& work, const std::string& scriptText,
                          const std::string& profiles) {
    const auto scriptFile = work / "replay.json";
    std::ofstream(scriptFile, std::ios::binary) << scriptText;
    platform::SpawnOptions options;
    options.stdoutPath = (work / "run.log").string();
    std::string error;
    auto runSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run",
                                        {"run", "--script", scriptFile.string(), "--profiles", profiles, "--port",
                                         std::to_string(host.port()), "--program-dir", work.string()},
                                        options);
    error = runSpawn.message();
    platform::Process run = runSpawn ? std::move(runSpawn).value() : platform::Process();
    if (!run.valid()) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    return run.waitFor(180s);
}

// Each test: profilehost, and a recording in its profile rec-1 with the user connected.
class RecordEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ready()) << host.log();
        origin = "http://127.0.0.1:" + std::to_string(host.port());
        recording_ = std::make_unique<Recording>(host);
        ASSERT_TRUE(recording_->ready());
    }

    ProfileHost host;
    std::string origin;
    std::unique_ptr<Recording> recording_;
};

TEST_F(RecordEndToEnd, RecordsClicksTypingFramesAndEnterThenReplaysThemInTwoOtherProfiles) {
    Recording& recording = *recording_;
    DevToolsUser& user = recording.user();
    const auto& work = recording.work();
    ASSERT_TRUE(user.open(origin + "/demo/record")) << user.lastError();
    ASSERT_TRUE(user.holds("!!document.__zelvaneRecorderInstalled", true)) << recording.log();
    ASSERT_TRUE(user.holds(frameRecorded("record_frame"), true)) << recording.log();

    ASSERT_TRUE(user.click("document.getElementById('top_note')")) << user.lastError(); // an id
    ASSERT_TRUE(user.type("top words")) << user.lastError();
    ASSERT_TRUE(user.click("document.querySelectorAll('#panel button')[1]"))
        << user.lastError(); // no id, its twin before it
    ASSERT_TRUE(user.click("document.querySelector('a[href=\"#details\"]')")) << user.lastError(); // unique link text
    ASSERT_TRUE(user.click("document.querySelector('a[href=\"#more-2\"]')")) << user.lastError();  // repeated link text
    const std::string field = "document.getElementById('record_frame').contentDocument.querySelector('input')";
    ASSERT_TRUE(user.click(field, "record_frame")) << user.lastError();
    ASSERT_TRUE(user.type("in the frame")) << user.lastError();
    ASSERT_TRUE(user.enter()) << user.lastError(); // submits the frame's form through a click the browser makes on Save
    const json expected = {"/demo/record#more-2", "count 2: top words", "count2;details;more2;", "saved: in the frame"};
    ASSERT_TRUE(user.holds(kState, expected)) << user.evaluate(kState).dump();
    // The recorder prints each step as it records it; the last one is the frame's typed text.
    ASSERT_TRUE(recording.printed("recorded: SendKey :in the frame")) << recording.log();

    const std::string scriptText = recording.stop();
    const json script = json::parse(scriptText, nullptr, false);
    ASSERT_TRUE(script.is_array()) << scriptText;
    const Rows wanted = {
        {2, "10000"},
        {0, origin + "/demo/record"},
        {4, "top_note"},
        {7, ""},
        {4, "top_note"},
        {6, "top words"},
        {5, "//*[@id='panel']/button[2]"},
        {7, ""},
        {15, "Details"},
        {7, ""},
        {5, "//*[@id='panel']/ul/li[2]/a"},
        {7, ""},
        {9, "record_frame"},
        {5, "//input[@name='q']"},
        {7, ""},
        {5, "//input[@name='q']"},
        {6, "in the frame\n"},
    };
    EXPECT_EQ(rowsOf(script), wanted) << scriptText << "\n" << recording.log();

    // The replay, in two profiles of their own, one after the other.
    const auto ran = replay(host, work, scriptText, "rec-2;rec-3");
    ASSERT_TRUE(ran.has_value()) << readText(work / "run.log");
    EXPECT_EQ(*ran, 0) << readText(work / "run.log");

    for (const std::string profile : {"rec-2", "rec-3"}) {
        SCOPED_TRACE(profile);
        const int replayPort = startedProfilePort(host, profile);
        ASSERT_GT(replayPort, 0);
        ASSERT_NE(replayPort, recording.debuggerPort());
        DevToolsUser replayed(pageWebSocketUrl(replayPort));
        ASSERT_TRUE(replayed.connect());
        EXPECT_TRUE(replayed.holds(kState, expected)) << replayed.evaluate(kState).dump() << "\n"
                                                      << readText(work / "run.log");
    }
}

// A frame whose first, empty document was touched by a script before its page arrived keeps its window
// and its script context for that page: the browser announces no new context and does not run the
// new-document script there, so the recorder must still be put into the page when it commits.
TEST_F(RecordEndToEnd, AFrameTouchedBeforeItsPageArrivedIsRecorded) {
    Recording& recording = *recording_;
    DevToolsUser& user = recording.user();
    ASSERT_TRUE(user.open(origin + "/demo/")) << user.lastError();
    ASSERT_TRUE(user.holds("!!document.__zelvaneRecorderInstalled", true)) << recording.log();
    // The mark set on the empty document's window shows the window was handed on, as in the fault.
    user.evaluate("(function(){var f=document.createElement('iframe');f.id='late';f.src='/demo/record-inner';"
                  "document.body.appendChild(f);f.contentWindow.__zelvaneMark=1;})()");
    ASSERT_TRUE(user.holds(frameRecorded("late"), true)) << recording.log();
    EXPECT_EQ(user.evaluate("document.getElementById('late').contentWindow.__zelvaneMark"), json(1));

    ASSERT_TRUE(user.click("document.getElementById('late').contentDocument.querySelector('input')", "late"))
        << user.lastError();
    EXPECT_TRUE(recording.printed("recorded: SwitchToFrame :late")) << recording.log();
    EXPECT_TRUE(recording.printed("recorded: FindElementByXPath ://input[@name='q']")) << recording.log();
    recording.stop();
}

// A frame of another site runs as a target of its own, apart from its page: it is recorded through that
// target like any frame, and replayed. A new tab, which a script cannot follow, gives a note with its
// address rather than a silent gap.
TEST_F(RecordEndToEnd, AFrameOfAnotherSiteIsRecordedAndANewTabIsNoted) {
    Recording& recording = *recording_;
    DevToolsUser& user = recording.user();
    ASSERT_TRUE(user.open(origin + "/demo/record-other-site")) << user.lastError();
    ASSERT_TRUE(user.holds("!!document.__zelvaneRecorderInstalled&&document.readyState==='complete'", true))
        << recording.log();
    // The frame's page is a target of its own, as the other site's page of a real site would be.
    ASSERT_TRUE(becomesTrue(
        [&] {
            const json targets = user.call("Target.getTargets");
            for (const auto& target : targets.value("targetInfos", json::array()))
                if (target.value("type", "") == "iframe" &&
                    target.value("url", "").find("//localhost:") != std::string::npos)
                    return true;
            return false;
        },
        15s))
        << user.call("Target.getTargets").dump();

    ASSERT_TRUE(user.click("document.getElementById('top_field')")) << user.lastError();
    // The frame's field is its first element: 2 pixels of frame border and 8 of body margin in.
    ASSERT_TRUE(user.clickAt("document.getElementById('other_frame')", 40, 20)) << user.lastError();
    ASSERT_TRUE(user.type("elsewhere")) << user.lastError();
    ASSERT_TRUE(user.enter()) << user.lastError();
    EXPECT_TRUE(recording.printed("recorded: SendKey :elsewhere\n")) << recording.log();
    ASSERT_TRUE(user.click("document.getElementById('new_tab')")) << user.lastError();
    EXPECT_TRUE(recording.printed("note: the page opened a new tab or window (" + origin + "/demo/links)"))
        << recording.log();
    const std::string scriptText = recording.stop();
    EXPECT_EQ(recording.log().find("note: steps inside the frame"), std::string::npos) << recording.log();

    const json script = json::parse(scriptText, nullptr, false);
    ASSERT_TRUE(script.is_array()) << scriptText;
    const Rows rows = rowsOf(script);
    const Rows wanted = {
        {2, "10000"},
        {0, origin + "/demo/record-other-site"},
        {4, "top_field"},
        {7, ""},
        {9, "other_frame"},
        {5, "//input[@name='q']"},
        {7, ""},
        {5, "//input[@name='q']"},
        {6, "elsewhere\n"},
    };
    // The new tab's link is in the top document, after a frame step, and the script cannot switch back
    // (a note says so): the rows before it are checked, and replayed in another profile.
    ASSERT_GE(rows.size(), wanted.size()) << scriptText;
    EXPECT_EQ(std::vector(rows.begin(), rows.begin() + static_cast<long>(wanted.size())), wanted) << scriptText << "\n"
                                                                                                  << recording.log();
    EXPECT_NE(recording.log().find("note: the steps from new_tab on act in an outer document"), std::string::npos)
        << recording.log();

    json rowsBefore = json::array();
    for (std::size_t i = 0; i < wanted.size(); ++i)
        rowsBefore.push_back(script[i]);
    const auto ran = replay(host, recording.work(), rowsBefore.dump(), "rec-2");
    ASSERT_TRUE(ran.has_value()) << readText(recording.work() / "run.log");
    EXPECT_EQ(*ran, 0) << readText(recording.work() / "run.log");
    // The frame's form went to the other site twice: from the user, then from the replay.
    const auto submitted = [&] {
        const std::string log = host.log();
        int count = 0;
        for (auto at = log.find("page /demo/record-inner?q=elsewhere"); at != std::string::npos;
             at = log.find("page /demo/record-inner?q=elsewhere", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(becomesTrue([&] { return submitted() == 2; }, 15s)) << host.log();
}

} // namespace
} // namespace zelvane::test
