/*
 * Tests the local profile API helpers in two layers: pure functions that trim an answer, build the
 * start, stop and port-test URLs and read a start answer, and the request functions that use them
 * against a FakeHttpServer on loopback. A RecordingSleeper records pauses instead of waiting, so
 * attempts can be counted through the pauses, one per failed attempt. RequestProfileStart cuts the
 * answer to its first brace before parsing it, while RequestProfileStop returns the text uncut.
 * TestLocalPort decides Open from the answer text alone. Host or port text that would change the
 * address is refused before any request is sent.
 */
#include "profileservice/local_api.h"

#include "platform/port_probe.h"
#include "support/fake_http_server.h"
#include "support/recording_sleeper.h"

#include <gtest/gtest.h>

namespace zelvane::profileservice {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::RecordingSleeper;

// Both local request functions must send exactly this User-Agent header, compared byte for byte.
constexpr const char* kOlderUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like "
                                        "Gecko) Chrome/43.0.2357.132 Safari/537.36";

// Sets status and body only; the content type stays at FakeResponse's default.
FakeResponse answer(int status, std::string body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// CutAnswer keeps the text from the first opening brace onward and does no matching. In "x}{y{"
// the earlier closing brace is ignored and the unbalanced rest is kept. Text with no opening
// brace, including empty text, comes back unchanged.
TEST(CutAnswer, DropsEverythingBeforeTheFirstBrace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"status\":\"OK\"}", "{\"status\":\"OK\"}"},
        {"garbage\r\n{\"a\":{\"b\":1}}", "{\"a\":{\"b\":1}}"},
        {"no brace at all", "no brace at all"},
        {"", ""},
        {"x}{y{", "{y{"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(CutAnswer(in), out);
    }
}

// The profile id is percent-encoded, with letters, digits and - _ . ~ left as they are, so "a&b c"
// becomes a%26b%20c. Only the start URL adds skiplock=true. Host and port text go in verbatim, so
// a bracketed IPv6 host and a port with leading zeros survive, and the port-test URL has no query.
TEST(LocalApiUrls, ProfileIdIsPercentEncodedHostAndPortAsGiven) {
    EXPECT_EQ(ProfileStartUrl("127.0.0.1", 35000, "a&b c"),
              "http://127.0.0.1:35000/api/v1/profile/start?profileId=a%26b%20c&skiplock=true");
    EXPECT_EQ(ProfileStopUrl("localhost", 1, "x=y#z"), "http://localhost:1/api/v1/profile/stop?profileId=x%3Dy%23z");
    EXPECT_EQ(ProfileStartUrl("10.0.0.2", 80, "Ab-9_.~"),
              "http://10.0.0.2:80/api/v1/profile/start?profileId=Ab-9_.~&skiplock=true");
    EXPECT_EQ(PortTestUrl("127.0.0.1", "35000"), "http://127.0.0.1:35000/api/v1/profile/start");
    EXPECT_EQ(PortTestUrl("[::1]", "0035000"), "http://[::1]:0035000/api/v1/profile/start");
}

// ok needs valid JSON and a status of exactly "OK", compared case-sensitively; it does not need a
// value. Null members count as missing, and numbers are turned into their text. Trailing text
// after the object is tolerated, while a top-level array or a truncated object is not JSON.
// chromedriver stays empty when absent or null.
TEST(ParseStartAnswer, ReadsStatusValueAndDriver) {
    struct Case {
        std::string text;
        bool json, ok, hasStatus, hasValue;
        std::string status, value;
        std::optional<std::string> chromedriver;
    };
    const std::vector<Case> cases = {
        {R"({"status":"OK","value":"http://127.0.0.1:9222"})", true, true, true, true, "OK", "http://127.0.0.1:9222",
         std::nullopt},
        {R"({"value":"http://h:1","status":"OK","chromedriver":"/opt/cd/chromedriver","x":[1]})", true, true, true,
         true, "OK", "http://h:1", "/opt/cd/chromedriver"},
        {R"({"status":"ok","value":"http://h:1"})", true, false, true, true, "ok", "http://h:1", std::nullopt},
        {R"({"status":"ERROR","msg":"profile locked"})", true, false, true, false, "ERROR", "", std::nullopt},
        {R"({"status":"OK"})", true, true, true, false, "OK", "", std::nullopt},
        {R"({"value":"http://h:1"})", true, false, false, true, "", "http://h:1", std::nullopt},
        {R"({"status":null,"value":null,"chromedriver":null})", true, false, false, false, "", "", std::nullopt},
        {R"({"status":200,"value":9222})", true, false, true, true, "200", "9222", std::nullopt},
        {R"({"status":"OK","value":"http://h:1"} trailing text)", true, true, true, true, "OK", "http://h:1",
         std::nullopt},
        {"", false, false, false, false, "", "", std::nullopt},
        {"not json", false, false, false, false, "", "", std::nullopt},
        {R"({"status":"OK")", false, false, false, false, "", "", std::nullopt},
        {R"(["status","OK"])", false, false, false, false, "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StartAnswer parsed = ParseStartAnswer(c.text);
        EXPECT_EQ(parsed.json, c.json);
        EXPECT_EQ(parsed.ok, c.ok);
        EXPECT_EQ(parsed.hasStatus, c.hasStatus);
        EXPECT_EQ(parsed.hasValue, c.hasValue);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.chromedriver, c.chromedriver);
    }
}

// The "ok:" prefix is cut off before parsing, and the id "id &1" arrives encoded as id%20%261.
TEST(RequestProfileStart, SendsTheStartRequestAndCutsAndReadsTheAnswer) {
    FakeHttpServer server([](const RecordedRequest&) {
        return answer(200, "ok:{\"status\":\"OK\",\"value\":\"http://127.0.0.1:9333\"}");
    });
    RecordingSleeper sleeper;
    const auto result = RequestProfileStart("127.0.0.1", server.port(), "id &1", sleeper);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->answer, "{\"status\":\"OK\",\"value\":\"http://127.0.0.1:9333\"}");
    EXPECT_TRUE(result->parsed.ok);
    EXPECT_EQ(result->parsed.value, "http://127.0.0.1:9333");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/v1/profile/start?profileId=id%20%261&skiplock=true");
    EXPECT_EQ(requests[0].header("User-Agent"), kOlderUserAgent);
}

// A 500 fails the attempt even though its body would parse as OK. After three such attempts the
// error names the status, and a pause of 50 is recorded for each attempt.
TEST(RequestProfileStart, ThreeFailedAttemptsGiveNoAnswer) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(500, "{\"status\":\"OK\"}"); });
    RecordingSleeper sleeper;
    const auto result = RequestProfileStart("127.0.0.1", server.port(), "p1", sleeper);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), base::fail(base::Failure::BadAnswer, "HTTP status 500"));
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
}

// Unlike the start request, the stop answer is returned whole, with the text before the brace
// kept. The "/" and "?" in the id are encoded.
TEST(RequestProfileStop, SendsTheStopRequestAndKeepsTheAnswerUncut) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, "stopped {\"status\":\"OK\"}"); });
    RecordingSleeper sleeper;
    const auto text = RequestProfileStop("127.0.0.1", server.port(), "a/b?c", sleeper);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "stopped {\"status\":\"OK\"}");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/v1/profile/stop?profileId=a%2Fb%3Fc");
    EXPECT_EQ(requests[0].header("User-Agent"), kOlderUserAgent);
}

// Open needs only the quoted word "status" somewhere in the body, with or without a brace or valid
// JSON. An unquoted status, a different member name or an empty body gives CannotConnect, and so
// does an HTTP error status.
TEST(TestLocalPort, AnyAnswerWithAQuotedStatusMeansOpen) {
    struct Case {
        std::string body;
        int status;
        PortTestResult expected;
    };
    const std::vector<Case> cases = {
        {R"({"status":"ERROR","msg":"profileId is required"})", 200, PortTestResult::Open},
        {R"(prefix {"a":1,"status":"OK"})", 200, PortTestResult::Open},
        {"\"status\" without a brace", 200, PortTestResult::Open},
        {R"({"state":"ERROR"})", 200, PortTestResult::CannotConnect},
        {"status", 200, PortTestResult::CannotConnect},
        {"", 200, PortTestResult::CannotConnect},
        {R"({"status":"ERROR"})", 400, PortTestResult::CannotConnect}, // an error status fails the request
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        FakeHttpServer server([&c](const RecordedRequest&) { return answer(c.status, c.body); });
        RecordingSleeper sleeper;
        EXPECT_EQ(TestLocalPort("127.0.0.1", std::to_string(server.port()), sleeper), c.expected);
        // Confirms a request reached the fake, so the result comes from reading the answer, not
        // from a refused connection. The probe goes to the start path without any query.
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests()[0].target, "/api/v1/profile/start");
    }
}

// A port of 0 is rejected first, since it names no real target. Nothing listens on the picked
// port, so all three attempts fail and each records a pause of 50.
TEST(TestLocalPort, NothingListeningCannotConnectAfterThreeAttempts) {
    RecordingSleeper sleeper;
    const std::uint16_t port = platform::pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(TestLocalPort("127.0.0.1", std::to_string(port), sleeper), PortTestResult::CannotConnect);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
}

// Text that adds a path, query, fragment, user part, backslash, or whitespace around the host or
// port makes PortTestUrl return no URL. TestLocalPort then reports CannotConnect at once, with no
// request and no pause.
TEST(TestLocalPort, HostOrPortTextThatWouldReshapeTheAddressIsRefused) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(200, R"({"status":"OK"})"); });
    const std::string port = std::to_string(server.port());
    // Each pair would reach the fake (and so look open) if it went into the address unchecked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"127.0.0.1", port + "/x"},        {"127.0.0.1:" + port + "/?", "1"},
        {"127.0.0.1:" + port + "#", "1"},  {"user@127.0.0.1", port},
        {"127.0.0.1", port + "?q"},        {"127.0.0.1 ", port},
        {"127.0.0.1", port + "\n"},        {"127.0.0.1\t", port},
        {"127.0.0.1:" + port + "\\", "1"},
    };
    for (const auto& [host, portText] : cases) {
        SCOPED_TRACE(host + " | " + portText);
        RecordingSleeper sleeper;
        EXPECT_FALSE(PortTestUrl(host, portText).has_value());
        EXPECT_EQ(TestLocalPort(host, portText, sleeper), PortTestResult::CannotConnect);
        EXPECT_TRUE(sleeper.pauses().empty());
    }
    // No refused case reached the fake.
    EXPECT_TRUE(server.requests().empty());
    RecordingSleeper sleeper;
    EXPECT_EQ(TestLocalPort("127.0.0.1", port, sleeper), PortTestResult::Open); // the same fake, typed plainly
}

} // namespace
} // namespace zelvane::profileservice
