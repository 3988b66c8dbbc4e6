/*
 * These tests run the HTTP helpers against a local fake server, a loopback port nothing listens
 * on, a listener that never answers and, off Windows, a self-signed TLS server. HttpGetText
 * retries, and a recording sleeper shows a 50 ms pause after each failed attempt, the last
 * included. HttpGetTimed and HttpPutTimed retry without pausing and grow their connect and idle
 * limits after network failures. The AttemptTrace hook records the limits each attempt used. A
 * death test checks that failures reach debug output with the token hidden.
 */
#include "profileservice/fetch.h"

#include "platform/port_probe.h"
#include "profileservice/local_api.h"
#include "profileservice/online_api.h"
#include "support/environment.h"
#include "support/fake_http_server.h"
#include "support/loopback_socket.h"
#include "support/recording_sleeper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include "support/tls_server.h"
#endif

#include <chrono>
#include <cstdlib>
#include <thread>

namespace zelvane::profileservice {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::RecordingSleeper;
using ::testing::ElementsAre;

// Picks a loopback port reported free and never binds it, so a connection there is refused.
std::string closedPortUrl(const std::string& path = "/") {
    const std::uint16_t port = platform::pickFreeLoopbackPort();
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Defaults to JSON in UTF-8, so decoding leaves the body's bytes unchanged unless a test sets
// another type.
FakeResponse answer(int status, std::string body, std::string contentType = "application/json; charset=utf-8") {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// recordLimits clears this list and returns a trace that appends to it. Tests read it right after
// the single call that used that trace.
std::vector<AttemptLimits> traced;
AttemptTrace recordLimits() {
    traced.clear();
    return [](const AttemptLimits& limits) { traced.push_back(limits); };
}

// Matches one AttemptLimits on its attempt number and both limits.
MATCHER_P3(Limits, attempt, connectMs, idleMs, "") {
    return arg.attempt == attempt && arg.connectMs == connectMs && arg.idleMs == idleMs;
}

TEST(HttpGetText, SendsOneGetWithTheOlderUserAgentAndGivesTheBody) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, "{\"a\":1}"); });
    RecordingSleeper sleeper;
    // Three attempts are allowed, but the first succeeds, so there is one request and no pause.
    const auto text = HttpGetText(server.baseUrl() + "/api/v1/x?y=1", 3, sleeper, recordLimits());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"a\":1}");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/v1/x?y=1");
    EXPECT_EQ(requests[0].header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/43.0.2357.132 Safari/537.36");
    EXPECT_FALSE(requests[0].hasHeader("Referer"));
    EXPECT_TRUE(sleeper.pauses().empty());
    // HttpGetText always uses 15000 ms for both the connect and the idle limit.
    EXPECT_THAT(traced, ElementsAre(Limits(1, 15000, 15000)));
}

TEST(HttpGetText, ErrorStatusIsAFailedAttemptFollowedByAPause) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        FakeHttpServer server([status](const RecordedRequest&) { return answer(status, "{\"error\":1}"); });
        RecordingSleeper sleeper;
        const auto text = HttpGetText(server.baseUrl() + "/", 3, sleeper);
        ASSERT_FALSE(text);
        EXPECT_EQ(server.requests().size(), 3u);
        // Three failed attempts give three pauses. The error names the status.
        EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
        EXPECT_EQ(text.error(), base::fail(base::Failure::BadAnswer, "HTTP status " + std::to_string(status)));
    }
}

TEST(HttpGetText, RecoversWhenALaterAttemptSucceeds) {
    int calls = 0;
    FakeHttpServer server(
        [&calls](const RecordedRequest&) { return ++calls < 3 ? answer(503, "busy") : answer(200, "ready"); });
    RecordingSleeper sleeper;
    const auto text = HttpGetText(server.baseUrl() + "/", 5, sleeper);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "ready");
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50}));
}

TEST(HttpGetText, NothingListeningGivesFalseAfterEveryAttemptPaused) {
    RecordingSleeper sleeper;
    const auto text = HttpGetText(closedPortUrl(), 3, sleeper);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, base::Failure::Network);
    EXPECT_FALSE(text.message().empty()); // curl's own words for the refusal
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
}

TEST(HttpGetText, NoAttemptsMeansNoRequest) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, "x"); });
    RecordingSleeper sleeper;
    // Zero or negative attempts send nothing and give the generic Network failure.
    for (int attempts : {0, -1}) {
        const auto text = HttpGetText(server.baseUrl() + "/", attempts, sleeper);
        const auto timed = HttpGetTimed(server.baseUrl() + "/", attempts, 1000, "");
        for (const auto* result : {&text, &timed}) {
            ASSERT_FALSE(*result);
            EXPECT_EQ(result->error(), base::fail(base::Failure::Network, "the request failed"));
        }
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(sleeper.pauses().empty());
}

TEST(FetchHelpers, EmptyOkAnswerIsTextButNotATimedSuccess) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, ""); });
    RecordingSleeper sleeper;
    const auto text = HttpGetText(server.baseUrl() + "/", 3, sleeper);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "");
    EXPECT_EQ(server.requests().size(), 1u);

    server.clearRequests();
    const auto timed = HttpGetTimed(server.baseUrl() + "/", 1, 1000, "");
    ASSERT_FALSE(timed);
    // An empty body is text for HttpGetText but a BadAnswer for HttpGetTimed.
    EXPECT_EQ(timed.error(), base::fail(base::Failure::BadAnswer, "the answer was empty"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpGetTimed, EmptyAnswersAreRetriedAtOnceWithoutGrowingTheLimit) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, ""); });
    EXPECT_FALSE(HttpGetTimed(server.baseUrl() + "/", 3, 700, "", recordLimits()));
    EXPECT_EQ(server.requests().size(), 3u);
    // Empty answers are retried, but the limits stay at 700, unlike after a network failure.
    EXPECT_THAT(traced, ElementsAre(Limits(1, 700, 700), Limits(2, 700, 700), Limits(3, 700, 700)));
}

TEST(HttpGetTimed, FailedAttemptsGrowTheLimitsByTheAttemptNumber) {
    const auto got = HttpGetTimed(closedPortUrl(), 4, 100, "", recordLimits());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, base::Failure::Network);
    // Attempt n uses base × max(1, n − 1). For base 100 that is 100, 100, 200, 300, and the PUT
    // with 250 gives 250, 250, 500.
    EXPECT_THAT(traced,
                ElementsAre(Limits(1, 100, 100), Limits(2, 100, 100), Limits(3, 200, 200), Limits(4, 300, 300)));
    EXPECT_FALSE(HttpPutTimed(closedPortUrl(), 3, 250, "", recordLimits()));
    EXPECT_THAT(traced, ElementsAre(Limits(1, 250, 250), Limits(2, 250, 250), Limits(3, 500, 500)));
}

TEST(HttpGetTimed, NonOkAnswerWithTextEndsAtOnce) {
    // Any status other than 200, even 201, ends a timed call after one request when a body is
    // present. The count grows from 1 to 2 as the PUT follows the GET.
    for (int status : {201, 404, 500}) {
        SCOPED_TRACE(status);
        FakeHttpServer server([status](const RecordedRequest&) { return answer(status, "{\"x\":1}"); });
        const auto refused = base::fail(base::Failure::BadAnswer, "HTTP status " + std::to_string(status));
        const auto got = HttpGetTimed(server.baseUrl() + "/", 3, 1000, "");
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), refused);
        EXPECT_EQ(server.requests().size(), 1u);
        const auto put = HttpPutTimed(server.baseUrl() + "/", 3, 1000, "");
        ASSERT_FALSE(put);
        EXPECT_EQ(put.error(), refused);
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

TEST(HttpGetTimed, GetAndPutCarryTheNewerUserAgentAndTheReferer) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, "[{\"id\":\"1\"}]"); });
    const std::string url = server.baseUrl() + "/json/list";
    const auto got = HttpGetTimed(url, 1, 8000, "http://ref.example/page");
    const auto put = HttpPutTimed(url, 1, 8000, "http://ref.example/page");
    const auto bare = HttpGetTimed(url, 1, 8000, "");
    ASSERT_TRUE(got);
    ASSERT_TRUE(put);
    ASSERT_TRUE(bare);
    EXPECT_EQ(*got, "[{\"id\":\"1\"}]");
    EXPECT_EQ(*put, *got);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].body, "");
    // The PUT carries no body and says so with Content-Length 0.
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
    for (const auto& r : requests) {
        EXPECT_EQ(r.target, "/json/list");
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                                          "like Gecko) Chrome/103.0.0.0 Safari/537.36");
    }
    EXPECT_EQ(requests[0].header("Referer"), "http://ref.example/page");
    EXPECT_EQ(requests[1].header("Referer"), "http://ref.example/page");
    // An empty referer string sends no Referer header at all.
    EXPECT_FALSE(requests[2].hasHeader("Referer"));
}

TEST(FetchHelpers, RedirectsAreFollowed) {
    FakeHttpServer server([](const RecordedRequest& r) {
        if (r.path == "/moved") {
            FakeResponse moved = answer(302, "");
            moved.headers.emplace("Location", "/there?x=1");
            return moved;
        }
        return answer(200, "{\"here\":true}");
    });
    RecordingSleeper sleeper;
    const auto text = HttpGetText(server.baseUrl() + "/moved", 1, sleeper);
    const auto timed = HttpGetTimed(server.baseUrl() + "/moved", 1, 1000, "");
    ASSERT_TRUE(text);
    ASSERT_TRUE(timed);
    EXPECT_EQ(*text, "{\"here\":true}");
    EXPECT_EQ(*timed, *text);
    const auto requests = server.requests();
    // Each call makes two requests, the redirect and its target, so the followed ones are at
    // indexes 1 and 3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].target, "/there?x=1");
    EXPECT_EQ(requests[3].target, "/there?x=1");
}

TEST(FetchHelpers, AnswerIsDecodedByItsDeclaredCharset) {
    struct Case {
        std::string contentType, body, expected;
    };
    // The body is re-encoded to UTF-8 by the declared charset. A quoted charset name is accepted.
    // With no charset the bytes are kept, and with an unknown charset they are kept too.
    const std::vector<Case> cases = {
        {"text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"text/plain; charset=\"windows-1252\"", "\x80 5", "\xE2\x82\xAC 5"},
        {"application/json; charset=utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"application/json", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"text/plain; charset=x-no-such-charset", "caf\xE9", "caf\xE9"}, // unknown: bytes kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        FakeHttpServer server([&c](const RecordedRequest&) { return answer(200, c.body, c.contentType); });
        RecordingSleeper sleeper;
        const auto text = HttpGetText(server.baseUrl() + "/", 1, sleeper);
        const auto timed = HttpGetTimed(server.baseUrl() + "/", 1, 1000, "");
        ASSERT_TRUE(text);
        ASSERT_TRUE(timed);
        EXPECT_EQ(*text, c.expected);
        EXPECT_EQ(*timed, c.expected);
    }
}

TEST(HttpGetTimed, APeerThatNeverAnswersIsGivenUpAfterTheIdleLimit) {
    test::SilentListener silent;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/json/list";
    const auto start = std::chrono::steady_clock::now();
    const auto text = HttpGetTimed(url, 1, 300, "");
    ASSERT_FALSE(text);
    // The error text carries the idle limit that was given.
    EXPECT_EQ(text.error(), base::fail(base::Failure::Network, "no data for 300 ms"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The idle check runs about once a second while nothing moves; well below libcurl's own defaults.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The call must not give up before the idle limit has passed.
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

// The TLS fake server runs on cpp-httplib's OpenSSL side; Debian has no OpenSSL for MinGW-w64, so the
// Windows build leaves this check out (WinHTTP verifies against the system store there).
#ifndef _WIN32
TEST(FetchHelpers, AnUnverifiableCertificateIsAFailedRequest) {
    test::SelfSignedTlsServer server(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"data\":[]}", "application/json"); });
    // A port of 0 would mean the server did not start.
    ASSERT_GT(server.port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/v1/tag/list";

    // The server itself works for a client that does not check certificates.
    httplib::SSLClient unchecked("127.0.0.1", server.port());
    unchecked.enable_server_certificate_verification(false);
    auto res = unchecked.Get("/v1/tag/list");
    ASSERT_TRUE(res);
    ASSERT_EQ(server.served(), 1);

    RecordingSleeper sleeper;
    EXPECT_FALSE(HttpGetText(url, 2, sleeper));
    EXPECT_FALSE(HttpGetTimed(url, 1, 2000, ""));
    // A certificate failure counts as an ordinary failed attempt: two attempts give two pauses.
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50}));
    EXPECT_EQ(server.served(), 1); // no request got past the handshake
}
#endif

TEST(IsLocalPortFree, TellsAPortInUseFromAFreeOneWithoutKeepingIt) {
    test::SilentListener listener;
    const std::uint16_t port = listener.port();
    // A port held by the listener reads as taken. Once the listener closes, it reads as free.
    EXPECT_FALSE(IsLocalPortFree(port));
    listener.close();
    EXPECT_TRUE(IsLocalPortFree(port));
    EXPECT_TRUE(IsLocalPortFree(port)); // the probe released it again
}

// Debug output is switched on by ZELVANE_DEBUG, read once per process, so these checks run in a child
// process (a death test in the "threadsafe" style re-runs this test alone) with the variable set.
void failWithTokenInAddresses(const std::string& token) {
    // The variable is set inside the death-test child, so it is read fresh there and the parent's
    // environment is untouched.
    test::setEnv("ZELVANE_DEBUG", "1");
    RecordingSleeper sleeper;
    FakeHttpServer server([](const RecordedRequest&) { return answer(404, "{\"msg\":\"no such token\"}"); });
    // What they answer is not the point here, only what reaches the debugger output.
    (void)HttpGetText(server.baseUrl() + "/v1/tag/list?token=" + token + "&x=1", 1, sleeper);
    (void)HttpGetText(closedPortUrl("/v1/profile/list?token=" + token), 1, sleeper);
    // The API object uses the same fake server, so its calls also carry the token in their
    // addresses.
    OnlineApi api(server.baseUrl(), sleeper);
    (void)api.ReadProfileList(token);
    (void)api.TestToken(token);
    // Exits with 0 so ExitedWithCode(0) holds. The real checks are on the output text.
    std::exit(0);
}

// The HTTP client's own name in the debug line of a failed connection.
#ifdef _WIN32
constexpr const char* kClientErrorName = "WinHttpError ";
#else
constexpr const char* kClientErrorName = "CurlError ";
#endif

TEST(HttpGetTextDeathTest, FailedAttemptsReachDebugOutputWithTheTokenRedacted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string token = "s3cr3tT0ken";
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    // Expects the status error line, the client error line and both addresses with *** in place of
    // the token. It also expects neither half of the token anywhere, which catches a partial leak.
    EXPECT_EXIT(failWithTokenInAddresses(token), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("HttpStatusError HTTP status 404"), HasSubstr(kClientErrorName),
                      HasSubstr("/v1/tag/list?token=***&x=1"), HasSubstr("/v1/profile/list?token=***"),
                      Not(HasSubstr("s3cr3t")), Not(HasSubstr("T0ken"))));
}

} // namespace
} // namespace zelvane::profileservice
