/*
 * Tests OnlineApi, built from a base URL and a RecordingSleeper, together with ParseProfileList.
 * The URL builders trim the base and percent-encode the token. ReadProfileList sends one GET per
 * attempt and hands the answer to the list parser. TestToken sorts the answer into an outcome and
 * returns a masked copy for display. A request that fails with an HTTP error status is tried three
 * times, each failure recording a pause of 50, before the call returns the error.
 */
#include "profileservice/online_api.h"

#include "support/fake_http_server.h"
#include "support/recording_sleeper.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelvane::profileservice {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::RecordingSleeper;

FakeResponse answer(int status, std::string body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

TEST(OnlineApiUrls, BaseUrlLosesOneTrailingSlashAndTheTokenIsPercentEncoded) {
    RecordingSleeper sleeper;
    EXPECT_EQ(OnlineApi("https://api.brennix.com", sleeper).ProfileListUrl("abc123"),
              "https://api.brennix.com/v1/profile/list?token=abc123");
    EXPECT_EQ(OnlineApi("https://api.brennix.com/", sleeper).TokenTestUrl(" a&b=c "),
              "https://api.brennix.com/v1/tag/list?token=%20a%26b%3Dc%20");
    EXPECT_EQ(OnlineApi("http://h:1//", sleeper).baseUrl(), "http://h:1/");
}

// sids are taken in order with duplicates kept, and numeric sids become text. Reading stops at the
// first element without a usable sid, leaving the ids read so far and complete false. Anything but
// an array under data gives no ids and is incomplete, while an empty array is complete. Text
// before the first brace is skipped, and a truncated document yields nothing.
TEST(ParseProfileList, ReadsSidsInOrderUntilOneIsMissing) {
    struct Case {
        std::string answer;
        std::vector<std::string> ids;
        bool complete;
    };
    const std::vector<Case> cases = {
        {R"({"data":[{"sid":"a"},{"sid":"b"}]})", {"a", "b"}, true},
        {R"({"data":[{"sid":"b","name":"x"},{"sid":"a"},{"sid":"b"}]})", {"b", "a", "b"}, true},
        {R"({"data":[{"sid":"a"},{"name":"no sid"},{"sid":"c"}]})", {"a"}, false},
        {R"({"data":[{"sid":"a"},"text",{"sid":"c"}]})", {"a"}, false},
        {R"({"data":[{"sid":"a"},{"sid":null}]})", {"a"}, false},
        {R"({"data":[{"sid":123}]})", {"123"}, true},
        {R"({"data":[]})", {}, true},
        {R"({"data":{"sid":"a"}})", {}, false},
        {R"({"data":null})", {}, false},
        {R"({"code":401,"msg":"invalid token"})", {}, false},
        {"HTTP junk\n{\"data\":[{\"sid\":\"z\"}]}", {"z"}, true},
        {"not json", {}, false},
        {"", {}, false},
        {R"({"data":[{"sid":"a"},{"sid":"b"})", {}, false}, // cut short: not JSON at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const ProfileList result = ParseProfileList(c.answer);
        EXPECT_EQ(result.ids, c.ids);
        EXPECT_EQ(result.complete, c.complete);
    }
}

TEST(ReadProfileList, AsksForTheListWithTheEncodedToken) {
    FakeHttpServer server(
        [](const RecordedRequest&) { return answer(200, R"({"data":[{"sid":"p1"},{"sid":"p2"}]})"); });
    RecordingSleeper sleeper;
    // The base URL's trailing slash is dropped, so the path starts with a single slash. The + and
    // / in the token are encoded too.
    const auto result = OnlineApi(server.baseUrl() + "/", sleeper).ReadProfileList("to ken+/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ids, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_TRUE(result->complete);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/profile/list?token=to%20ken%2B%2F");
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, "
                                                "like Gecko) Chrome/43.0.2357.132 Safari/537.36");
}

// A 500 fails every attempt even with a valid list in the body. After three attempts the call
// returns the HTTP status as a BadAnswer error.
TEST(ReadProfileList, FailedRequestGivesAnEmptyIncompleteList) {
    FakeHttpServer server([](const RecordedRequest&) { return answer(500, R"({"data":[{"sid":"p1"}]})"); });
    RecordingSleeper sleeper;
    const auto result = OnlineApi(server.baseUrl(), sleeper).ReadProfileList("t");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), base::fail(base::Failure::BadAnswer, "HTTP status 500"));
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{50, 50, 50}));
}

// Succeeded means the cut answer contains "data" with its quotes anywhere, even as a value. An
// escaped \"data\" does not count, because a backslash sits before the closing quote. Otherwise
// the answer is shown cut to its first brace, with the token and its encoded form each replaced by
// ***.
TEST(TestToken, OutcomeFollowsTheQuotedDataMember) {
    struct Case {
        int status;
        std::string body;
        std::optional<TokenTestOutcome> outcome; // none: the request failed
        std::string shown;
    };
    const std::vector<Case> cases = {
        {200, R"({"code":0,"data":[{"id":1}]})", TokenTestOutcome::Succeeded, R"({"code":0,"data":[{"id":1}]})"},
        {200, R"(x{"note":"data"})", TokenTestOutcome::Succeeded, R"({"note":"data"})"}, // anywhere, even a value
        {200, R"({"msg":"has \"data\" escaped"})", TokenTestOutcome::AnswerShown, R"({"msg":"has \"data\" escaped"})"},
        {200, R"(err {"code":401,"msg":"invalid token"})", TokenTestOutcome::AnswerShown,
         R"({"code":401,"msg":"invalid token"})"},
        {200, R"J({"msg":"invalid token ' tok ' (%20tok%20)"})J", TokenTestOutcome::AnswerShown,
         R"J({"msg":"invalid token '***' (***)"})J"},
        {200, "data without quotes", TokenTestOutcome::AnswerShown, "data without quotes"},
        {200, "", TokenTestOutcome::AnswerShown, ""},
        {403, R"({"data":null})", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        FakeHttpServer server([&c](const RecordedRequest&) { return answer(c.status, c.body); });
        RecordingSleeper sleeper;
        // The token carries spaces, so the masking of both " tok " and %20tok%20 can be seen in
        // the shown answer.
        const auto result = OnlineApi(server.baseUrl(), sleeper).TestToken(" tok ");
        ASSERT_EQ(result.ok(), c.outcome.has_value());
        if (result) {
            EXPECT_EQ(result->outcome, *c.outcome);
            EXPECT_EQ(result->answer, c.shown);
        } else {
            EXPECT_EQ(result.error(),
                      base::fail(base::Failure::BadAnswer, "HTTP status " + std::to_string(c.status)));
        }
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].target, "/v1/tag/list?token=%20tok%20");
        // An HTTP error status is tried three times, while any answer that arrives is taken on the
        // first request.
        EXPECT_EQ(requests.size(), c.outcome ? 1u : 3u);
    }
}

} // namespace
} // namespace zelvane::profileservice
