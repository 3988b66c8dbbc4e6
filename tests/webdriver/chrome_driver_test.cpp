/*
 * Tests TChromeDriver: its defaults, the text of the session request, and how a session answer
 * sets the session id, the dialect and the error. New sessions go to a fake server whose port the
 * driver is given. On Linux a second group starts fake driver scripts from a fresh folder per
 * test. It checks the command line the script recorded, the process id, the error for a missing
 * file, and how waiting for readiness ends.
 */
#include "fake_driver_folder.h"
#include "platform/port_probe.h"
#include "support/fake_webdriver.h"
#include "webdriver/chrome_driver.h"
#include "webdriver/errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

using namespace zelvane;
using namespace zelvane::webdriver;
using zelvane::test::FakeWebDriver;

namespace {

// The capability fragment for a debugger address, with a trailing comma so it can sit directly
// before "extensions".
const std::string kFragment = R"("debuggerAddress":"127.0.0.1:9222",)";

// The exact expected session body. The fragment appears both in alwaysMatch and in
// desiredCapabilities. The desired copy has a blank before "extensions" and the alwaysMatch copy
// does not, which this byte-for-byte comparison keeps.
std::string sessionBody(const std::string& f) {
    return R"({"capabilities": {"firstMatch": [{}], "alwaysMatch": {"browserName": "chrome", "platformName": "any", "goog:chromeOptions": {)" +
           f +
           R"("extensions": [], "args": []}}}, "desiredCapabilities": {"browserName": "chrome", "version": "", "platform": "ANY", "goog:chromeOptions": {)" +
           f + R"( "extensions": [], "args": []}}})";
}

} // namespace

// Host is built from the address and port. The default args start with a blank and follow SetPort
// (9515 becomes 10500).
TEST(ChromeDriver, FreshDriverDefaults) {
    TChromeDriver d;
    EXPECT_EQ(d.Port(), 9515);
    EXPECT_EQ(d.Path(), "");
    EXPECT_EQ(d.Address(), "127.0.0.1");
    EXPECT_EQ(d.Host(), "http://127.0.0.1:9515");
    EXPECT_EQ(d.GetDriverPID(), 0u);
    EXPECT_EQ(d.GetDefaultArgs(), " --port=9515");
    EXPECT_FALSE(d.W3C());
    EXPECT_TRUE(d.Popup_Error());
    d.SetPort(10500);
    EXPECT_EQ(d.GetDefaultArgs(), " --port=10500");
}

// The address is written as an escaped JSON string, so embedded quotes cannot open new keys.
TEST(ChromeDriver, CapabilityFragmentKeepsTheAddressInsideItsString) {
    EXPECT_EQ(TChromeDriver::DebuggerAddressCapability("127.0.0.1:9222"), kFragment);
    EXPECT_EQ(TChromeDriver::DebuggerAddressCapability("a\",\"x\":\"b"), R"("debuggerAddress":"a\",\"x\":\"b",)");
}

// One driver runs twice, with the fragment and without it, and clearRequests runs between the
// runs. The body is checked as exact text and again as parsed JSON. With no fragment, no
// debuggerAddress is expected.
TEST(ChromeDriver, SessionRequestCarriesBothCapabilityForms) {
    FakeWebDriver fake;
    fake.on("POST", "/session", R"({"value":{"capabilities":{},"sessionId":"abc"}})");
    TChromeDriver d;
    d.SetPort(fake.port());
    for (const std::string& f : {kFragment, std::string()}) {
        SCOPED_TRACE(f);
        fake.clearRequests();
        d.NewSession(f);
        auto reqs = fake.requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].method + " " + reqs[0].target, "POST /session");
        EXPECT_EQ(reqs[0].body, sessionBody(f));
        auto body = nlohmann::json::parse(reqs[0].body);
        EXPECT_EQ(body["capabilities"]["alwaysMatch"]["goog:chromeOptions"]["args"], nlohmann::json::array());
        if (!f.empty()) {
            EXPECT_EQ(body["capabilities"]["alwaysMatch"]["goog:chromeOptions"]["debuggerAddress"], "127.0.0.1:9222");
            EXPECT_EQ(body["desiredCapabilities"]["goog:chromeOptions"]["debuggerAddress"], "127.0.0.1:9222");
        }
    }
}

// One session answer and its expected results. An empty result also makes the fake answer with
// status 500.
struct SessionCase {
    std::string name;
    std::string answer;
    std::string result;
    bool w3c;
    std::string error; // "*" stands for the whole answer
};

class SessionAnswers : public ::testing::TestWithParam<SessionCase> {};

// The session starts as "old". After the call it must equal the result, so a failed answer clears
// it. The dialect follows the shape of the answer.
TEST_P(SessionAnswers, SetSessionDialectAndError) {
    const SessionCase& c = GetParam();
    FakeWebDriver fake;
    fake.on("POST", "/session", c.answer, c.result.empty() ? 500 : 200);
    TChromeDriver d;
    d.SetPort(fake.port());
    d.SetSessionID("old");
    EXPECT_EQ(d.NewSession(kFragment), c.result);
    EXPECT_EQ(d.SessionID(), c.result);
    EXPECT_EQ(d.W3C(), c.w3c);
    EXPECT_EQ(d.ErrorMessage(), c.error == "*" ? c.answer : c.error);
}

// A sessionId inside value means W3C, and one at top level means legacy. A W3C error gives its
// message. A legacy error with a status gives the whole answer, unless the message sits at the top
// level. A null value is read as W3C and a text value with status as legacy, and both report the
// whole answer.
INSTANTIATE_TEST_SUITE_P(
    Forms, SessionAnswers,
    ::testing::ValuesIn(std::vector<SessionCase>{
        {"w3c", R"({"value": {"capabilities": {}, "sessionId": "abc"}})", "abc", true, ""},
        {"legacy", R"({"sessionId": "abc", "status": 0, "value": {}})", "abc", false, ""},
        {"w3c_error",
         R"({"value":{"error":"session not created","message":"cannot connect to chrome at 127.0.0.1:9222","stacktrace":""}})",
         "", true, "cannot connect to chrome at 127.0.0.1:9222"},
        {"legacy_error", R"({"sessionId":"","status":13,"value":{"message":"unknown error"}})", "", false, "*"},
        {"legacy_error_top_message", R"({"sessionId":"","status":33,"message":"cannot start"})", "", false,
         "cannot start"},
        {"value_null", R"({"value":null})", "", true, "*"},
        {"value_text", R"({"value":"nope","status":1})", "", false, "*"},
    }),
    [](const auto& info) { return info.param.name; });

// When nothing listens, the error is "time out", and the first session and its W3C dialect are
// kept.
TEST(ChromeDriver, NoAnswerIsATimeOutAndKeepsTheSession) {
    FakeWebDriver fake;
    fake.on("POST", "/session", R"({"value":{"capabilities":{},"sessionId":"first"}})");
    TChromeDriver d;
    d.SetPort(fake.port());
    ASSERT_EQ(d.NewSession(kFragment), "first");
    ASSERT_TRUE(d.W3C());
    d.SetPort(platform::pickFreeLoopbackPort());
    EXPECT_EQ(d.NewSession(kFragment), "");
    EXPECT_EQ(d.ErrorMessage(), "time out");
    EXPECT_EQ(d.SessionID(), "first");
    EXPECT_TRUE(d.W3C());
}

// A 502 whose body is not JSON throws AnswerFormatError instead of setting an error.
TEST(ChromeDriver, SessionAnswerThatIsNotJsonThrows) {
    FakeWebDriver fake;
    fake.on("POST", "/session", "<html>Bad Gateway</html>", 502);
    TChromeDriver d;
    d.SetPort(fake.port());
    EXPECT_THROW(d.NewSession(kFragment), AnswerFormatError);
}

// The mobile session body goes out unchanged. The legacy answer gives m1 and sets the dialect to
// non-W3C.
TEST(ChromeDriver, MobileSessionSendsTheBodyAsGiven) {
    FakeWebDriver fake;
    fake.on("POST", "/session", R"({"sessionId":"m1","status":0,"value":{}})");
    TChromeDriver d;
    d.SetPort(fake.port());
    const std::string body = R"({"desiredCapabilities":{"chromeOptions":{"androidPackage":"com.android.chrome"}}})";
    EXPECT_EQ(d.NewMobileSession(body), "m1");
    EXPECT_FALSE(d.W3C());
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].body, body);
}

// ---- the driver process
// The fake drivers are shell scripts (fake_driver_folder.h), so these run on Linux only; the Windows
// process start itself is checked by the platform tests (process_test.cpp).
#ifndef _WIN32

class ChromeDriverProcess : public ::testing::Test {
protected:
    // The folder is named after the running test, so each test gets its own scripts and recorded
    // argv.
    test::FakeDriverFolder folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// The recorded argv is the path followed by the default "--port=10500". kill with signal 0 only
// checks that the process id exists.
TEST_F(ChromeDriverProcess, DefaultCommandLineIsThePathABlankAndThePort) {
    const std::string exe = folder.makeScript("chromedriver107");
    TChromeDriver d;
    d.SetPort(10500);
    d.StartDriver(exe, "");
    EXPECT_TRUE(d.DriverIsRunning());
    EXPECT_NE(d.GetDriverPID(), 0u);
    EXPECT_EQ(::kill(static_cast<pid_t>(d.GetDriverPID()), 0), 0);
    EXPECT_EQ(folder.recordedArgv(), (std::vector<std::string>{exe, "--port=10500"}));
}

// The argument text is appended directly after the path, so its leading blank is what separates
// them. Without the blank, exe plus "--port=2" names the glued script, which runs with "--x".
// DriverName still reports exe.
TEST_F(ChromeDriverProcess, ArgumentTextFollowsThePathDirectly) {
    const std::string exe = folder.makeScript("chromedriver");
    {
        TChromeDriver d;
        d.StartDriver(exe, " --port=1 --verbose");
        EXPECT_EQ(folder.recordedArgv(), (std::vector<std::string>{exe, "--port=1", "--verbose"}));
    }
    folder.forgetArgv();
    // Without a leading blank the first word joins the path: here that names another file.
    const std::string glued = folder.makeScript("chromedriver--port=2");
    TChromeDriver d;
    d.StartDriver(exe, "--port=2 --x");
    EXPECT_EQ(d.DriverName(), exe);
    EXPECT_EQ(folder.recordedArgv(), (std::vector<std::string>{glued, "--x"}));
}

// The message is "driver file not exists." with the path appended without a separator, and the PID
// stays 0.
TEST_F(ChromeDriverProcess, MissingFileThrowsWithThePath) {
    TChromeDriver d;
    const std::string missing = (folder.dir() / "chromedriver99").string();
    try {
        d.StartDriver(missing, "");
        ADD_FAILURE() << "no exception";
    } catch (const WebDriverError& e) {
        EXPECT_EQ(std::string(e.what()), "driver file not exists." + missing);
    }
    EXPECT_EQ(d.GetDriverPID(), 0u);
}

// A second start on a running driver changes DriverName but keeps the same PID.
TEST_F(ChromeDriverProcess, SecondStartChangesTheNameOnly) {
    const std::string exe = folder.makeScript("a");
    const std::string other = folder.makeScript("b");
    TChromeDriver d;
    d.StartDriver(exe, "");
    const auto pid = d.GetDriverPID();
    d.StartDriver(other, "");
    EXPECT_EQ(d.DriverName(), other);
    EXPECT_EQ(d.GetDriverPID(), pid);
}

// Readiness means the driver's port accepts connections. The fake listens on that port.
TEST_F(ChromeDriverProcess, ReadyWhenTheDriverAcceptsConnections) {
    FakeWebDriver fake; // stands for the driver's HTTP server
    TChromeDriver d;
    d.SetPort(fake.port());
    d.StartDriver(folder.makeScript("chromedriver"), "");
    EXPECT_TRUE(d.WaitUntilReady());
}

// With no driver and nothing listening, the wait fails. A script that exits at once must end a 10
// s wait in under 5 s.
TEST_F(ChromeDriverProcess, NotReadyWhenTheDriverExitsOrNoneRuns) {
    TChromeDriver idle;
    idle.SetPort(platform::pickFreeLoopbackPort());
    EXPECT_FALSE(idle.WaitUntilReady());

    TChromeDriver d;
    d.SetPort(platform::pickFreeLoopbackPort());
    d.StartDriver(folder.makeScript("chromedriver", "exit 1"), "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.WaitUntilReady(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "an exited driver ends the wait";
}

// The script keeps running and never listens, so the 30 ms limit passes and the driver is still
// running.
TEST_F(ChromeDriverProcess, NotReadyWithinTheLimit) {
    TChromeDriver d;
    d.SetPort(platform::pickFreeLoopbackPort());
    d.StartDriver(folder.makeScript("chromedriver"), "");
    EXPECT_FALSE(d.WaitUntilReady(std::chrono::milliseconds(30)));
    EXPECT_TRUE(d.DriverIsRunning());
}
#endif
