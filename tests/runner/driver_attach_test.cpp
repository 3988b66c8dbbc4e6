#include "runner/driver_attach.h"
#include "runner/runner.h"

#include "runner/driver_table.h"
#include "script_harness.h"
#include "typed_list.h"
#include "support/environment.h"
#include "support/fake_driver_setup.h"
#include "support/fake_profile_service.h"
#include "support/process_probe.h"
#include "support/recording_proxy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

using namespace zelvane;
using namespace zelvane::runner;
using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using Lines = std::vector<std::string>;
using Pauses = std::vector<long long>;

namespace {

// One profile "p1" whose start answer the test writes; the browser's endpoint answers /json/version with
// `version` and has no page targets; the driver executable passes requests on to a fake WebDriver.
struct AttachRun : test::FakeDriverSetup {
    explicit AttachRun(std::string versionAnswer = test::kChrome104Version)
        : FakeDriverSetup(ZELVANE_FAKE_CHROMEDRIVER, std::string(kExecutableSuffix), "zelvane-attach",
                          std::move(versionAnswer)) {
        settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
        test::useTypedList(settings, "p1");
        settings.FactionList = R"([{"content":"kw","type":4}])";
        settings.paths.programDir = programDir;
    }

    std::string fragment() const { return "\"debuggerAddress\":\"" + debuggerAddress() + "\","; }

    void run(const std::string& startAnswer) {
        localApi.onStart(FakeResponse{200, startAnswer});
        TBxZelrunThread runner(settings, observer, strings, sleeper);
        // The pauses' random parts are fixed; the driver port's start is not, so test processes that
        // run side by side do not race for the same port.
        runner.setRandom([](int bound) {
            static std::mt19937 engine{std::random_device{}()};
            return bound == 9515 ? static_cast<int>(engine() % 9515) : 0;
        });
        runner.Execute();
    }

    // The lines of the profile after its start answer, up to the end line.
    Lines profileLines() const { return Lines(observer.lines.begin() + 5, observer.lines.end() - 1); }
    std::string portLine() const { return observer.lines.size() > 5 ? observer.lines[5] : ""; }

    test::FakeProfileService localApi;
    RunSettings settings;
    test::RecordingObserver observer;
    test::RecordingSleeper sleeper;
    StringTable strings{Language::English};
};

// The driver path goes through a JSON string: a Windows path's backslashes are escaped.
std::string okAnswer(const std::string& debuggerUrl, const std::string& driver = {}) {
    std::string answer = R"({"status":"OK","value":")" + debuggerUrl + "\"";
    if (!driver.empty())
        answer += R"(,"chromedriver":)" + nlohmann::json(driver).dump();
    return answer + "}";
}

} // namespace

TEST(DriverAttach, DriverNamedByTheStartAnswerAttachesToTheBrowser) {
    AttachRun run;
    auto driver = run.installDriver("my driver");
    run.run(okAnswer(run.debuggerUrl(), driver));

    auto port = run.portLine();
    ASSERT_EQ(port.rfind("port:", 0), 0u) << port;
    EXPECT_EQ(run.profileLines(), (Lines{port, driver, run.fragment(), "FindElementByID :kw"}));
    EXPECT_EQ(run.driverArgs(), (Lines{driver + " --port=" + port.substr(5)}));

    auto requests = run.webDriver.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/session");
    EXPECT_NE(requests[0].body.find("\"goog:chromeOptions\": {" + run.fragment() + "\"extensions\""),
              std::string::npos);
    EXPECT_EQ(requests[1].path, "/session/s1/element");
    // The version address is not asked when the answer names the driver.
    EXPECT_TRUE(run.browser.requests().empty());

    auto pauses = run.sleeper.pauses();
    ASSERT_FALSE(pauses.empty());
    EXPECT_EQ(pauses.front(), 2000);
    EXPECT_EQ(Pauses(pauses.end() - 3, pauses.end()), (Pauses{100, 500, 1000}));

    ASSERT_EQ(run.observer.profiles.size(), 1u);
    const auto& result = run.observer.profiles[0];
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.sessionOpened);
    EXPECT_EQ(result.driverPath, driver);
    EXPECT_EQ(result.error, "");
    // The driver process ended (and was reaped) with the profile.
    ASSERT_EQ(run.driverPids().size(), 1u);
    EXPECT_TRUE(test::processGone(run.driverPids()[0]));
}

TEST(DriverAttach, BrowserVersionChoosesTheDriverFromTheTable) {
    AttachRun run;
    auto driver = run.installDriver("chromedriver104");
    run.installDriver("chromedriver103");
    run.run(okAnswer(run.debuggerUrl()));

    EXPECT_EQ(run.profileLines(), (Lines{run.portLine(), driver, run.fragment(), "FindElementByID :kw"}));
    ASSERT_EQ(run.browser.requests().size(), 1u);
    EXPECT_EQ(run.browser.requests()[0].target, "/json/version");
    EXPECT_TRUE(run.observer.profiles.at(0).sessionOpened);
}

TEST(DriverAttach, TextAfterTheVersionAnswersJsonDoesNotDropTheProfile) {
    AttachRun run(R"({"Browser":"Chrome/104.0.5112.81"}<!-- served by x -->)");
    auto driver = run.installDriver("chromedriver104");
    run.run(okAnswer(run.debuggerUrl()));
    EXPECT_EQ(run.profileLines(), (Lines{run.portLine(), driver, run.fragment(), "FindElementByID :kw"}));
    EXPECT_TRUE(run.observer.profiles.at(0).sessionOpened);
    EXPECT_EQ(run.observer.profiles.at(0).error, "");
}

TEST(DriverAttach, EveryLocalRequestGoesDirectWhateverProxyTheEnvironmentNames) {
    test::RecordingProxy proxy;
    AttachRun run;
    auto driver = run.installDriver("chromedriver104");
    {
        test::ProxyEnvironment environment(proxy.url());
        run.run(okAnswer(run.debuggerUrl()));
    }
    EXPECT_EQ(run.profileLines(), (Lines{run.portLine(), driver, run.fragment(), "FindElementByID :kw"}));
    EXPECT_EQ(run.localApi.requests().size(), 1u);
    EXPECT_EQ(run.browser.requests().size(), 1u);
    EXPECT_EQ(run.webDriver.requests().size(), 2u);
    EXPECT_TRUE(proxy.requestLines().empty());
}

TEST(DriverAttach, UnknownVersionStartsNoDriverAndTheScriptRunsWithoutASession) {
    for (const char* version : {R"({"Browser":"Chrome/99.0.1"})", R"({"Browser":"Chrome/108.0.1"})",
                                R"({"Browser":"HeadlessChrome"})", R"({"Browser":""})", R"({"Other":1})"}) {
        SCOPED_TRACE(version);
        AttachRun run(version);
        run.installDriver("chromedriver104");
        run.installDriver("chromedriver99");
        run.run(okAnswer(run.debuggerUrl()));
        EXPECT_EQ(run.profileLines(), (Lines{run.portLine(), run.fragment(), "FindElementByID :kw", "Can't find :kw"}));
        EXPECT_TRUE(run.driverArgs().empty());
        EXPECT_TRUE(run.webDriver.requests().empty());
        const auto& result = run.observer.profiles.at(0);
        EXPECT_FALSE(result.sessionOpened);
        EXPECT_EQ(result.driverPath, "");
    }
}

TEST(DriverAttach, FailedVersionFetchTriesAHundredTimes) {
    AttachRun run;
    run.browser.setHandler([](const RecordedRequest&) { return FakeResponse{500, "no"}; });
    run.run(okAnswer(run.debuggerUrl()));
    EXPECT_EQ(run.browser.requests().size(), 100u);
    EXPECT_EQ(run.profileLines(), (Lines{run.portLine(), run.fragment(), "FindElementByID :kw", "Can't find :kw"}));
    auto pauses = run.sleeper.pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 50), 100);
}

TEST(DriverAttach, FailuresDropTheProfileWithoutALine) {
    struct Case {
        const char* name;
        std::string version;
        bool namedMissingDriver;
        const char* debuggerPortText; // replaces the real port in the debugger URL when set
        std::size_t linesAfterPort;   // driver path line
    } cases[] = {
        {"version answer not JSON", "<html>", false, nullptr, 0},
        {"named driver missing", "{}", true, nullptr, 0},
        {"debugger port not a number", R"({"Browser":"Chrome/104.1"})", false, "92a2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttachRun run(c.version);
        auto driver = run.installDriver("chromedriver104");
        std::string url = run.debuggerUrl();
        if (c.debuggerPortText)
            url = "http://127.0.0.1:" + std::string(c.debuggerPortText);
        // The version is still read from the real endpoint: give it the fake's address for that case.
        if (c.debuggerPortText)
            run.browser.setHandler([](const RecordedRequest&) { return FakeResponse{200, "{}"}; });
        run.run(okAnswer(url, c.namedMissingDriver ? (run.programDir / "gone").string()
                                                   : (c.debuggerPortText ? driver : std::string())));
        auto lines = run.profileLines();
        ASSERT_EQ(lines.size(), 1 + c.linesAfterPort);
        EXPECT_EQ(lines[0].rfind("port:", 0), 0u);
        const auto& result = run.observer.profiles.at(0);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.error.empty());
        // Nothing of the script ran, and the script's pauses are absent.
        EXPECT_EQ(run.sleeper.pauses().back(), 1000);
        EXPECT_TRUE(run.observer.steps.empty());
    }
}

// A browser that never answers the session request holds its profile for our own bound, not for the
// driver's 60 s: the request gives up, the profile's reason says so, and the driver's usual response
// timeout is back for the script's commands.
TEST(DriverAttach, AnUnansweredSessionRequestEndsAtOurBound) {
    // The wait includes the driver's start, which under Wine on a loaded machine takes seconds of its
    // own: there the browser stays silent longer, so the bound still ends the wait well before it answers.
#ifdef _WIN32
    constexpr auto silence = std::chrono::seconds(7);
    constexpr auto waitLimit = std::chrono::milliseconds(5900);
#else
    constexpr auto silence = std::chrono::seconds(3);
    constexpr auto waitLimit = std::chrono::milliseconds(2900);
#endif
    AttachRun run;
    FakeHttpServer silent([silence](const RecordedRequest&) {
        std::this_thread::sleep_for(silence);
        return FakeResponse{500, "{}"};
    });
    test::setEnv("ZELVANE_FAKE_DRIVER_UPSTREAM", "127.0.0.1:" + std::to_string(silent.port()));
    const std::string driver = run.installDriver("chromedriver104");
    AttachRequest request{run.debuggerUrl(), driver, run.programDir.string() + "/", 1000};
    ProfileResult result;
    Lines logged;
    std::mt19937 engine{std::random_device{}()};
    const RandomSource random = [&engine](int bound) { return static_cast<int>(engine() % bound); };
    const auto asked = std::chrono::steady_clock::now();
    AttachedBrowser attached =
        AttachDriver(request, [&logged](const std::string& line) { logged.push_back(line); }, run.sleeper, random,
                     result);
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, waitLimit);
    EXPECT_FALSE(result.sessionOpened);
    EXPECT_EQ(result.error.english(), "the browser did not answer the session request within 1 s");
    EXPECT_EQ(result.error.id(), ReasonId::SessionNotAnswered);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[1], driver);
    EXPECT_EQ(logged[2], run.fragment());
    EXPECT_EQ(attached.driver->Timeout(), 60000);
}

TEST(DriverAttach, EachProfileGetsItsOwnDriverAndNoneOutlivesItsProfile) {
    AttachRun run;
    auto driver = run.installDriver("chromedriver104");
    test::useTypedList(run.settings, "p1;p2;p3");
    // The element found in one profile is not typed into in the next.
    run.settings.FactionList = R"([{"content":"abc","type":6},{"content":"kw","type":4}])";
    run.run(okAnswer(run.debuggerUrl()));
    for (const auto& r : run.webDriver.requests())
        EXPECT_FALSE(r.path.ends_with("/value")) << r.path;
    EXPECT_EQ(std::count(run.observer.lines.begin(), run.observer.lines.end(), "FindElementByID :kw"), 3);
    auto args = run.driverArgs();
    ASSERT_EQ(args.size(), 3u);
    for (const auto& profile : run.observer.profiles) {
        SCOPED_TRACE(profile.profileId);
        EXPECT_TRUE(profile.sessionOpened);
    }
    for (long pid : run.driverPids())
        EXPECT_TRUE(test::processGone(pid));
}
