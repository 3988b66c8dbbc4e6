/*
 * Checks navigation through the DevTools HTTP list and a page target's WebSocket. A fake HTTP
 * endpoint answers /json/list, and raw WebSocket servers stand in for page and worker targets. The
 * Navigation helper runs NavigateViaDevTools once and keeps the logged command lines, the recorded
 * pauses and the returned failure message, which is empty on success. Tests then compare the HTTP
 * requests the endpoint saw, the handshake and frames the page server recorded, and the escaped
 * URL inside the command. The last two tests drive FindPageWebSocketUrl alone with a table of list
 * answers, including a fallback from GET to PUT when the GET answer yields no page.
 */
#include "devtools/devtools_navigation.h"
#include "support/case_name.h"

#include "platform/http_client.h"
#include "platform/port_probe.h"
#include "raw_websocket_server.h"
#include "support/fake_http_server.h"
#include "support/recording_proxy.h"
#include "support/recording_sleeper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelvane::devtools {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RawWebSocketServer;
using test::RecordedRequest;

// Builds one /json/list entry of type "page". The id and wsUrl are pasted in unescaped, so they
// must not hold quotes or backslashes. An empty id is used below for a page the walk must pass
// over.
std::string pageTarget(const std::string& id, const std::string& wsUrl) {
    return R"({"description":"","id":")" + id +
           R"(","title":"t","type":"page","url":"about:blank",)"
           R"("webSocketDebuggerUrl":")" +
           wsUrl + R"("})";
}

// A service_worker entry with the fixed id W1; placed ahead of a page, it checks that non-page
// targets are skipped.
std::string workerTarget(const std::string& wsUrl) {
    return R"({"id":"W1","type":"service_worker","url":"https://x.test/sw.js","webSocketDebuggerUrl":")" + wsUrl +
           R"("})";
}

// Turns recorded requests into "METHOD target" strings, e.g. "GET /json/list", so a whole request
// sequence compares in one expectation.
std::vector<std::string> methods(const std::vector<RecordedRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests)
        out.push_back(r.method + " " + r.target);
    return out;
}

struct Navigation {
    std::vector<std::string> log;
    test::RecordingSleeper sleeper;
    // Starts as "not run" rather than empty, because an empty message is what a successful run
    // leaves.
    std::string failure = "not run";

    // The log callback appends each line the navigation reports, and the message of the returned
    // result replaces failure.
    void run(const std::string& address, int port, const std::string& host = "127.0.0.1") {
        failure = NavigateViaDevTools(
                      address, host, port, [this](const std::string& line) { log.push_back(line); }, sleeper)
                      .message();
    }
};

// The worker is listed before the page, so a run that took the first target would connect to the
// worker; worker.sessions() staying 0 shows it never did.
TEST(DevToolsNavigation, SendsTheCommandToTheFirstPageAfterAServiceWorker) {
    RawWebSocketServer page;
    RawWebSocketServer worker;
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + workerTarget(worker.url("/devtools/worker/W1")) + "," +
                                     pageTarget("P1", page.url("/devtools/page/P1")) + "]"};
    });
    Navigation nav;
    nav.run("127.0.0.1:8080/start.html", devtools.port());

    const std::string command =
        R"({"id":1,"method":"Page.navigate","params":{"url":"http:\/\/127.0.0.1:8080\/start.html"}})";
    EXPECT_EQ(nav.log, std::vector<std::string>{command});
    EXPECT_EQ(nav.failure, "");
    // Only one GET: a page was found at once, so the PUT fallback never ran.
    EXPECT_EQ(methods(devtools.requests()), std::vector<std::string>{"GET /json/list"});
    // Compare with the pauses of 1500 and then 10 in the runs that find no page.
    EXPECT_EQ(nav.sleeper.pauses(), (std::vector<long long>{10, 10}));

    ASSERT_TRUE(page.waitForSession());
    // Only the request line, up to the first CRLF, is compared.
    EXPECT_EQ(page.request().substr(0, page.request().find("\r\n")), "GET /devtools/page/P1 HTTP/1.1");
    const auto frames = page.frames();
    ASSERT_EQ(frames.size(), 2u);
    // 0x81 is FIN plus the text opcode: the command goes as one unfragmented text frame, followed
    // by a close.
    EXPECT_EQ(frames[0].first, 0x81);
    EXPECT_EQ(frames[0].payload, command);
    EXPECT_EQ(frames[1].opcode(), 0x8u); // closed cleanly
    EXPECT_EQ(worker.sessions(), 0);
}

TEST(DevToolsNavigation, GoesDirectWhateverProxyTheEnvironmentNames) {
    test::RecordingProxy proxy;
    RawWebSocketServer page;
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + pageTarget("P1", page.url("/devtools/page/P1")) + "]"};
    });
    // ProxyEnvironment points the environment at the recording proxy; the empty request lines
    // afterwards show that neither the list request nor the WebSocket went through it.
    test::ProxyEnvironment environment(proxy.url());
    Navigation nav;
    nav.run("http://example.test/", devtools.port());
    EXPECT_EQ(methods(devtools.requests()), std::vector<std::string>{"GET /json/list"});
    ASSERT_TRUE(page.waitForSession());
    ASSERT_FALSE(page.frames().empty());
    // The logged line is the very payload sent.
    EXPECT_EQ(page.frames()[0].payload, nav.log.at(0));
    EXPECT_TRUE(proxy.requestLines().empty());
}

// One address as passed in, and its expected form inside the Page.navigate JSON.
struct AddressCase {
    std::string content;
    std::string sentUrl; // as it stands inside the command's JSON text
};

class NavigationAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(NavigationAddress, PrefixesHttpOnlyWithoutAColonSlash) {
    RawWebSocketServer page;
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + pageTarget("P1", page.url()) + "]"};
    });
    Navigation nav;
    nav.run(GetParam().content, devtools.port());
    // The whole command text is rebuilt around sentUrl, so any other escaping, key order or id
    // fails the comparison.
    const std::string command = R"({"id":1,"method":"Page.navigate","params":{"url":")" + GetParam().sentUrl + R"("}})";
    EXPECT_EQ(nav.log, std::vector<std::string>{command});
    ASSERT_TRUE(page.waitForSession());
    ASSERT_FALSE(page.frames().empty());
    EXPECT_EQ(page.frames()[0].payload, command);
}

INSTANTIATE_TEST_SUITE_P(Contents, NavigationAddress,
                         testing::ValuesIn(std::vector<AddressCase>{
                             {"127.0.0.1:8080/start.html", R"(http:\/\/127.0.0.1:8080\/start.html)"},
                             {"https://example.test/a?b=1&c=2", R"(https:\/\/example.test\/a?b=1&c=2)"},
                             {"about:blank", R"(http:\/\/about:blank)"},
                             {"file:///tmp/x.html", R"(file:\/\/\/tmp\/x.html)"},
                             {"", R"(http:\/\/)"},
                             {R"(x.test/"q"\)", R"(http:\/\/x.test\/\"q\"\\)"}, // escaped, cannot leave its string
                             // The writer of exported scripts: lower-case \u escapes per UTF-16 unit.
                             {"x.test/\xE4\xBD\xA0", R"(http:\/\/x.test\/\u4f60)"},
                             {"x.test/\xF0\x9F\x98\x80\xC3\x89", R"(http:\/\/x.test\/\ud83d\ude00\u00c9)"},
                             {"x.test/\xFF", R"(http:\/\/x.test\/\ufffd)"},
                         }),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.content); });

// The worker's address on port 1 is never contacted, since only page targets count. Finding no
// page, the run makes two GET-then-PUT rounds, records pauses of 1500 and 10, and fails without
// logging or sending anything.
TEST(DevToolsNavigation, WithoutAPageTriesGetAndPutTwiceAndSendsNothing) {
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + workerTarget("ws://127.0.0.1:1/devtools/worker/W1") + "]"};
    });
    Navigation nav;
    nav.run("127.0.0.1:8080/start.html", devtools.port());
    EXPECT_TRUE(nav.log.empty());
    EXPECT_EQ(nav.failure, "the browser has no page target");
    EXPECT_EQ(methods(devtools.requests()),
              (std::vector<std::string>{"GET /json/list", "PUT /json/list", "GET /json/list", "PUT /json/list"}));
    EXPECT_EQ(nav.sleeper.pauses(), (std::vector<long long>{1500, 10}));
}

TEST(DevToolsNavigation, DropsARefusedHandshakeSilently) {
    // WrongAccept answers 101 with an accept value computed from a different key, so the client
    // must refuse the upgrade.
    RawWebSocketServer page(RawWebSocketServer::Handshake::WrongAccept);
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + pageTarget("P1", page.url()) + "]"};
    });
    Navigation nav;
    nav.run("about:blank", devtools.port());
    EXPECT_TRUE(nav.log.empty());
    // rfind with position 0 is a starts-with check: only the message's prefix is fixed.
    EXPECT_EQ(nav.failure.rfind("the DevTools connection failed", 0), 0u) << nav.failure;
    ASSERT_TRUE(page.waitForSession());
    EXPECT_TRUE(page.frames().empty());
}

TEST(DevToolsNavigation, AFailureAfterConnectingIsDroppedAndTheConnectionClosed) {
    RawWebSocketServer page;
    FakeHttpServer devtools([&](const RecordedRequest&) {
        return FakeResponse{200, "[" + pageTarget("P1", page.url()) + "]"};
    });
    test::RecordingSleeper sleeper;
    std::string failure;
    // The log callback throws. NavigateViaDevTools must catch this and return it as a failure, so
    // EXPECT_NO_THROW guards the call.
    EXPECT_NO_THROW(failure = NavigateViaDevTools(
                                  "about:blank", "127.0.0.1", devtools.port(),
                                  [](const std::string&) { throw std::runtime_error("the log is gone"); }, sleeper)
                                  .message());
    EXPECT_EQ(failure, "the navigation failed: the log is gone");
    // One pause of 10, instead of the two of a successful run.
    EXPECT_EQ(sleeper.pauses(), std::vector<long long>{10});
    ASSERT_TRUE(page.waitForSession());
    // The command is logged before it is sent, so the throwing log stops the send and only the
    // close frame reaches the page.
    const auto frames = page.frames();
    ASSERT_EQ(frames.size(), 1u); // no command, only the close
    EXPECT_EQ(frames[0].opcode(), 0x8u);
}

TEST(DevToolsNavigation, UnreachableEndpointEndsQuietly) {
    // The test relies on nothing listening on this port; 0 would mean no port was picked. Every
    // list request then fails, and the run ends with the same failure and pauses as an endpoint
    // that lists no page.
    const int port = platform::pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    Navigation nav;
    nav.run("about:blank", port);
    EXPECT_TRUE(nav.log.empty());
    EXPECT_EQ(nav.failure, "the browser has no page target");
    EXPECT_EQ(nav.sleeper.pauses(), (std::vector<long long>{1500, 10}));
}

// One list scenario: the GET answer and status, the PUT answer, and the WebSocket URL expected
// back, empty when none should be found.
struct ListCase {
    const char* name;
    std::string getAnswer;
    int getStatus;
    std::string putAnswer;
    std::string expected;
};

TEST(FindPageWebSocketUrl, TakesTheFirstPageWithAnId) {
    const std::string u1 = "ws://127.0.0.1:9/devtools/page/A";
    const std::string u2 = "ws://127.0.0.1:9/devtools/page/B";
    // The first element whose type is exactly "page" and whose id is not empty wins. A page
    // without webSocketDebuggerUrl, or a non-object element, ends the walk with nothing rather
    // than moving on, and a non-array or non-JSON answer gives nothing. When the GET answer is
    // refused, is empty or is nested 600 arrays deep, the PUT answer decides.
    const std::vector<ListCase> cases = {
        {"worker then page", "[" + workerTarget(u1) + "," + pageTarget("B", u2) + "]", 200, "[]", u2},
        {"two pages: the first", "[" + pageTarget("A", u1) + "," + pageTarget("B", u2) + "]", 200, "[]", u1},
        {"page with an empty id is passed over", "[" + pageTarget("", u1) + "," + pageTarget("B", u2) + "]", 200, "[]",
         u2},
        {"type compared exactly", R"([{"id":"A","type":"Page","webSocketDebuggerUrl":"ws://x/1"}])", 200, "[]", ""},
        {"first page without an address ends the walk", R"([{"id":"A","type":"page"},)" + pageTarget("B", u2) + "]",
         200, "[]", ""},
        {"a non-object element ends the walk", "[1," + pageTarget("B", u2) + "]", 200, "[]", ""},
        {"not an array", R"({"type":"page","id":"A","webSocketDebuggerUrl":"ws://x/1"})", 200, "[]", ""},
        {"not JSON", "<html>", 200, "[]", ""},
        {"nested too deeply: not JSON, the PUT answer counts",
         "[" + pageTarget("A", u1) + "," + std::string(600, '[') + std::string(600, ']') + "]", 200,
         "[" + pageTarget("B", u2) + "]", u2},
        {"empty GET answer: the PUT answer counts", "", 200, "[" + pageTarget("B", u2) + "]", u2},
        {"GET refused: the PUT answer counts", "[" + pageTarget("A", u1) + "]", 500, "[" + pageTarget("B", u2) + "]",
         u2},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // PUT requests always get 200 with putAnswer; every other request gets getStatus and
        // getAnswer.
        FakeHttpServer devtools([&](const RecordedRequest& r) {
            return r.method == "PUT" ? FakeResponse{200, c.putAnswer} : FakeResponse{c.getStatus, c.getAnswer};
        });
        EXPECT_EQ(FindPageWebSocketUrl("127.0.0.1", devtools.port()), c.expected);
    }
}

TEST(FindPageWebSocketUrl, AsksTheDebuggerAddresssOwnHost) {
    FakeHttpServer devtools([](const RecordedRequest&) { return FakeResponse{200, "[]"}; });
    // An empty list from GET forces the PUT fallback, which is why exactly two requests are seen.
    FindPageWebSocketUrl("localhost", devtools.port());
    const auto requests = devtools.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The Host header names the host as it was given, here localhost, together with the port.
    EXPECT_EQ(requests[0].header("Host"), "localhost:" + std::to_string(devtools.port()));
    EXPECT_EQ(requests[0].target, "/json/list");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_TRUE(requests[1].body.empty());
}

} // namespace
} // namespace zelvane::devtools
