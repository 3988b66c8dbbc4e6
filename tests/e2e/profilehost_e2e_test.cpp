// The local profile client stand-in as the runner and the demo meet it: its API answers, its demo pages,
// and the real Chromium it starts and ends per profile.
#include "profilehost_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace zelvane::test {
namespace {

TEST(ProfileHost, AnswersTheApiRequestsWithoutStartingABrowser) {
    // The profile list keeps its duplicate on purpose, and /bin/false as the browser ends at once,
    // so no start can succeed here.
    ProfileHost host({"--token", "t-1", "--profiles", "p1,p2,p1", "--browser", "/bin/false"});
    ASSERT_TRUE(host.ready()) << host.log();

    // Each request lacks a usable profileId (absent, empty, or a stop without one), so each must
    // be refused with a non-empty reason in "value".
    for (const char* request : {"/api/v1/profile/start", "/api/v1/profile/start?profileId=", "/api/v1/profile/stop"}) {
        SCOPED_TRACE(request);
        auto answer = host.getJson(request);
        ASSERT_TRUE(answer.is_object());
        EXPECT_NE(answer.value("status", ""), "OK");
        EXPECT_FALSE(answer.value("value", "").empty());
    }
    // A browser that ends at once is a refusal with a readable reason, not a hang.
    auto failed = host.getJson("/api/v1/profile/start?profileId=p1");
    EXPECT_NE(failed.value("status", ""), "OK");
    EXPECT_NE(failed.value("value", "").find("browser"), std::string::npos) << failed.dump();

    // The list answers p1, p2, p1 in the order given, with the duplicate kept, while the tag list
    // is empty.
    EXPECT_EQ(host.getJson("/v1/profile/list?token=t-1")["data"],
              nlohmann::json::parse(R"([{"sid":"p1"},{"sid":"p2"},{"sid":"p1"}])"));
    EXPECT_EQ(host.getJson("/v1/tag/list?token=t-1")["data"], nlohmann::json::array());
    // A wrong token, a missing token and a token differing only in case are all refused alike:
    // code 401 and no "data".
    for (const char* request : {"/v1/profile/list?token=t-2", "/v1/profile/list", "/v1/tag/list?token=T-1"}) {
        SCOPED_TRACE(request);
        auto answer = host.getJson(request);
        ASSERT_TRUE(answer.is_object());
        EXPECT_FALSE(answer.contains("data"));
        EXPECT_EQ(answer.value("code", 0), 401);
    }
}

TEST(ProfileHost, ServesTheDemoPages) {
    ProfileHost host({"--browser", "/bin/false"});
    ASSERT_TRUE(host.ready()) << host.log();
    // The links page writes absolute addresses carrying the host's own port, so the expected text
    // is built from it.
    const std::string origin = "http://127.0.0.1:" + std::to_string(host.port());
    struct Page {
        const char* path;
        std::vector<std::string> holds;
    };
    // Every fragment must appear in its page; the query pages show input coming back escaped, e.g.
    // %3Cb%3E+x decodes to "<b> x" and returns as "&lt;b&gt; x", and a%26b returns as "a&amp;b".
    for (const Page& page : std::vector<Page>{
             {"/demo/search", {"id=\"sb_form_q\"", "id=\"sb_form_go\"", "action=\"/demo/search\""}},
             {"/demo/search?q=%3Cb%3E+x", {"<p id=\"result\">You searched for: &lt;b&gt; x</p>"}},
             {"/demo/frame", {"<iframe id=\"demo_frame\"", "src=\"/demo/inner\""}},
             {"/demo/inner", {"id=\"inner_text\""}},
             {"/demo/long", {"id=\"line200\"", "id=\"bottom\""}},
             {"/demo/links", {"href=\"" + origin + "/demo/search?q=from+a+link\"", ">Long page</a>"}},
             {"/demo/", {"href=\"/demo/search\""}},
             {"/demo/record", {"<iframe id=\"record_frame\" src=\"/demo/record-inner\"", ">More</a></li>\n  <li>"}},
             {"/demo/record-inner?q=a%26b", {"<input name=\"q\"", "<p id=\"saved\">saved: a&amp;b</p>"}},
             {"/demo/record-other-site",
              {"<iframe id=\"other_frame\" src=\"http://localhost:" + std::to_string(host.port()) +
                   "/demo/record-inner\"",
               "<a id=\"new_tab\" href=\"/demo/links\" target=\"_blank\">"}},
         }) {
        SCOPED_TRACE(page.path);
        auto body = host.get(page.path);
        ASSERT_TRUE(body);
        for (const auto& text : page.holds)
            EXPECT_NE(body->find(text), std::string::npos) << text;
    }
    // An unknown demo path still gets a body, just not an HTML page.
    auto missing = host.get("/demo/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->find("<html"), std::string::npos);
}

TEST(ProfileHost, StartsOneChromiumPerProfileAndEndsThemAll) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();

    auto first = host.getJson("/api/v1/profile/start?profileId=p1&skiplock=true");
    ASSERT_EQ(first.value("status", ""), "OK") << first.dump();
    // The start answer's "value" is a debugger URL; debuggerPort gives 0 for anything else, which
    // the next assertion catches.
    const int port = debuggerPort(first.value("value", ""));
    ASSERT_GT(port, 0) << first.dump();
    EXPECT_TRUE(devToolsAnswers(port));
    // The chromedriver field must name an existing file by absolute path.
    const std::string driver = first.value("chromedriver", "");
    EXPECT_TRUE(std::filesystem::path(driver).is_absolute()) << driver;
    EXPECT_TRUE(std::filesystem::exists(driver)) << driver;

    // Asked again while it runs: the same browser.
    EXPECT_EQ(host.getJson("/api/v1/profile/start?profileId=p1&skiplock=true"), first);

    // An ID that reads like a path stays a folder name inside the data folder.
    auto escaping = host.getJson("/api/v1/profile/start?profileId=..%2F..%2Fescape");
    ASSERT_EQ(escaping.value("status", ""), "OK") << escaping.dump();
    const int escapingPort = debuggerPort(escaping.value("value", ""));
    // A second profile runs its own browser on its own port.
    EXPECT_NE(escapingPort, port);
    EXPECT_TRUE(std::filesystem::is_directory(host.dataDir() / "profile-..%2F..%2Fescape"));
    EXPECT_FALSE(std::filesystem::exists(host.dir() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(host.dir().parent_path() / "escape"));

    // After the stop answers, DevTools may linger briefly, hence the 10 s poll, while the other
    // profile's browser must keep answering.
    EXPECT_EQ(host.getJson("/api/v1/profile/stop?profileId=p1"), nlohmann::json::parse(R"({"status":"OK"})"));
    EXPECT_TRUE(becomesTrue([&] { return !devToolsAnswers(port); }, std::chrono::seconds(10)));
    EXPECT_TRUE(devToolsAnswers(escapingPort));

    // SIGTERM ends the host and the browser it still runs.
    ::kill(host.process().pid(), SIGTERM);
    // The host must exit with 0 within 15 s, and the browser it still ran must then stop answering
    // too.
    EXPECT_EQ(host.process().waitFor(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(becomesTrue([&] { return !devToolsAnswers(escapingPort); }, std::chrono::seconds(10)));
}

} // namespace
} // namespace zelvane::test
