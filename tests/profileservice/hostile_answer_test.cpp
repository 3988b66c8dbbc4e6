// Answers and surroundings the service does not control: proxies named by the environment, answers that
// are not valid UTF-8, too large or nested too deeply.

#include "profileservice/fetch.h"
#include "profileservice/local_api.h"
#include "profileservice/online_api.h"
#include "support/fake_http_server.h"
#include "support/recording_proxy.h"
#include "support/recording_sleeper.h"
#include "support/wine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane::profileservice {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::RecordingSleeper;

// Fills only the body and content type and leaves the other FakeResponse fields at their defaults,
// so each test can vary how the answer is labelled.
FakeResponse answer(std::string body, std::string contentType) {
    FakeResponse r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// Six calls of different kinds go to the loopback fake while the environment names a proxy. Every
// one must reach the fake directly and none may show up at the proxy. Each succeeds on its first
// attempt, so no pause is recorded.
TEST(ProxyUse, LocalRequestsGoDirectWhateverProxyTheEnvironmentNames) {
    test::RecordingProxy proxy;
    FakeHttpServer server(
        [](const RecordedRequest&) { return answer(R"({"status":"OK","value":"x"})", "text/plain"); });
    // Kept alive for the whole test, so every call below runs with the proxy named.
    test::ProxyEnvironment environment(proxy.url());
    RecordingSleeper sleeper;
    const std::uint16_t port = static_cast<std::uint16_t>(server.port());

    EXPECT_TRUE(HttpGetText(server.baseUrl() + "/json/version", 1, sleeper));
    EXPECT_TRUE(HttpGetTimed(server.baseUrl() + "/json/list", 1, 2000, ""));
    EXPECT_TRUE(HttpPutTimed(server.baseUrl() + "/json/list", 1, 2000, ""));
    const auto start = RequestProfileStart("127.0.0.1", port, "p1", sleeper);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->parsed.ok);
    EXPECT_TRUE(RequestProfileStop("127.0.0.1", port, "p1", sleeper));
    EXPECT_EQ(TestLocalPort("127.0.0.1", std::to_string(port), sleeper), PortTestResult::Open);

    // One request per call above: text get, timed get, timed put, start, stop and port test.
    EXPECT_EQ(server.requests().size(), 6u);
    EXPECT_TRUE(proxy.requestLines().empty());
    EXPECT_TRUE(sleeper.pauses().empty());
}

TEST(ProxyUse, TheOnlineApiFollowsTheEnvironmentsProxy) {
    if (test::runningUnderWine())
        GTEST_SKIP() << "Wine's WinHTTP ignores a proxy set on a request (WINHTTP_OPTION_PROXY is a stub there)";
    test::RecordingProxy proxy;
    FakeHttpServer server([](const RecordedRequest&) { return answer(R"({"data":[{"sid":"a"}]})", "text/plain"); });
    RecordingSleeper sleeper;
    // The api is built before the proxy is named, yet it still uses the proxy. The same object
    // goes direct once the scope ends, so the proxy is read at request time, not at construction.
    OnlineApi api(server.baseUrl(), sleeper);
    {
        test::ProxyEnvironment environment(proxy.url());
        EXPECT_FALSE(api.ReadProfileList("t1")); // the proxy refuses
    }
    // Through a proxy the request line carries the absolute URL rather than just the path. One
    // identical line is expected per attempt, kOnlineApiAttempts in all, before the call gives up.
    const std::string line = "GET " + server.baseUrl() + "/v1/profile/list?token=t1 HTTP/1.1";
    EXPECT_EQ(proxy.requestLines(), (std::vector<std::string>(kOnlineApiAttempts, line)));
    // Nothing got through to the fake while the proxy was named.
    EXPECT_TRUE(server.requests().empty());

    // Without one it goes straight to the service.
    const auto list = api.ReadProfileList("t1");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ids, (std::vector<std::string>{"a"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(FetchHelpers, IllFormedUtf8WithoutADeclaredCharsetIsReadWithReplacementCharacters) {
    // Each case pairs a body with the text both helpers must return. \xEF\xBF\xBD is the UTF-8
    // encoding of the replacement character U+FFFD, and bytes that already form valid sequences
    // pass through unchanged.
    struct Case {
        std::string contentType, body, expected;
    };
    // The third case declares UTF-8 and still gets one replacement per invalid byte, so \xC0\xAF
    // turns into two replacements.
    const std::vector<Case> cases = {
        {"application/json", "{\"a\":\"caf\xE9\"}", "{\"a\":\"caf\xEF\xBF\xBD\"}"},
        {"text/plain", "\xFF\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
        {"application/json; charset=UTF-8", "x\xC0\xAF", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        FakeHttpServer server([&c](const RecordedRequest&) { return answer(c.body, c.contentType); });
        RecordingSleeper sleeper;
        // HttpGetText and HttpGetTimed are separate paths and must repair the text identically.
        const auto text = HttpGetText(server.baseUrl() + "/", 1, sleeper);
        const auto timed = HttpGetTimed(server.baseUrl() + "/", 1, 1000, "");
        ASSERT_TRUE(text);
        ASSERT_TRUE(timed);
        EXPECT_EQ(*text, c.expected);
        EXPECT_EQ(*timed, c.expected);
    }
}

// One invalid byte in a member nothing reads must not spoil the rest. The list keeps both profiles
// and stays complete, and the start answer still parses with its value.
TEST(FetchHelpers, OneForeignByteInAnUnrelatedMemberKeepsEveryProfile) {
    FakeHttpServer server([](const RecordedRequest& r) {
        if (r.path == "/v1/profile/list")
            return answer("{\"data\":[{\"sid\":\"a\",\"name\":\"caf\xE9\"},{\"sid\":\"b\"}]}", "application/json");
        return answer("{\"status\":\"OK\",\"value\":\"http://127.0.0.1:9222\",\"note\":\"\xFF\"}", "text/plain");
    });
    RecordingSleeper sleeper;
    const auto list = OnlineApi(server.baseUrl(), sleeper).ReadProfileList("t");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->complete);
    EXPECT_EQ(list->ids, (std::vector<std::string>{"a", "b"}));

    const auto start = RequestProfileStart("127.0.0.1", static_cast<std::uint16_t>(server.port()), "a", sleeper);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->parsed.ok);
    EXPECT_EQ(start->parsed.value, "http://127.0.0.1:9222");
    // The stored answer is the repaired text, with the bad byte replaced, not the raw bytes.
    EXPECT_EQ(start->answer, "{\"status\":\"OK\",\"value\":\"http://127.0.0.1:9222\",\"note\":\"\xEF\xBF\xBD\"}");
}

// An answer of exactly kMaxAnswerBytes is accepted, while one byte more fails every attempt with
// the same BadAnswer error.
TEST(FetchHelpers, AnAnswerOverTheSizeLimitIsAFailedAttempt) {
    const std::string largest(kMaxAnswerBytes, 'x');
    std::string body = largest;
    // Captured by reference, so appending to body below changes what this same fake sends.
    FakeHttpServer server([&body](const RecordedRequest&) { return answer(body, "text/plain"); });
    RecordingSleeper sleeper;
    const auto text = HttpGetText(server.baseUrl() + "/", 1, sleeper);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), kMaxAnswerBytes);
    const auto timed = HttpGetTimed(server.baseUrl() + "/", 1, 5000, "");
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->size(), kMaxAnswerBytes);

    body += 'x';
    // Cleared so the final count covers only the oversized requests: three from HttpGetText and
    // two from HttpGetTimed.
    server.clearRequests();
    const auto tooLarge = base::fail(base::Failure::BadAnswer, "more than 8388608 bytes");
    const auto longText = HttpGetText(server.baseUrl() + "/", 3, sleeper);
    ASSERT_FALSE(longText);
    EXPECT_EQ(longText.error(), tooLarge);
    // Each of the three failed attempts records a pause of 50, the last one included. HttpGetTimed
    // is given no sleeper and adds none.
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
    const auto longTimed = HttpGetTimed(server.baseUrl() + "/", 2, 5000, "");
    ASSERT_FALSE(longTimed);
    EXPECT_EQ(longTimed.error(), tooLarge);
    EXPECT_EQ(server.requests().size(), 5u);
}

// Both requests succeed over HTTP, but the deeply nested value rejects the whole answer. The list
// keeps no ids even though sid a comes before the nesting, and it is marked incomplete. The start
// answer counts as not JSON and has no value.
TEST(FetchHelpers, AnswersNestedTooDeeplyAreNotJson) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    FakeHttpServer server([&deep](const RecordedRequest& r) {
        if (r.path == "/v1/profile/list")
            return answer("{\"data\":[{\"sid\":\"a\"}],\"x\":" + deep + "}", "application/json");
        return answer("{\"status\":\"OK\",\"value\":" + deep + "}", "application/json");
    });
    RecordingSleeper sleeper;
    const auto list = OnlineApi(server.baseUrl(), sleeper).ReadProfileList("t");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->complete);
    EXPECT_TRUE(list->ids.empty());
    const auto start = RequestProfileStart("127.0.0.1", static_cast<std::uint16_t>(server.port()), "a", sleeper);
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->parsed.json);
    EXPECT_FALSE(start->parsed.hasValue);
}

} // namespace
} // namespace zelvane::profileservice
