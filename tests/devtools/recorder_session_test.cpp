// The recording session fed by scripted DevTools messages instead of a browser: what it sends to which
// target, and the steps and notes it hands on, for a start on a page, recorder reports, frame navigations
// (the hand-over race among them), frames of other sites attached as targets, new tabs, the connection
// ending and a stop.
#include "devtools/recorder_session.h"

#include "script/action_catalogue.h"
#include "support/scripted_devtools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::devtools {
namespace {

using nlohmann::json;
using test::DevToolsScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kBinding = "__zelvaneRecord";
const std::string kSite = "http://127.0.0.1:9";

// A recorder report: a click on the element with the unique id, inside the frames listed.
json clickOn(const std::string& id, const std::string& framesMember = "frames", json frames = json::array()) {
    return {{"kind", "click"}, {"tag", "input"}, {"type", ""},        {"id", id},
            {"idUnique", true}, {"xpath", "//input"}, {framesMember, std::move(frames)}};
}

json frameOf(const std::string& id) {
    return {{"id", id}, {"idUnique", true}};
}

json defaultContext(long long id, const std::string& frameId) {
    return {{"context", {{"id", id}, {"auxData", {{"isDefault", true}, {"frameId", frameId}}}}}};
}

// A page at address, its history read as reached by transition; frames of another site resolve to the
// owner element's path in ownerPaths (by frame id).
struct Browser {
    std::string address = kSite + "/demo/";
    std::string transition = "typed";
    std::map<std::string, json> ownerPaths;
    std::string refuse; // a method the browser refuses

    json answer(const json& command) const {
        const std::string method = command.value("method", "");
        const json params = command.value("params", json::object());
        if (method == refuse)
            return {{"error", {{"code", -32000}, {"message", "refused"}}}};
        if (method == "Page.getNavigationHistory")
            return {{"result",
                     {{"currentIndex", 0}, {"entries", {{{"url", address}, {"transitionType", transition}}}}}}};
        if (method == "Target.getTargetInfo")
            return {{"result", {{"targetInfo", {{"targetId", "PAGE"}, {"type", "page"}}}}}};
        if (method == "DOM.getFrameOwner")
            return {{"result", {{"backendNodeId", 40}, {"frameId", params.value("frameId", "")}}}};
        if (method == "DOM.resolveNode")
            return {{"result", {{"object", {{"objectId", "owner-of-" + std::to_string(params.value("backendNodeId", 0))}}}}}};
        if (method == "Runtime.callFunctionOn") {
            // The last frame asked for by DOM.getFrameOwner is the one resolved.
            return {{"result", {{"result", {{"value", {{"path", lastOwner()}, {"cut", false}}}}}}}};
        }
        return {{"result", json::object()}};
    }
    json lastOwner() const { return ownerPaths.empty() ? json() : ownerPaths.begin()->second; }
};

class RecordingSessionTest : public ::testing::Test {
protected:
    RecordingSessionTest()
        : script_(std::make_shared<DevToolsScript>()),
          connection_(std::make_unique<test::ScriptedTransport>(script_)) {
        script_->answer = [this](const json& command) { return browser_.answer(command); };
        callbacks_.ready = [this] { ++readyCalls_; };
        callbacks_.recorded = [this](const script::RecordedBatch& batch) { take(batch); };
        session_ = std::make_unique<RecordingSession>(connection_, callbacks_);
    }

    // Steps as "<action> :<content>" and notes as "note: <text>", in the order they came.
    void take(const script::RecordedBatch& batch) {
        for (const auto& step : batch.steps)
            lines_.push_back(script::ActionTypeName(step.type, script::Language::English).value_or("?") + " :" +
                             step.content);
        for (const auto& note : batch.notes)
            lines_.push_back("note: " + note.text());
    }
    std::vector<std::string> takeLines() { return std::exchange(lines_, {}); }

    // Starts the session and clears what the start sent and gave.
    RecordingSession& started() {
        EXPECT_TRUE(session_->start());
        script_->sent.clear();
        lines_.clear();
        return *session_;
    }
    // Hands every scripted message on to the session, as run() does between its polls.
    void play() {
        for (;;) {
            auto event = connection_.nextEvent(std::chrono::milliseconds(0));
            if (!event)
                return;
            if (!*event)
                session_->quiet();
            else
                session_->handle(**event);
        }
    }
    // The params of every Runtime.evaluate sent to the target of sessionId: the contexts the recorder
    // went into.
    std::vector<long long> evaluatedIn(const std::string& sessionId) const {
        std::vector<long long> contexts;
        for (const auto& command : script_->commandsTo(sessionId))
            if (command["method"] == "Runtime.evaluate" && command["params"]["expression"] == recorderScript())
                contexts.push_back(command["params"].value("contextId", -1LL));
        return contexts;
    }
    std::vector<std::string> methodsTo(const std::string& sessionId) const {
        std::vector<std::string> methods;
        for (const auto& command : script_->commandsTo(sessionId))
            methods.push_back(command["method"]);
        return methods;
    }

    Browser browser_;
    std::shared_ptr<DevToolsScript> script_;
    DevToolsConnection connection_;
    RecorderCallbacks callbacks_;
    std::unique_ptr<RecordingSession> session_;
    std::vector<std::string> lines_;
    int readyCalls_ = 0;
};

TEST_F(RecordingSessionTest, StartsOnAPageAndGoesIntoEveryDocumentAlreadyThere) {
    ASSERT_TRUE(session_->start());
    EXPECT_THAT(methodsTo(""), ElementsAre("Runtime.addBinding", "Page.enable", "Page.addScriptToEvaluateOnNewDocument",
                                           "Runtime.enable", "Target.getTargetInfo", "Target.setDiscoverTargets",
                                           "Target.setAutoAttach", "Page.getNavigationHistory"));
    const auto commands = script_->commandsTo("");
    EXPECT_EQ(commands[0]["params"], json({{"name", kBinding}}));
    EXPECT_EQ(commands[2]["params"], json({{"source", recorderScript()}}));
    EXPECT_EQ(commands[6]["params"], json({{"autoAttach", true},
                                           {"waitForDebuggerOnStart", false},
                                           {"flatten", true},
                                           {"filter", {{{"type", "iframe"}}}}}));
    EXPECT_THAT(takeLines(), ElementsAre("Implicit waiting :10000", "Open web address :" + kSite + "/demo/"));

    // Runtime.enable announces the documents there: the recorder goes into each default context.
    script_->event("Runtime.executionContextCreated", defaultContext(1, "MAIN"));
    script_->event("Runtime.executionContextCreated",
                   {{"context", {{"id", 2}, {"auxData", {{"isDefault", false}, {"frameId", "MAIN"}}}}}});
    script_->event("Runtime.executionContextCreated",
                   {{"context", {{"id", "3"}, {"auxData", {{"isDefault", "yes"}, {"frameId", "MAIN"}}}}}});
    script_->quiet();
    script_->quiet();
    play();
    EXPECT_EQ(evaluatedIn(""), std::vector<long long>{1});
    EXPECT_EQ(readyCalls_, 1); // once, after the documents there had their recorder
    EXPECT_THAT(takeLines(), IsEmpty());
}

TEST_F(RecordingSessionTest, APageThatRefusesTheRecorderEndsTheStartWithItsReason) {
    browser_.refuse = "Page.addScriptToEvaluateOnNewDocument";
    const auto started = session_->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, RecordingError::Kind::RecorderRefused);
    EXPECT_EQ(started.message(), "the recorder could not be installed: Page.addScriptToEvaluateOnNewDocument: refused");
    EXPECT_THAT(methodsTo(""), ElementsAre("Runtime.addBinding", "Page.enable", "Page.addScriptToEvaluateOnNewDocument"));
    EXPECT_THAT(takeLines(), IsEmpty());
}

TEST_F(RecordingSessionTest, AClickReportedByTheBindingBecomesSteps) {
    started();
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", clickOn("go").dump()}});
    script_->event("Runtime.bindingCalled", {{"name", "someoneElse"}, {"payload", clickOn("other").dump()}});
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", "not json"}});
    play();
    EXPECT_THAT(takeLines(), ElementsAre("FindElementByID :go", "Click :",
                                         "note: a recorder message that could not be read was left out"));
}

// A frame's navigation commits: the recorder goes into the frame's context again (it installs itself
// once per document), and a top navigation reads the history entry: a typed address is a step, a link
// followed is not.
TEST_F(RecordingSessionTest, ACommittedNavigationPutsTheRecorderInAgainAndATypedOneIsAStep) {
    started();
    script_->event("Runtime.executionContextCreated", defaultContext(5, "F1"));
    script_->event("Page.frameNavigated", {{"frame", {{"id", "F1"}, {"parentId", "MAIN"}, {"url", kSite + "/in"}}}});
    play();
    EXPECT_EQ(evaluatedIn(""), (std::vector<long long>{5, 5}));
    EXPECT_THAT(takeLines(), IsEmpty()); // a frame's navigation is no step

    browser_.address = kSite + "/demo/search";
    browser_.transition = "link";
    script_->event("Page.frameNavigated", {{"frame", {{"id", "MAIN"}, {"url", browser_.address}}}});
    play();
    EXPECT_THAT(takeLines(), IsEmpty());

    // While the page changes renderer its history cannot be read: the next event reads it.
    browser_.address.clear();
    browser_.transition.clear();
    script_->event("Page.frameNavigated", {{"frame", {{"id", "MAIN"}, {"url", kSite + "/typed"}}}});
    play();
    EXPECT_THAT(takeLines(), IsEmpty());
    browser_.address = kSite + "/typed";
    browser_.transition = "typed";
    script_->event("Page.loadEventFired");
    play();
    EXPECT_THAT(takeLines(), ElementsAre("Open web address :" + kSite + "/typed"));
}

// The frame hand-over race: a frame's first, empty document hands its window and script context on to
// the page that replaces it, so no Runtime.executionContextCreated comes for that page and the
// new-document script does not run there. The recorder must go in when the frame's navigation commits;
// a context destroyed or cleared before that is not used.
TEST_F(RecordingSessionTest, AFrameWhoseEmptyDocumentHandedItsContextOnGetsTheRecorderWhenItsNavigationCommits) {
    started();
    script_->event("Runtime.executionContextCreated", defaultContext(7, "LATE"));
    script_->event("Runtime.executionContextCreated", defaultContext(8, "GONE"));
    script_->event("Runtime.executionContextDestroyed", {{"executionContextId", 8}});
    script_->event("Runtime.executionContextCreated", defaultContext(9, "CLEARED"));
    play();
    EXPECT_EQ(evaluatedIn(""), (std::vector<long long>{7, 8, 9}));
    script_->sent.clear();

    script_->event("Page.frameNavigated", {{"frame", {{"id", "LATE"}, {"parentId", "MAIN"}}}});
    script_->event("Page.frameNavigated", {{"frame", {{"id", "GONE"}, {"parentId", "MAIN"}}}});
    script_->event("Runtime.bindingCalled",
                   {{"name", kBinding}, {"payload", clickOn("q", "frames", {frameOf("late")}).dump()}});
    play();
    EXPECT_EQ(evaluatedIn(""), std::vector<long long>{7});
    EXPECT_THAT(takeLines(), ElementsAre("SwitchToFrame :late", "FindElementByID :q", "Click :"));

    script_->sent.clear();
    script_->event("Runtime.executionContextsCleared");
    script_->event("Page.frameNavigated", {{"frame", {{"id", "CLEARED"}, {"parentId", "MAIN"}}}});
    play();
    EXPECT_THAT(evaluatedIn(""), IsEmpty());
}

// A frame of another site is a target of its own: it gets the recorder through its own session, its
// reports get the frame path worked out on its owner element, and the page's note about that frame is
// dropped while the frame is attached.
TEST_F(RecordingSessionTest, AFrameOfAnotherSiteIsRecordedThroughATargetOfItsOwn) {
    started();
    browser_.ownerPaths["OTHER"] = json::array({frameOf("other_frame")});
    script_->event("Target.attachedToTarget",
                   {{"sessionId", "S1"}, {"targetInfo", {{"targetId", "OTHER"}, {"type", "iframe"}}}});
    script_->event("Target.attachedToTarget",
                   {{"sessionId", "W1"}, {"targetInfo", {{"targetId", "WORKER"}, {"type", "worker"}}}});
    play();
    EXPECT_THAT(methodsTo(""), ElementsAre("DOM.getFrameOwner", "DOM.resolveNode", "Runtime.callFunctionOn"));
    EXPECT_EQ(script_->commandsTo("")[0]["params"], json({{"frameId", "OTHER"}}));
    EXPECT_THAT(methodsTo("S1"), ElementsAre("Runtime.addBinding", "Page.enable", "Page.addScriptToEvaluateOnNewDocument",
                                             "Runtime.enable", "Target.setAutoAttach"));
    EXPECT_THAT(methodsTo("W1"), IsEmpty());
    ASSERT_NE(connection_.session("S1"), nullptr);

    script_->event("Runtime.executionContextCreated", defaultContext(3, "OTHER"), "S1");
    script_->event("Runtime.bindingCalled",
                   {{"name", kBinding}, {"payload", clickOn("field", "framesInside").dump()}}, "S1");
    json note = clickOn("other_frame");
    note["kind"] = "otherSiteFrame";
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", note.dump()}});
    play();
    EXPECT_EQ(evaluatedIn("S1"), std::vector<long long>{3});
    EXPECT_THAT(takeLines(), ElementsAre("SwitchToFrame :other_frame", "FindElementByID :field", "Click :"));

    // Detached, the frame is out of reach again, and the page's note about it is given.
    script_->event("Target.detachedFromTarget", {{"sessionId", "S1"}});
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", note.dump()}});
    play();
    EXPECT_EQ(connection_.session("S1"), nullptr);
    const auto lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("note: steps inside the frame other_frame are not recorded"));
}

TEST_F(RecordingSessionTest, ATabThePageOpensIsNotedWithItsAddressOnce) {
    started();
    const auto tab = [](const std::string& id, const std::string& url, const std::string& opener) {
        return json{{"targetInfo", {{"targetId", id}, {"type", "page"}, {"url", url}, {"openerId", opener}}}};
    };
    script_->event("Target.targetCreated", tab("T1", kSite + "/demo/links", "PAGE"));
    script_->event("Target.targetCreated", tab("T2", "about:blank", "PAGE"));      // its address comes later
    script_->event("Target.targetCreated", tab("T3", kSite + "/x", "SOMEONE"));    // not opened by the page
    script_->event("Target.targetInfoChanged", tab("T2", "about:blank", "PAGE"));
    script_->event("Target.targetInfoChanged", tab("T2", kSite + "/later", "PAGE"));
    script_->event("Target.targetInfoChanged", tab("T2", kSite + "/again", "PAGE"));
    script_->event("Target.targetCreated", tab("T4", "", "PAGE"));                 // closed before it had one
    script_->event("Target.targetDestroyed", {{"targetId", "T4"}});
    script_->event("Target.targetCreated", tab("T5", "", "PAGE"));                 // still waiting at the end
    play();
    session_->noteWaitingTabs(true);
    const auto lines = takeLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], HasSubstr("new tab or window (" + kSite + "/demo/links);"));
    EXPECT_THAT(lines[1], HasSubstr("new tab or window (" + kSite + "/later);"));
    EXPECT_THAT(lines[2], HasSubstr("new tab or window; steps"));
    EXPECT_THAT(lines[3], HasSubstr("new tab or window; steps"));
}

TEST_F(RecordingSessionTest, RunEndsWhenTheConnectionEndsOrThePageIsGone) {
    std::atomic<bool> stop{false};
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", clickOn("go").dump()}});
    script_->quiet();
    auto end = session_->run(stop);
    ASSERT_TRUE(end) << end.message();
    EXPECT_EQ(*end, (RecordingEnd{RecordingEnd::Kind::ConnectionEnded, "connection closed by the peer"}));
    EXPECT_EQ(end->text(), "the page's DevTools connection ended: connection closed by the peer");
    EXPECT_EQ(readyCalls_, 1);
    EXPECT_THAT(takeLines(), ElementsAre("Implicit waiting :10000", "Open web address :" + kSite + "/demo/",
                                         "FindElementByID :go", "Click :"));

    // An attached frame's target going is no reason to end; the page's is.
    RecordingSession again(connection_, callbacks_);
    script_->event("Inspector.detached", {{"reason", "target_closed"}}, "S9");
    script_->event("Inspector.detached", {{"reason", "target_closed"}});
    script_->quiet();
    end = again.run(stop);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (RecordingEnd{RecordingEnd::Kind::PageGone, "Inspector.detached"}));
    EXPECT_EQ(end->text(), "the page is gone (Inspector.detached)");
    EXPECT_TRUE(script_->closed);
    EXPECT_EQ(script_->incoming.size(), 1u); // the quiet after it was not read
}

// After stop, what the page reported before it still counts: the session reads on until the connection
// is quiet, then ends as stopped and closes it.
TEST_F(RecordingSessionTest, StopTakesTheReportsAlreadyOnTheirWay) {
    std::atomic<bool> stop{false};
    callbacks_.ready = [&] { stop = true; }; // the user stops as soon as the recording is ready
    RecordingSession session(connection_, callbacks_);
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", clickOn("a").dump()}});
    script_->quiet();
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", clickOn("b").dump()}});
    script_->quiet();
    script_->event("Runtime.bindingCalled", {{"name", kBinding}, {"payload", clickOn("c").dump()}});
    const auto end = session.run(stop);
    ASSERT_TRUE(end) << end.message();
    EXPECT_TRUE(end->stopped());
    EXPECT_EQ(end->text(), "");
    EXPECT_TRUE(script_->closed);
    EXPECT_THAT(takeLines(), ElementsAre("Implicit waiting :10000", "Open web address :" + kSite + "/demo/",
                                         "FindElementByID :a", "Click :", "FindElementByID :b", "Click :"));
}

} // namespace
} // namespace zelvane::devtools
