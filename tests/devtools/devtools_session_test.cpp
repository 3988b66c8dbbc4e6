/*
 * Tests the DevTools message layer in two halves. The first half is parseDevToolsMessage, which
 * sorts one text frame into an answer, an event or anything else. The second is DevToolsConnection
 * and its sessions, talking to a RawWebSocketServer whose script plays the browser. The scripts
 * interleave events, stray answers and bad frames with the awaited answer. The tests then check
 * that call returns the matching result or error, that events read before the answer come out
 * later through nextEvent in arrival order, and that attached targets get sessions which tag their
 * commands and events. nextEvent's result tells an event, a quiet timeout and a lost connection
 * apart.
 */
#include "devtools/devtools_session.h"
#include "devtools/recorder_session.h"
#include "support/case_name.h"

#include "raw_websocket_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace zelvane::devtools {
namespace {

using test::RawWebSocketServer;
using test::serverFrame;
using namespace std::chrono_literals;

// Expected fields for one text. Params and result are compact JSON text, and are empty when the
// member is null.
struct MessageCase {
    std::string label;
    std::string text;
    DevToolsMessage::Kind kind;
    long long id;
    std::string method, params, result, error;
};

class DevToolsMessageTable : public ::testing::TestWithParam<MessageCase> {};

// A parsed member as the table writes it: compact JSON text, empty when it is not there.
std::string text(const nlohmann::json& member) {
    return member.is_null() ? std::string() : member.dump();
}

// Every field is compared for every case, so a member that is set where it should stay empty also
// fails.
TEST_P(DevToolsMessageTable, SortsAnswersFromEvents) {
    const auto& c = GetParam();
    const DevToolsMessage m = parseDevToolsMessage(c.text);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.method, c.method);
    EXPECT_EQ(text(m.params), c.params);
    EXPECT_EQ(text(m.result), c.result);
    EXPECT_EQ(m.error, c.error);
}

using K = DevToolsMessage::Kind;
// Answers and events fill different members: an answer's missing result reads as {} and an event's
// missing params as {}, while the other kind's member stays null. An error whose value is not an
// object with a message gets "the command failed". An id that is a string makes the message Other
// even with a method beside it, and 5000 nested arrays give Other instead of an exception
// escaping.
INSTANTIATE_TEST_SUITE_P(
    Messages, DevToolsMessageTable,
    ::testing::ValuesIn(std::vector<MessageCase>{
        {"answer", R"({"id":3,"result":{"a":1}})", K::Answer, 3, "", "", R"({"a":1})", ""},
        {"answer without result", R"({"id":4})", K::Answer, 4, "", "", "{}", ""},
        {"error answer", R"({"id":5,"error":{"code":-32000,"message":"No target"}})", K::Answer, 5, "", "", "{}",
         "No target"},
        {"error without message", R"({"id":6,"error":7})", K::Answer, 6, "", "", "{}", "the command failed"},
        {"event", R"({"method":"Page.frameNavigated","params":{"frame":{"id":"F"}}})", K::Event, 0,
         "Page.frameNavigated", R"({"frame":{"id":"F"}})", "", ""},
        {"event without params", R"({"method":"Inspector.detached"})", K::Event, 0, "Inspector.detached", "{}", "", ""},
        {"id that is no number", R"({"id":"3","method":"x"})", K::Other, 0, "", "", "", ""},
        {"method that is no string", R"({"method":3})", K::Other, 0, "", "", "", ""},
        {"array", R"([1,2])", K::Other, 0, "", "", "", ""},
        {"not json", "{\"id\":", K::Other, 0, "", "", "", ""},
        {"too deep", std::string(5000, '[') + std::string(5000, ']'), K::Other, 0, "", "", "", ""},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

// The server answers the first command after sending two events and an unrelated answer ahead of it,
// then sends one more event and closes.
TEST(DevToolsSession, KeepsEventsThatArriveBeforeTheAnswerAndReadsLaterOnes) {
    // The real answer comes fourth in one write, behind two events and an answer to id 999 that no
    // call waits for. Then come a frame that is not JSON and a third event, and last a close with
    // a two-byte status payload.
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto& srv) {
        auto command = session.readFrame();
        if (!command)
            return;
        srv.record(*command);
        // The template keyword is needed because command's type depends on the generic lambda's
        // parameter.
        const auto id = nlohmann::json::parse(command->payload)["id"].template get<long long>();
        session.sendRaw(serverFrame(0x1, R"({"method":"E1","params":{"n":1}})") +
                        serverFrame(0x1, R"({"id":999,"result":{}})") + serverFrame(0x1, R"({"method":"E2"})") +
                        serverFrame(0x1, R"({"id":)" + std::to_string(id) + R"(,"result":{"ok":true}})"));
        std::this_thread::sleep_for(100ms);
        session.sendRaw(serverFrame(0x1, "not json") + serverFrame(0x1, R"({"method":"E3","params":{}})"));
        std::this_thread::sleep_for(100ms);
        session.sendRaw(serverFrame(0x8, std::string("\x03\xE8", 2)));
        // Waits up to 2000 ms for the client's own close before the socket is shut.
        session.readFrame(2000ms);
    });
    auto connection = DevToolsConnection::open(server.url());
    ASSERT_TRUE(connection) << connection.message();
    const auto answer = (*connection)->root().call("Page.enable", {{"x", "y"}});
    ASSERT_TRUE(answer) << answer.message();
    // Only the matching answer's result comes back; the answer to id 999 was not taken for it.
    EXPECT_EQ(*answer, nlohmann::json({{"ok", true}}));

    std::vector<std::string> seen;
    auto event = (*connection)->nextEvent(3000ms);
    // The loop runs while nextEvent returns an event: an empty optional would mean the wait ran
    // out, and an error that the connection ended. E1 and E2 were read while call waited for its
    // answer, yet they still come out first and in order. The non-JSON frame yields nothing.
    for (; event && *event; event = (*connection)->nextEvent(3000ms))
        seen.push_back((*event)->method + " " + (*event)->params.dump());
    EXPECT_EQ(seen, (std::vector<std::string>{"E1 {\"n\":1}", "E2 {}", "E3 {}"}));
    ASSERT_FALSE(event); // the connection is gone
    // A closed connection is reported with the kind Network.
    EXPECT_EQ(event.error().kind, base::Failure::Network);
    ASSERT_TRUE(server.waitForSession());
    const auto frames = server.frames();
    ASSERT_FALSE(frames.empty());
    // frames[0] is the command the script recorded, and its params are sent as given.
    const auto sent = nlohmann::json::parse(frames[0].payload);
    EXPECT_EQ(sent["method"], "Page.enable");
    EXPECT_EQ(sent["params"], nlohmann::json({{"x", "y"}}));
}

// An attached target has a session of its own from its Target.attachedToTarget on: a command through
// it carries its session id on the wire, and events of attached targets come out with theirs (none for
// the connection's own target).
TEST(DevToolsSession, CommandsAndEventsOfAnAttachedTargetCarryItsSession) {
    // The attach event is sent right after the handshake, ahead of any command.
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto& srv) {
        session.sendRaw(serverFrame(
            0x1, R"({"method":"Target.attachedToTarget","params":{"sessionId":"S1","targetInfo":{"type":"iframe"}}})"));
        auto command = session.readFrame();
        if (!command)
            return;
        srv.record(*command);
        const auto id = nlohmann::json::parse(command->payload)["id"].template get<long long>();
        session.sendRaw(serverFrame(0x1, R"({"method":"Runtime.bindingCalled","params":{},"sessionId":"S1"})") +
                        serverFrame(0x1, R"({"method":"Page.loadEventFired","params":{}})") +
                        serverFrame(0x1, R"({"id":)" + std::to_string(id) + R"(,"result":{},"sessionId":"S1"})"));
        session.readFrame(2000ms);
    });
    auto connection = DevToolsConnection::open(server.url());
    ASSERT_TRUE(connection) << connection.message();
    // Before nextEvent has handed out the attach event, S1 is not a known session.
    EXPECT_EQ((*connection)->session("S1"), nullptr);
    const auto attached = (*connection)->nextEvent(3000ms);
    ASSERT_TRUE(attached && *attached);
    EXPECT_EQ((*attached)->method, "Target.attachedToTarget");
    // Once the attach event has been returned, a session with that event's sessionId exists.
    DevToolsSession* frame = (*connection)->session("S1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->id(), "S1");
    // The answer carries sessionId S1 too and is matched to this call; its empty result comes back
    // as an empty object.
    const auto answer = frame->call("Runtime.enable");
    ASSERT_TRUE(answer) << answer.message();
    EXPECT_EQ(*answer, nlohmann::json::object());
    std::vector<std::string> seen;
    // The server keeps the socket open, so the loop ends on a 300 ms wait with no event. Each
    // event carries its sessionId, which is empty for the connection's own target.
    for (auto event = (*connection)->nextEvent(300ms); event && *event; event = (*connection)->nextEvent(300ms))
        seen.push_back((*event)->method + " [" + (*event)->sessionId + "]");
    EXPECT_EQ(seen, (std::vector<std::string>{"Runtime.bindingCalled [S1]", "Page.loadEventFired []"}));
    ASSERT_TRUE(server.waitForSession());
    const auto frames = server.frames();
    ASSERT_FALSE(frames.empty());
    const auto sent = nlohmann::json::parse(frames[0].payload);
    EXPECT_EQ(sent["method"], "Runtime.enable");
    // The command sent through the attached session carries its sessionId on the wire.
    EXPECT_EQ(sent["sessionId"], "S1");
}

TEST(DevToolsSession, ReportsTheBrowsersErrorAndABoundedWait) {
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto&) {
        auto first = session.readFrame();
        if (!first)
            return;
        const auto id = nlohmann::json::parse(first->payload)["id"].template get<long long>();
        // An error answer with a code and a message. Only the message reaches the caller, after
        // the method name.
        session.sendRaw(serverFrame(0x1, R"({"id":)" + std::to_string(id) +
                                             R"(,"error":{"code":-32601,"message":"'X.y' wasn't found"}})"));
        session.readFrame(); // the second command gets no answer at all
        // Keeps the socket open, so the client's timeout, not a closed connection, ends the second
        // call.
        session.readFrame(5000ms);
    });
    auto connection = DevToolsConnection::open(server.url());
    ASSERT_TRUE(connection) << connection.message();
    DevToolsSession& page = (*connection)->root();
    const auto refused = page.call("X.y");
    ASSERT_FALSE(refused);
    // A browser error is BadAnswer, with the text "method: message".
    EXPECT_EQ(refused.error(), base::fail(base::Failure::BadAnswer, "X.y: 'X.y' wasn't found"));

    const auto before = std::chrono::steady_clock::now();
    // A 300 ms limit on this call. The 3 s bound below shows it does not fall back to a longer
    // wait.
    const auto late = page.call("Page.enable", nlohmann::json::object(), 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
    ASSERT_FALSE(late);
    // No answer in time is a Network failure that names the method.
    EXPECT_EQ(late.error(), base::fail(base::Failure::Network, "no answer to Page.enable in time"));
    const auto nothing = (*connection)->nextEvent(50ms); // nothing came: the wait ends, still connected
    ASSERT_TRUE(nothing) << nothing.message();
    // A value that holds an empty optional is the quiet timeout, unlike the error of the closed
    // connection in the first session test.
    EXPECT_FALSE(nothing->has_value());
    (*connection)->close();
}

TEST(RecorderScript, IsCompiledInAndUsesTheBinding) {
    // The script text is built into the program; only the binding name and a click listener are
    // looked for in it.
    EXPECT_NE(recorderScript().find("__zelvaneRecord"), std::string::npos);
    EXPECT_NE(recorderScript().find("addEventListener('click'"), std::string::npos);
}

} // namespace
} // namespace zelvane::devtools
