/*
 * Checks what TWebDriver's browser commands send and how they read the answers. Each test drives a
 * driver `d` against the fake server `fake` and reads back the requests `fake` recorded. It covers
 * navigation, windows, frames, timeouts, scripts and cookies. One table-driven suite pins the
 * exact method, target and body of each command in each dialect. Other tests feed chosen answers
 * and check the returned text and the driver's error. The last group swaps in a recording sleeper,
 * so waiting for a loaded page takes no real time and its pauses can be counted.
 */
#include "platform/port_probe.h"
#include "support/plain_driver.h"
#include "support/recording_sleeper.h"
#include "webdriver/errors.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelvane;
using namespace zelvane::webdriver;
using zelvane::test::FakeWebDriver;
using zelvane::test::PlainDriver;

namespace {

// Fixture that gives each test a driver already attached to a fake, with session S1 in the paths
// below.
class BrowserCommands : public test::AttachedDriver<> {};

// One row of the wire table: the command to run, the dialect to set before running it, and the
// request it must produce, compared byte for byte.
struct WireCase {
    std::string name;
    bool w3c;
    std::function<void(TWebDriver&)> action;
    std::string method;
    std::string target;
    std::string body;
};

// The same attached fixture, taking one WireCase per test instance.
class BrowserCommandWire : public test::AttachedDriver<::testing::TestWithParam<WireCase>> {};

// The legacy PageLoadTimeout body must be this indented, multi-line text. The W3C form of the same
// command is compact.
const std::string kIndentedPageLoad = "{\n    \"name\": \"pageLoad\",\n    \"value\": 5000\n}";

// Points the table pins down: RefreshOther puts S2 in the path but keeps sessionid S1 in the body.
// The legacy window size percent-encodes the handle ("CD win" becomes "CD%20win"). DeleteCookie
// encodes both blank and slash ("a b/c" becomes "a%20b%2Fc"). The UTF-8 bytes of GetURL pass
// through unescaped. Script args given as "[1, \"x\"]" go out compacted as [1,"x"]. A fractional
// implicit wait stays 2.5. GetCookieByName fetches the whole cookie list.
std::vector<WireCase> wireCases() {
    return {
        {"GetURL", true, [](TWebDriver& d) { d.GetURL("http://a.test/b?c=1&d=\xE4\xB8\xAD", false); }, "POST",
         "/session/S1/url", "{\"url\":\"http://a.test/b?c=1&d=\xE4\xB8\xAD\",\"sessionid\":\"S1\"}"},
        {"GetCurUrl", true, [](TWebDriver& d) { d.GetCurUrl(); }, "GET", "/session/S1/url", ""},
        {"Refresh", false, [](TWebDriver& d) { d.Refresh(); }, "POST", "/session/S1/refresh", R"({"sessionid":"S1"})"},
        {"RefreshOther", false, [](TWebDriver& d) { d.Refresh("S2"); }, "POST", "/session/S2/refresh",
         R"({"sessionid":"S1"})"},
        {"GetDocument", true, [](TWebDriver& d) { d.GetDocument(); }, "GET", "/session/S1/source", ""},
        {"WindowHandleW3C", true, [](TWebDriver& d) { d.GetCurrentWindowHandle(); }, "GET", "/session/S1/window", ""},
        {"WindowHandleLegacy", false, [](TWebDriver& d) { d.GetCurrentWindowHandle(); }, "GET",
         "/session/S1/window_handle", ""},
        {"WindowSizeW3C", true, [](TWebDriver& d) { d.Set_Window_Size(800, 600, "CDwindow-1"); }, "POST",
         "/session/S1/window/rect", R"({"width":800,"height":600,"windowHandle":"CDwindow-1"})"},
        {"WindowSizeLegacy", false, [](TWebDriver& d) { d.Set_Window_Size(800, 600, "CD win"); }, "POST",
         "/session/S1/window/CD%20win/size", R"({"width":800,"height":600})"},
        {"ParentFrame", true, [](TWebDriver& d) { d.SwitchToParentFrame(); }, "POST", "/session/S1/frame/parent",
         R"({"sessionId":"S1"})"},
        {"ActiveElement", true, [](TWebDriver& d) { d.SwitchToActive_element(); }, "GET", "/session/S1/element/active",
         ""},
        {"SetTimeOutEx", false, [](TWebDriver& d) { d.SetTimeOutEx(3000); }, "POST", "/session/S1/timeouts",
         R"({"pageLoad":3000})"},
        {"ImplicitW3C", true, [](TWebDriver& d) { d.Implicitly_Wait(4000); }, "POST", "/session/S1/timeouts",
         R"({"implicit":4000})"},
        {"ImplicitW3CFraction", true, [](TWebDriver& d) { d.Implicitly_Wait(2.5); }, "POST", "/session/S1/timeouts",
         R"({"implicit":2.5})"},
        {"ImplicitLegacy", false, [](TWebDriver& d) { d.Implicitly_Wait(4000); }, "POST",
         "/session/S1/timeouts/implicit_wait", R"({"ms":4000,"session":"S1"})"},
        {"PageLoadW3C", true, [](TWebDriver& d) { d.PageLoadTimeout(5000); }, "POST", "/session/S1/timeouts",
         R"({"pageLoad":5000})"},
        {"PageLoadLegacy", false, [](TWebDriver& d) { d.PageLoadTimeout(5000); }, "POST", "/session/S1/timeouts",
         kIndentedPageLoad},
        {"ExecuteScript", true, [](TWebDriver& d) { d.ExecuteScript("return \"a\\b\";", "[]"); }, "POST",
         "/session/S1/execute/sync", R"({"script":"return \"a\\b\";","args":[]})"},
        {"ExecuteScriptArgs", false, [](TWebDriver& d) { d.ExecuteScript("return arguments[0]", "[1, \"x\"]"); },
         "POST", "/session/S1/execute/sync", R"({"script":"return arguments[0]","args":[1,"x"]})"},
        {"ExecuteAsync", true, [](TWebDriver& d) { d.ExecuteScriptByASync("arguments[0]()", "[]"); }, "POST",
         "/session/S1/execute/async", R"x({"script":"arguments[0]()","args":[],"sessionId":"S1"})x"},
        {"AddCookie", true, [](TWebDriver& d) { d.AddCookie("n\"1", "v;2"); }, "POST", "/session/S1/cookie",
         R"({"cookie":{"name":"n\"1","value":"v;2"}})"},
        {"DeleteAllCookie", true, [](TWebDriver& d) { d.DeleteAllCookie(); }, "DELETE", "/session/S1/cookie", ""},
        {"DeleteCookie", true, [](TWebDriver& d) { d.DeleteCookie("a b/c"); }, "DELETE", "/session/S1/cookie/a%20b%2Fc",
         ""},
        {"GetAllCookieJsonArray", true, [](TWebDriver& d) { d.GetAllCookieJsonArray(); }, "GET", "/session/S1/cookie",
         ""},
        {"GetCookieByName", true, [](TWebDriver& d) { d.GetCookieByName("n"); }, "GET", "/session/S1/cookie", ""},
    };
}

} // namespace

// setW3C must come before the action, since the dialect decides the target and the body. Exactly
// one request proves no command makes a hidden extra call.
TEST_P(BrowserCommandWire, SendsExactlyThisRequest) {
    const WireCase& c = GetParam();
    d.setW3C(c.w3c);
    c.action(d);
    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, c.method);
    EXPECT_EQ(reqs[0].target, c.target);
    EXPECT_EQ(reqs[0].body, c.body);
}

// The name generator uses each row's name, so the names must stay unique and valid as test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Commands, BrowserCommandWire, ::testing::ValuesIn(wireCases()),
                         [](const auto& info) { return info.param.name; });

// A string comes back without its quotes. Numbers, booleans, arrays and objects come back as their
// JSON text, and null becomes an empty result. An object value carrying a message is read as a
// script error: the result is empty and ErrorMessage holds that message.
TEST_F(BrowserCommands, ScriptResultsComeBackAsText) {
    struct {
        const char* answer;
        const char* result;
        const char* error;
    } cases[] = {
        {R"({"value":"complete"})", "complete", ""},
        {R"({"value":3})", "3", ""},
        {R"({"value":1.25})", "1.25", ""},
        {R"({"value":false})", "false", ""},
        {R"({"value":null})", "", ""},
        {R"({"value":[1,{"a":"b"}]})", R"([1,{"a":"b"}])", ""},
        {R"({"value":{"message":"thrown by the page"}})", "", "thrown by the page"},
        {R"({"value":{"error":"javascript error","message":"x is not defined"}})", "", "x is not defined"},
    };
    // Every case runs on the same driver, with `fake.on` setting the answer for that case before
    // the call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fake.on("POST", "/session/S1/execute/sync", c.answer);
        EXPECT_EQ(d.ExecuteScript("return x", "[]"), c.result);
        EXPECT_EQ(d.ErrorMessage(), c.error);
    }
}

// Args must be a JSON array. An object or empty text throws AnswerFormatError, and nothing reaches
// the wire.
TEST_F(BrowserCommands, ScriptArgsThatAreNotAnArrayThrowBeforeSending) {
    EXPECT_THROW(d.ExecuteScript("return 1", "{}"), AnswerFormatError);
    EXPECT_THROW(d.ExecuteScript("return 1", ""), AnswerFormatError);
    EXPECT_TRUE(fake.requests().empty());
}

// With an empty session id, GetDocument returns empty text and sends no request.
TEST_F(BrowserCommands, GetDocumentWithoutSessionSendsNothing) {
    d.SetSessionID("");
    EXPECT_EQ(d.GetDocument(), "");
    EXPECT_TRUE(fake.requests().empty());
}

// The fallback answer is a 400 error. SetTimeOutEx and both cookie deletions still leave HasError
// false, so these commands do not read the answer. PageLoadTimeout does read it and takes its
// message.
TEST_F(BrowserCommands, UnreadCommandsLeaveNoError) {
    fake.otherwise(R"({"value":{"error":"invalid argument","message":"bad timeout"}})", 400);
    d.SetTimeOutEx(-1);
    EXPECT_FALSE(d.HasError());
    d.DeleteAllCookie();
    d.DeleteCookie("x");
    EXPECT_FALSE(d.HasError());
    d.PageLoadTimeout(-1);
    EXPECT_EQ(d.ErrorMessage(), "bad timeout");
}

// The element keeps the whole value object as its ElementData, takes its W3C flag from the driver
// and points back at `d`. Its locator fields stay empty because no search made it.
TEST_F(BrowserCommands, ActiveElementCarriesTheDriverAndTheReference) {
    d.setW3C(true);
    fake.on("GET", "/session/S1/element/active", R"({"value":{"element-6066-11e4-a52e-4f735466cecf":"E7"}})");
    TWebElement e = d.SwitchToActive_element();
    EXPECT_EQ(e.ElementData, R"({"element-6066-11e4-a52e-4f735466cecf":"E7"})");
    EXPECT_TRUE(e.W3C);
    EXPECT_EQ(e.WebDriver(), &d);
    EXPECT_EQ(e.UsingName(), "");
    EXPECT_EQ(e.KeyName(), "");
}

// An error answer, a legacy status-only answer and text that is not JSON each give an empty
// element, still tied to `d`, with no exception.
TEST_F(BrowserCommands, ActiveElementNeverThrows) {
    for (const char* answer :
         {R"({"value":{"error":"no such element","message":"none"}})", R"({"status":1})", "<html></html>"}) {
        SCOPED_TRACE(answer);
        fake.on("GET", "/session/S1/element/active", answer);
        TWebElement e;
        EXPECT_NO_THROW(e = d.SwitchToActive_element());
        EXPECT_TRUE(e.IsEmpty());
        EXPECT_EQ(e.WebDriver(), &d);
    }
}

// Each case builds its own fake and driver, so the request count starts at zero. The first request
// is the element search for "main" and the second is the frame switch. The frame body names the
// element under the dialect's key. In the third case the quotes and braces of the id stay escaped,
// so the id stays one string.
TEST(BrowserCommandsOwnDriver, FrameSwitchNamesTheFrameElementByTheDialectsKey) {
    struct {
        bool w3c;
        const char* found;
        const char* body;
    } cases[] = {
        {true, R"({"value":{"element-6066-11e4-a52e-4f735466cecf":"f.1"}})",
         R"({"id": {"element-6066-11e4-a52e-4f735466cecf": "f.1"}})"},
        {false, R"({"sessionId":"S1","status":0,"value":{"ELEMENT":"0.3-1"}})", R"({"id": {"ELEMENT": "0.3-1"}})"},
        {false, R"({"value":{"ELEMENT":"a\"},\"x\":{\"b"}})", R"({"id": {"ELEMENT": "a\"},\"x\":{\"b"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        FakeWebDriver fake;
        fake.on("POST", "/session/S1/element", c.found);
        PlainDriver d;
        test::attach(d, fake);
        d.setW3C(c.w3c);
        d.SwitchToFrame("main");
        auto reqs = fake.requests();
        ASSERT_EQ(reqs.size(), 2u);
        EXPECT_EQ(reqs[1].method + " " + reqs[1].target, "POST /session/S1/frame");
        EXPECT_EQ(reqs[1].body, c.body);
        EXPECT_FALSE(d.HasError());
    }
}

// When the search answers 404, only that one request goes out, and the error comes from its
// message.
TEST_F(BrowserCommands, FrameSwitchToAMissingElementSendsNoFrameCommand) {
    fake.on("POST", "/session/S1/element", R"({"value":{"error":"no such element","message":"no frame"}})", 404);
    d.SwitchToFrame("nope");
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(d.ErrorMessage(), "no frame");
}

// Cookies join as name=value separated by "; ", and other fields such as path are dropped. A value
// that holds '=' is kept whole. An empty list and an error answer both give empty text. A value
// that is an object rather than an array throws.
TEST_F(BrowserCommands, CookiesAsOneLine) {
    struct {
        const char* answer;
        const char* line;
    } cases[] = {
        {R"({"value":[]})", ""},
        {R"({"value":[{"name":"a","value":"1","path":"/"}]})", "a=1"},
        {R"({"value":[{"name":"a","value":"1"},{"name":"b","value":"2"},{"name":"c","value":"x=y"}]})",
         "a=1; b=2; c=x=y"},
        {R"({"value":{"error":"invalid session id","message":"gone"}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fake.on("GET", "/session/S1/cookie", c.answer);
        EXPECT_EQ(d.GetAllCookie(), c.line);
    }
    fake.on("GET", "/session/S1/cookie", R"({"value":{"name":"a"}})");
    EXPECT_THROW(d.GetAllCookie(), AnswerFormatError);
}

// The match is exact and case-sensitive, and the first of two same-named cookies wins.
// GetAllCookieJsonArray returns the value array as text, unchanged.
TEST_F(BrowserCommands, CookieByNameTakesTheFirstExactMatch) {
    fake.on(
        "GET", "/session/S1/cookie",
        R"({"value":[{"name":"sid","value":"first"},{"name":"SID","value":"upper"},{"name":"sid","value":"second"}]})");
    EXPECT_EQ(d.GetCookieByName("sid"), "first");
    EXPECT_EQ(d.GetCookieByName("SID"), "upper");
    EXPECT_EQ(d.GetCookieByName("Sid"), "");
    EXPECT_EQ(d.GetAllCookieJsonArray(),
              R"([{"name":"sid","value":"first"},{"name":"SID","value":"upper"},{"name":"sid","value":"second"}])");
}

// Nothing listens on the picked port. The cookie calls then give "[]" or empty text and leave no
// error.
TEST(BrowserCommandsOwnDriver, CookiesOfAnUnreachableDriver) {
    PlainDriver d;
    d.SetPort(platform::pickFreeLoopbackPort());
    d.SetSessionID("S1");
    EXPECT_EQ(d.GetAllCookieJsonArray(), "[]");
    EXPECT_FALSE(d.HasError());
    EXPECT_EQ(d.GetAllCookie(), "");
    EXPECT_EQ(d.GetCookieByName("a"), "");
}

// ---- waiting for a loaded page

class WaitForLoaded : public test::AttachedDriver<> {
protected:
    // The recording sleeper replaces real sleeping, so pauses are logged rather than waited out.
    WaitForLoaded() { d.SetSleeper(sleeper); }
    // Counts only the readiness scripts: execute/sync requests whose body mentions
    // document.readyState. Each match adds the bool as 1.
    int readyChecks() const {
        int n = 0;
        for (const auto& r : fake.requests())
            n += r.path == "/session/S1/execute/sync" && r.body.find("document.readyState") != std::string::npos;
        return n;
    }
    test::RecordingSleeper sleeper;
};

// Three answers, ending with complete, give three checks and three 1000 ms pauses, and no check
// after complete.
TEST_F(WaitForLoaded, StopsAtTheFirstCheckThatSeesComplete) {
    fake.sequence("POST", "/session/S1/execute/sync",
                  {R"({"value":"loading"})", R"({"value":"interactive"})", R"({"value":"complete"})"});
    d.GetURL("http://a.test/", true);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{1000, 1000, 1000}));
    EXPECT_EQ(readyChecks(), 3);
}

// A 5000 budget at one check per 1000 ms pause gives 5 checks. Giving up on a page still loading
// sets no error.
TEST_F(WaitForLoaded, GivesUpSilentlyWhenTheBudgetIsUsed) {
    fake.on("POST", "/session/S1/execute/sync", R"({"value":"loading"})");
    d.SetTimeout(5000);
    d.WaitForLoaded();
    EXPECT_EQ(sleeper.pauses().size(), 5u);
    EXPECT_EQ(readyChecks(), 5);
    EXPECT_FALSE(d.HasError());
}

// With no SetTimeout call, the default budget allows 60 checks.
TEST_F(WaitForLoaded, DefaultBudgetMakesSixtyChecks) {
    fake.on("POST", "/session/S1/execute/sync", R"({"value":"loading"})");
    d.WaitForLoaded();
    EXPECT_EQ(readyChecks(), 60);
}

// A zero budget neither pauses nor checks.
TEST_F(WaitForLoaded, NoBudgetNoCheck) {
    d.SetTimeout(0);
    d.WaitForLoaded();
    EXPECT_TRUE(sleeper.pauses().empty());
    EXPECT_EQ(readyChecks(), 0);
}

// The first GetURL asks for no wait. The second fails with a 500 answer, so the wait is skipped
// even though it was asked for, and the navigation's message becomes the error.
TEST_F(WaitForLoaded, NavigationWithoutWaitOrWithAnErrorDoesNotWait) {
    d.GetURL("http://a.test/", false);
    fake.on("POST", "/session/S1/url", R"({"value":{"error":"unknown error","message":"net::ERR_NAME_NOT_RESOLVED"}})",
            500);
    d.GetURL("http://b.test/", true);
    EXPECT_EQ(d.ErrorMessage(), "net::ERR_NAME_NOT_RESOLVED");
    EXPECT_TRUE(sleeper.pauses().empty());
    EXPECT_EQ(readyChecks(), 0);
}

// An answer with no value member throws WebDriverError after the first pause, ending the wait.
TEST_F(WaitForLoaded, AnAnswerWithoutValuePassesThrough) {
    fake.on("POST", "/session/S1/execute/sync", R"({"oops":1})");
    EXPECT_THROW(d.WaitForLoaded(), WebDriverError);
    EXPECT_EQ(sleeper.pauses().size(), 1u);
}
