/*
 * Tests the core WebDriver client through PlainDriver and the AttachedDriver fixture, whose `d`
 * talks to the fake driver `fake` with session S1. They cover host building, how ProcResponse
 * reads each kind of answer, and ExecuteCommand's verbs and response callback. They also cover
 * session commands and the percent-encoding of ids, Clear walking the session list, Assign, and a
 * swapped-in TDriverCommand. Outside Windows, the FakeExecutable tests start shell scripts as
 * driver programs to check argument splitting, repeated starts, missing or non-executable files,
 * and ending the process by TerminateWebDriver or destruction.
 */
#include "fake_driver_folder.h"
#include "platform/port_probe.h"
#include "support/plain_driver.h"
#include "webdriver/errors.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

using namespace zelvane;
using namespace zelvane::webdriver;
using zelvane::test::FakeWebDriver;
using zelvane::test::PlainDriver;

namespace fs = std::filesystem;

// Tests built on this fixture find session S1 already set on `d`, as the request targets show.
class WebDriverCore : public test::AttachedDriver<> {};

TEST(WebDriverCoreOwnDriver, HostJoinsAddressPortAndPath) {
    PlainDriver d;
    EXPECT_EQ(d.Address(), "127.0.0.1");
    EXPECT_EQ(d.Port(), 0);
    EXPECT_TRUE(d.Popup_Error());
    EXPECT_FALSE(d.W3C());
    EXPECT_FALSE(d.DriverIsRunning());
    EXPECT_EQ(d.Timeout(), 60000);
    d.SetPort(9515);
    EXPECT_EQ(d.Host(), "http://127.0.0.1:9515");
    d.SetPath("/x");
    d.SetAddress("localhost");
    EXPECT_EQ(d.Host(), "http://localhost:9515/x");
}

// The path is put in front of the session route, giving /x/session/S1.
TEST_F(WebDriverCore, SessionCommandsUseThePathPrefix) {
    d.SetPath("/x");
    d.DeleteSession();
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].target, "/x/session/S1");
}

// popup is the SetPopup_Error setting, result the expected return, error the expected ErrorMessage
// afterwards, and throws whether ProcResponse must throw WebDriverError.
struct AnswerCase {
    std::string name;
    std::string answer;
    bool popup;
    std::string result;
    std::string error;
    bool throws;
};

class ProcResponseTable : public ::testing::TestWithParam<AnswerCase> {};

// A throwing case with an empty error checks only the exception type. ErrorMessage and HasError
// are checked on both branches, so the error is recorded even when ProcResponse throws.
TEST_P(ProcResponseTable, ReadsEveryAnswerForm) {
    const AnswerCase& c = GetParam();
    PlainDriver d;
    d.SetPopup_Error(c.popup);
    if (c.throws) {
        try {
            d.ProcResponse(c.answer);
            ADD_FAILURE() << "no exception";
        } catch (const WebDriverError& e) {
            if (!c.error.empty()) {
                EXPECT_EQ(e.what(), c.error);
            }
        }
    } else {
        EXPECT_EQ(d.ProcResponse(c.answer), c.result);
    }
    EXPECT_EQ(d.ErrorMessage(), c.error);
    EXPECT_EQ(d.HasError(), !c.error.empty());
}

// Valid JSON without a "value" member. For this case the whole answer text becomes the error
// message.
const std::string kNoValue = R"({"sessionId":"x","status":0})";

INSTANTIATE_TEST_SUITE_P(
    Answers, ProcResponseTable,
    ::testing::ValuesIn(std::vector<AnswerCase>{
        {"empty", "", true, "", "http request error", false},
        {"null", R"({"value":null})", true, "", "", false},
        {"string", R"({"value":"abc"})", true, "abc", "", false},
        {"utf8_string", R"({"value":"\u017eelva \u4e2d"})", true,
         "\xC5\xBE"
         "elva \xE4\xB8\xAD",
         "", false},
        {"integer", R"({"value":5})", true, "5", "", false},
        {"negative", R"({"value":-42})", true, "-42", "", false},
        {"big", R"({"value":18446744073709551615})", true, "18446744073709551615", "", false},
        {"whole_float", R"({"value":5.0})", true, "5", "", false},
        {"fraction", R"({"value":8.5})", true, "8.5", "", false},
        {"short_fraction", R"({"value":0.1})", true, "0.1", "", false},
        {"exponent", R"({"value":1e300})", true, "1e+300", "", false},
        {"true", R"({"value":true})", true, "true", "", false},
        {"false", R"({"value":false})", true, "false", "", false},
        {"array", R"({"value": [1, 2]})", true, "[1,2]", "", false},
        {"object", R"({"value": {"b": 1, "a": [true, null]}})", true, R"({"b":1,"a":[true,null]})", "", false},
        {"error_object", R"({"value":{"error":"no such element","message":"gone","stacktrace":""}})", true, "", "gone",
         false},
        {"legacy_error", R"({"sessionId":"s","status":7,"value":{"message":"no such element"}})", true, "",
         "no such element", false},
        {"no_value_message", R"({"message":"bad"})", true, "", "bad", true},
        {"no_value_message_quiet", R"({"message":"bad"})", false, "", "bad", false},
        {"no_value", kNoValue, true, "", kNoValue, true},
        {"no_value_quiet", kNoValue, false, "", kNoValue, false},
        {"html_page", "<html><body>502</body></html>", false, "", "", true},
        {"json_array", "[1,2]", false, "", "", true},
    }),
    [](const auto& info) { return info.param.name; });

// Plain text that is not JSON throws AnswerFormatError, the more specific type.
TEST(WebDriverCoreOwnDriver, NonJsonAnswerThrowsAnswerFormatError) {
    PlainDriver d;
    EXPECT_THROW(d.ProcResponse("Not Found"), AnswerFormatError);
}

// 511 brackets inside the answer object make 512 levels and are accepted. One more level is
// refused. So are a million levels and 2 MiB of unclosed brackets.
TEST(WebDriverCoreOwnDriver, AnswersNestedTooDeeplyAreAnswerFormatErrors) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    PlainDriver d;
    EXPECT_EQ(d.ProcResponse("{\"value\":" + nested(511) + "}"), nested(511)); // 512 levels with the answer
    EXPECT_THROW(d.ProcResponse("{\"value\":" + nested(512) + "}"), AnswerFormatError);
    EXPECT_THROW(d.ProcResponse("{\"value\":" + nested(1024 * 1024) + "}"), AnswerFormatError);
    EXPECT_THROW(d.ProcResponse(std::string(2 * 1024 * 1024, '[')), AnswerFormatError);
}

// ExecuteCommand returns the raw answer. GET and DELETE send no body even when one is passed, and
// DELETE returns empty text. The callback sees every answer, the empty one included.
TEST_F(WebDriverCore, ExecuteCommandSendsEachVerbAndShowsEveryAnswer) {
    fake.on("GET", "/g", R"({"value":"got"})");
    fake.on("POST", "/p", R"({"value":"posted"})");
    fake.on("PUT", "/u", R"({"value":"put"})");
    std::vector<std::string> seen;
    d.SetOnResponse([&](const std::string& response) { seen.push_back(response); });
    EXPECT_EQ(d.ExecuteCommand(cGet, fake.base() + "/g", "ignored"), R"({"value":"got"})");
    EXPECT_EQ(d.ExecuteCommand(cPost, fake.base() + "/p", "{\"k\":1}"), R"({"value":"posted"})");
    EXPECT_EQ(d.ExecuteCommand(cPut, fake.base() + "/u", "{}"), R"({"value":"put"})");
    EXPECT_EQ(d.ExecuteCommand(cDelete, fake.base() + "/d", "ignored"), "");
    EXPECT_EQ(seen,
              (std::vector<std::string>{R"({"value":"got"})", R"({"value":"posted"})", R"({"value":"put"})", ""}));
    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].method + reqs[0].body, "GET");
    EXPECT_EQ(reqs[1].method + reqs[1].body, "POST{\"k\":1}");
    EXPECT_EQ(reqs[2].method + reqs[2].body, "PUT{}");
    EXPECT_EQ(reqs[3].method + reqs[3].body, "DELETE");
}

// The error left by ProcResponse("") is cleared by the next ExecuteCommand.
TEST_F(WebDriverCore, ExecuteCommandEmptiesTheLastError) {
    d.ProcResponse("");
    ASSERT_TRUE(d.HasError());
    d.ExecuteCommand(cGet, fake.base() + "/status");
    EXPECT_FALSE(d.HasError());
}

// Steps: a 404 error object gives empty text and its message. A status-only answer throws with
// popup on, and with it off records the raw text. HTML throws AnswerFormatError even with popup
// off. An unused port records "http request error".
TEST_F(WebDriverCore, FailureTableOverTheWire) {
    // No answer, an error answer, an answer without "value", one that is not JSON: GetCurUrl reads each.
    fake.on("GET", "/session/S1/url", R"({"value":{"error":"invalid session id","message":"invalid session id"}})",
            404);
    EXPECT_EQ(d.GetCurUrl(), "");
    EXPECT_EQ(d.ErrorMessage(), "invalid session id");
    fake.on("GET", "/session/S1/url", R"({"status":13})", 500);
    EXPECT_THROW(d.GetCurUrl(), WebDriverError);
    d.SetPopup_Error(false);
    EXPECT_EQ(d.GetCurUrl(), "");
    EXPECT_EQ(d.ErrorMessage(), R"({"status":13})");
    fake.on("GET", "/session/S1/url", "<html>proxy error</html>", 502);
    EXPECT_THROW(d.GetCurUrl(), AnswerFormatError);
    d.SetPort(platform::pickFreeLoopbackPort());
    EXPECT_EQ(d.GetCurUrl(), "");
    EXPECT_EQ(d.ErrorMessage(), "http request error");
}

// Without an argument, DeleteSession and CloseWindow use the current id. With one, they leave it
// unchanged. Quit deletes the current session and clears the id, so the second Quit sends nothing,
// leaving five requests.
TEST_F(WebDriverCore, DeleteSessionCloseWindowAndQuit) {
    d.SetSessionID("cur");
    d.DeleteSession();
    d.DeleteSession("other");
    d.CloseWindow();
    d.CloseWindow("other");
    EXPECT_EQ(d.SessionID(), "cur");
    d.Quit();
    EXPECT_EQ(d.SessionID(), "");
    d.Quit(); // no session: nothing sent
    std::vector<std::string> sent;
    for (const auto& r : fake.requests())
        sent.push_back(r.method + " " + r.target);
    EXPECT_EQ(sent,
              (std::vector<std::string>{"DELETE /session/cur", "DELETE /session/other", "DELETE /session/cur/window",
                                        "DELETE /session/other/window", "DELETE /session/cur"}));
    EXPECT_FALSE(d.HasError());
}

// '/', ' ' and '?' become %2F, %20 and %3F while '.' stays, so the id stays a single path segment.
TEST_F(WebDriverCore, SessionIdsArePercentEncodedInAddresses) {
    d.SetSessionID("a/../b c?x");
    d.DeleteSession();
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].target, "/session/a%2F..%2Fb%20c%3Fx");
}

// Each listed session gets its window closed and is then deleted, in list order. The entry without
// an id falls back to the current id "cur", which is still set afterwards.
TEST_F(WebDriverCore, ClearClosesAndDeletesEverySessionTheDriverKnows) {
    fake.on("GET", "/sessions",
            R"({"sessionId":"","status":0,"value":[{"id":"a","capabilities":{}},{"capabilities":{}},{"id":"b"}]})");
    d.SetSessionID("cur");
    d.Clear();
    std::vector<std::string> sent;
    for (const auto& r : fake.requests())
        sent.push_back(r.method + " " + r.target);
    EXPECT_EQ(sent, (std::vector<std::string>{"GET /sessions", "DELETE /session/a/window", "DELETE /session/a",
                                              "DELETE /session/cur/window", "DELETE /session/cur",
                                              "DELETE /session/b/window", "DELETE /session/b"}));
    EXPECT_EQ(d.SessionID(), "cur");
}

// An empty list sends only the GET. A value that is an object, or an array of strings, throws
// before any DELETE, so three GETs in all. With nothing listening, GetAllSession returns empty
// text with no error, and Clear does not throw.
TEST_F(WebDriverCore, ClearOfAnEmptyOrUnreadableListSendsNothingMore) {
    fake.on("GET", "/sessions", R"({"value":[]})");
    d.Clear();
    EXPECT_EQ(fake.requests().size(), 1u);
    fake.on("GET", "/sessions", R"({"value":{"id":"a"}})");
    EXPECT_THROW(d.Clear(), AnswerFormatError);
    fake.on("GET", "/sessions", R"({"value":["a"]})");
    EXPECT_THROW(d.Clear(), AnswerFormatError);
    EXPECT_EQ(fake.requests().size(), 3u);
    d.SetPort(platform::pickFreeLoopbackPort());
    EXPECT_EQ(d.GetAllSession(), "");
    EXPECT_FALSE(d.HasError());
    EXPECT_NO_THROW(d.Clear());
}

// Address, port, path and timeout are copied. The session id is not.
TEST(WebDriverCoreOwnDriver, AssignCopiesTheEndpointOnly) {
    PlainDriver a, b;
    a.SetAddress("10.0.0.2");
    a.SetPort(4444);
    a.SetPath("/wd/hub");
    a.SetTimeout(1234);
    a.SetSessionID("s");
    b.Assign(a);
    EXPECT_EQ(b.Host(), "http://10.0.0.2:4444/wd/hub");
    EXPECT_EQ(b.Timeout(), 1234);
    EXPECT_EQ(b.SessionID(), "");
}

// The canned transport answers every read verb with "canned". Timeout reads its GetTimeout of 7,
// and GetCurUrl must pass through it with the URL built from port 1 and session s.
TEST(WebDriverCoreOwnDriver, AnotherTransportCanBeAssigned) {
    struct CannedCommand final : TDriverCommand {
        std::vector<std::string> seen;
        void SetRequestHeaders() override {}
        int GetTimeout() const override { return 7; }
        void SetTimeout(int) override {}
        void ExecuteDelete(const std::string& c) override { seen.push_back("DELETE " + c); }
        std::string ExecuteGet(const std::string& u) override {
            seen.push_back("GET " + u);
            return R"({"value":"canned"})";
        }
        std::string ExecutePost(const std::string& u, const std::string&) override { return ExecuteGet(u); }
        std::string ExecutePut(const std::string& u, const std::string&) override { return ExecuteGet(u); }
    } canned;
    PlainDriver d;
    d.SetPort(1);
    d.SetSessionID("s");
    d.SetCmd(canned);
    EXPECT_EQ(d.Timeout(), 7);
    EXPECT_EQ(d.GetCurUrl(), "canned");
    EXPECT_EQ(canned.seen, std::vector<std::string>{"GET http://127.0.0.1:1/session/s/url"});
}

// ---- driver process
// The fake drivers are shell scripts (fake_driver_folder.h), so these run on Linux only; the Windows
// process start itself is checked by the platform tests (process_test.cpp).
#ifndef _WIN32

class FakeExecutable : public ::testing::Test {
protected:
    std::string makeScript(const std::string& name) { return folder_.makeScript(name); }
    std::vector<std::string> recordedArgv() { return folder_.recordedArgv(); }

    // The folder is named after the running test, so each test gets its own scripts and argument
    // record.
    test::FakeDriverFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const fs::path& dir_ = folder_.dir();
};

// Signal 0 only probes whether the process exists. The pid > 0 guard matters because kill with 0
// or a negative pid addresses a process group.
bool processAlive(int pid) {
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Makes DriverPID, which PlainDriver does not expose, readable for the tests below.
class ExposedDriver : public PlainDriver {
public:
    int pid() const { return DriverPID(); }
};

// The two blanks between arguments must not produce an empty argument. argv[0] is the executable
// path.
TEST_F(FakeExecutable, StartDriverSplitsTheCommandLineAtBlanks) {
    const std::string exe = makeScript("driver");
    ExposedDriver d;
    d.StartDriver(exe, "--port=10500  --verbose");
    EXPECT_TRUE(d.DriverIsRunning());
    EXPECT_EQ(d.DriverName(), exe);
    EXPECT_EQ(recordedArgv(), (std::vector<std::string>{exe, "--port=10500", "--verbose"}));
}

// With empty arguments, the script is started with its path as the only argument.
TEST_F(FakeExecutable, StartDriverWithEmptyArgsRunsTheBarePathOnABaseDriver) {
    const std::string exe = makeScript("driver");
    ExposedDriver d;
    d.StartDriver(exe, "");
    EXPECT_EQ(recordedArgv(), std::vector<std::string>{exe});
}

// A start while a driver runs keeps the first process and its pid. Only DriverName changes.
TEST_F(FakeExecutable, SecondStartOnlyRecordsTheName) {
    const std::string exe = makeScript("driver");
    const std::string other = makeScript("other");
    ExposedDriver d;
    d.StartDriver(exe, "");
    const int pid = d.pid();
    d.StartDriver(other, "");
    EXPECT_EQ(d.DriverName(), other);
    EXPECT_EQ(d.pid(), pid);
}

// The message is "driver file not exists." followed directly by the path. Name and running state
// stay untouched.
TEST_F(FakeExecutable, MissingFileThrowsAndChangesNothing) {
    ExposedDriver d;
    const std::string missing = (dir_ / "nope").string();
    try {
        d.StartDriver(missing, "");
        ADD_FAILURE() << "no exception";
    } catch (const WebDriverError& e) {
        EXPECT_EQ(std::string(e.what()), "driver file not exists." + missing);
    }
    EXPECT_EQ(d.DriverName(), "");
    EXPECT_FALSE(d.DriverIsRunning());
}

// A file that cannot run throws nothing. Its name is recorded, but no process remains and the pid
// stays 0.
TEST_F(FakeExecutable, FileThatCannotRunLeavesNoProcess) {
    const fs::path notExecutable = dir_ / "plain.txt";
    std::ofstream(notExecutable) << "text";
    ExposedDriver d;
    d.StartDriver(notExecutable.string(), "");
    EXPECT_EQ(d.DriverName(), notExecutable.string());
    EXPECT_FALSE(d.DriverIsRunning());
    EXPECT_EQ(d.pid(), 0);
}

// Leaving the scope must end the first process through the destructor. forgetArgv clears the
// record, so the second check sees only the new start. TerminateWebDriver resets the pid to 0, and
// calling it again must not throw.
TEST_F(FakeExecutable, TerminateAndDestructionEndTheProcess) {
    const std::string exe = makeScript("driver");
    int pid = 0;
    {
        ExposedDriver d;
        d.StartDriver(exe, "");
        pid = d.pid();
        ASSERT_FALSE(recordedArgv().empty());
        EXPECT_TRUE(processAlive(pid));
    }
    EXPECT_FALSE(processAlive(pid));

    folder_.forgetArgv();
    ExposedDriver d;
    d.StartDriver(exe, "");
    pid = d.pid();
    ASSERT_FALSE(recordedArgv().empty());
    d.TerminateWebDriver();
    EXPECT_FALSE(d.DriverIsRunning());
    EXPECT_EQ(d.pid(), 0);
    EXPECT_FALSE(processAlive(pid));
    EXPECT_NO_THROW(d.TerminateWebDriver());
}
#endif
