// Locating elements: the requests in both dialects, the W3C rewriting into CSS selectors, and how the
// answers become element handles.

#include "element_answers.h"
#include "support/plain_driver.h"
#include "webdriver/errors.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelvane;
using namespace zelvane::webdriver;
using test::FakeWebDriver;
using test::foundAnswer;
using test::PlainDriver;

namespace {

// One parametrized search case: the dialect to set on the driver, the call to make, the strategy
// and value the handle must report afterwards, and the request body expected byte for byte.
struct LocateCase {
    const char* name;
    bool w3c;
    // Takes the driver by reference so each case can call a different find overload, or the
    // generic FindElement with its own spelling of the strategy.
    std::function<TWebElement(TWebDriver&)> find;
    std::string usingSent;
    std::string valueSent;
    std::string body; // exact request body
};

const LocateCase kLocateCases[] = {
    {"W3CId", true, [](TWebDriver& d) { return d.FindElementByID("kw"); }, "css selector", R"([id="kw" ])",
     R"({"using":"css selector","value":"[id=\"kw\" ]"})"},
    {"W3CIdCapitals", true, [](TWebDriver& d) { return d.FindElement("ID", "kw"); }, "css selector", R"([id="kw" ])",
     R"({"using":"css selector","value":"[id=\"kw\" ]"})"},
    {"W3CIdWithQuoteAndBackslash", true, [](TWebDriver& d) { return d.FindElementByID(R"(say"hi\)"); }, "css selector",
     R"([id="say\"hi\\" ])", R"({"using":"css selector","value":"[id=\"say\\\"hi\\\\\" ]"})"},
    {"W3CTag", true, [](TWebDriver& d) { return d.FindElementByTag("input"); }, "css selector", "input",
     R"({"using":"css selector","value":"input"})"},
    {"W3CClassName", true, [](TWebDriver& d) { return d.FindElementByClassName("btn"); }, "css selector", ".btn",
     R"({"using":"css selector","value":".btn"})"},
    {"W3CClassNameCapitals", true, [](TWebDriver& d) { return d.FindElement("Class Name", "btn"); }, "css selector",
     ".btn", R"({"using":"css selector","value":".btn"})"},
    {"W3CName", true, [](TWebDriver& d) { return d.FindElement("name", "q"); }, "css selector", R"([name="q"])",
     R"({"using":"css selector","value":"[name=\"q\"]"})"},
    {"W3CNameWithQuote", true, [](TWebDriver& d) { return d.FindElement("NAME", R"(a"b)"); }, "css selector",
     R"([name="a\"b"])", R"({"using":"css selector","value":"[name=\"a\\\"b\"]"})"},
    {"W3CXPath", true, [](TWebDriver& d) { return d.FindElementByXPath("//input[@id='kw']"); }, "xpath",
     "//input[@id='kw']", R"({"using":"xpath","value":"//input[@id='kw']"})"},
    {"W3CLinkText", true, [](TWebDriver& d) { return d.FindElementByLinkText("Next page"); }, "link text", "Next page",
     R"({"using":"link text","value":"Next page"})"},
    {"W3CCssUnchanged", true, [](TWebDriver& d) { return d.FindElement("css selector", "#kw"); }, "css selector", "#kw",
     R"({"using":"css selector","value":"#kw"})"},
    {"LegacyId", false, [](TWebDriver& d) { return d.FindElementByID("kw"); }, "id", "kw",
     R"({"using":"id","value":"kw"})"},
    {"LegacyIdWithQuote", false, [](TWebDriver& d) { return d.FindElementByID(R"(say"hi)"); }, "id", R"(say"hi)",
     R"({"using":"id","value":"say\"hi"})"},
    {"LegacyTag", false, [](TWebDriver& d) { return d.FindElementByTag("input"); }, "tag name", "input",
     R"({"using":"tag name","value":"input"})"},
    {"LegacyClassName", false, [](TWebDriver& d) { return d.FindElementByClassName("btn"); }, "class name", "btn",
     R"({"using":"class name","value":"btn"})"},
    {"LegacyName", false, [](TWebDriver& d) { return d.FindElement("name", "q"); }, "name", "q",
     R"({"using":"name","value":"q"})"},
    {"LegacyXPath", false, [](TWebDriver& d) { return d.FindElementByXPath("//a"); }, "xpath", "//a",
     R"({"using":"xpath","value":"//a"})"},
    {"LegacyLinkText", false, [](TWebDriver& d) { return d.FindElementByLinkText("Next"); }, "link text", "Next",
     R"({"using":"link text","value":"Next"})"},
};

class LocateOne : public test::AttachedDriver<::testing::TestWithParam<LocateCase>> {};

class ElementLocation : public test::AttachedDriver<> {};
class ElementLocationMany : public test::AttachedDriver<> {};

} // namespace

TEST_P(LocateOne, SendsTheStrategyAndValueOfItsDialect) {
    const LocateCase& c = GetParam();
    // The found answer is shaped for the case's dialect, so the answer form always matches the
    // dialect the driver is set to.
    fake.on("POST", "/session/S1/element", foundAnswer(c.w3c, "E1"));
    d.setW3C(c.w3c);

    const TWebElement e = c.find(d);

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/session/S1/element");
    EXPECT_EQ(requests[0].body, c.body);
    // The handle records the rewritten strategy and value that were sent, not the caller's
    // arguments, and points back at the driver that found it.
    EXPECT_EQ(e.UsingName(), c.usingSent);
    EXPECT_EQ(e.KeyName(), c.valueSent);
    EXPECT_EQ(e.WebDriver(), &d);
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_FALSE(d.HasError());
}

// The name lambda turns each case's name into its test name, so names must stay unique and usable
// as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Strategies, LocateOne, ::testing::ValuesIn(kLocateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ElementLocationOwnDriver, ReadsTheElementReferenceOfBothAnswerForms) {
    // Each round builds its own fake and driver, so neither the requests nor the dialect of one
    // round reach the other.
    for (bool w3c : {true, false}) {
        SCOPED_TRACE(w3c ? "W3C" : "legacy");
        FakeWebDriver fake;
        fake.on("POST", "/session/S1/element", foundAnswer(w3c, "0.51-2"));
        PlainDriver d;
        test::attach(d, fake);
        d.setW3C(w3c);

        const TWebElement e = d.FindElementByXPath("//input");
        EXPECT_EQ(e.W3C, w3c);
        // ElementData keeps the reference object in compact form: the W3C key with the id for W3C,
        // "ELEMENT" with the id for legacy.
        EXPECT_EQ(e.ElementData,
                  w3c ? R"({"element-6066-11e4-a52e-4f735466cecf":"0.51-2"})" : R"({"ELEMENT":"0.51-2"})");
        // The element's commands address the id read back out of the reference.
        fake.clearRequests();
        e.Click();
        ASSERT_EQ(fake.requests().size(), 1u);
        EXPECT_EQ(fake.requests()[0].target, "/session/S1/element/0.51-2/click");
    }
}

// A W3C error answer with status 404 is not thrown: the find returns an empty handle and the
// driver keeps the answer's message.
TEST_F(ElementLocation, NoMatchGivesAnEmptyHandleThatKnowsItsDriver) {
    fake.on(
        "POST", "/session/S1/element",
        R"({"value":{"error":"no such element","message":"no such element: Unable to locate element","stacktrace":""}})",
        404);
    d.setW3C(true);

    const TWebElement e = d.FindElementByID("missing");
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.ElementData.empty());
    EXPECT_EQ(d.ErrorMessage(), "no such element: Unable to locate element");
    EXPECT_EQ(e.WebDriver(), &d);
    // Even after a failed search the handle keeps the rewritten CSS value it looked for.
    EXPECT_EQ(e.KeyName(), R"([id="missing" ])");
    // A later successful search clears the error.
    fake.on("POST", "/session/S1/element", foundAnswer(true, "E2"));
    // The second on() for the same route serves the found answer to this search, and success
    // resets the driver's error state.
    EXPECT_FALSE(d.FindElementByID("kw").IsEmpty());
    EXPECT_FALSE(d.HasError());
}

TEST(ElementLocationOwnDriver, UnreachableDriverGivesAnEmptyHandleWithoutThrowing) {
    PlainDriver d;
    {
        FakeWebDriver gone; // its port is closed again when the test searches
        // The fake ends with the inner block, so by the time the driver searches nothing answers
        // at its address.
        test::attach(d, gone);
    }
    TWebElement e;
    // A transport failure is reported through the driver's error message, not through an
    // exception.
    EXPECT_NO_THROW(e = d.FindElementByLinkText("Next"));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(d.ErrorMessage(), "http request error");
    EXPECT_EQ(e.WebDriver(), &d);
}

TEST_F(ElementLocation, AnswersWithoutValueOrJsonThrowAndLeaveTheCallersHandle) {
    // A handle filled in beforehand, to show whether a failing search assigns anything to it.
    TWebElement kept(&d, "xpath", "//a", false, R"({"ELEMENT":"old"})");

    fake.on("POST", "/session/S1/element", R"({"sessionId":"S1","status":7})");
    // With Popup_Error at its initial setting an answer without "value" throws WebDriverError; the
    // call throws before the assignment, so kept is never overwritten.
    EXPECT_THROW(kept = d.FindElementByXPath("//b"), WebDriverError);
    fake.on("POST", "/session/S1/element", "<html>Bad Gateway</html>", 502);
    // A body that is not JSON throws AnswerFormatError, here sent with status 502.
    EXPECT_THROW(kept = d.FindElementByXPath("//b"), AnswerFormatError);
    EXPECT_EQ(kept.ElementData, R"({"ELEMENT":"old"})");

    // With Popup_Error off, an answer without "value" is only an error.
    fake.on("POST", "/session/S1/element", R"({"message":"gone"})");
    d.SetPopup_Error(false);
    // No exception now: the search returns an empty handle and the answer's "message" becomes the
    // driver's error.
    const TWebElement e = d.FindElementByXPath("//b");
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(d.ErrorMessage(), "gone");
}

// "a/b c" becomes a%2Fb%20c: slash and space are percent-encoded so the session id stays one path
// segment.
TEST_F(ElementLocation, SessionIdIsPercentEncodedInTheAddress) {
    d.SetSessionID("a/b c");
    d.FindElementByID("kw");
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].target, "/session/a%2Fb%20c/element");
}

// The many-elements request keeps the legacy form in both dialects. Strategy "id" is sent as is,
// never rewritten into CSS. The body is indented by four spaces with the keys value, sessionid and
// using in that order.
TEST(ElementLocationManyOwnDriver, SendsTheIndentedBodyUnrewrittenInBothDialects) {
    for (bool w3c : {true, false}) {
        SCOPED_TRACE(w3c ? "W3C" : "legacy");
        FakeWebDriver fake;
        fake.on("POST", "/session/S1/elements", R"({"value":[]})");
        PlainDriver d;
        test::attach(d, fake);
        d.setW3C(w3c);

        const TWebElements found = d.FindElementsByID("kw");
        const auto requests = fake.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "/session/S1/elements");
        EXPECT_EQ(requests[0].body, "{\n    \"value\": \"kw\",\n    \"sessionid\": \"S1\",\n    \"using\": \"id\"\n}");
        EXPECT_EQ(found.UsingName(), "id");
        EXPECT_EQ(found.KeyName(), "kw");
        // No match is an empty list, not an error.
        EXPECT_EQ(found.ElementsData, "[]");
        EXPECT_FALSE(d.HasError());
    }
}

// The thin FindElementsBy wrappers, checked in W3C mode, where any rewriting of the strategy would
// show.
TEST_F(ElementLocationMany, EachThinOperationNamesItsStrategy) {
    const struct {
        std::function<TWebElements(TWebDriver&)> find;
        const char* strategy;
    } cases[] = {
        {[](TWebDriver& d) { return d.FindElementsByTag("a"); }, "tag name"},
        {[](TWebDriver& d) { return d.FindElementsByClassName("a"); }, "class name"},
        {[](TWebDriver& d) { return d.FindElementsByLinkText("a"); }, "link text"},
        {[](TWebDriver& d) { return d.FindElementsByXPath("a"); }, "xpath"},
        {[](TWebDriver& d) { return d.FindElements("css selector", "a"); }, "css selector"},
    };
    d.setW3C(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy);
        fake.clearRequests();
        EXPECT_EQ(c.find(d).UsingName(), c.strategy);
        ASSERT_EQ(fake.requests().size(), 1u);
        // Searches the indented body for the "using": "..." pair, with its space after the colon,
        // instead of comparing the whole body.
        EXPECT_NE(fake.requests()[0].body.find(std::string("\"using\": \"") + c.strategy + "\""), std::string::npos);
    }
}

// A legacy-style answer with status 0 yields the matches serialised again in compact form, all
// spaces dropped.
TEST_F(ElementLocationMany, MatchesBecomeTheCompactArrayAndErrorsAnEmptyText) {
    fake.on("POST", "/session/S1/elements",
            R"({"value": [ {"ELEMENT": "1"}, {"ELEMENT": "2"}, {"ELEMENT": "3"} ], "status": 0})");

    const TWebElements found = d.FindElementsByXPath("//li");
    EXPECT_EQ(found.ElementsData, R"([{"ELEMENT":"1"},{"ELEMENT":"2"},{"ELEMENT":"3"}])");
    // The fixture driver is never set to W3C here, and the list of handles reports it as not W3C.
    EXPECT_FALSE(found.W3C);
    EXPECT_EQ(found.WebDriver(), &d);

    fake.on("POST", "/session/S1/elements",
            R"({"value":{"error":"invalid selector","message":"invalid selector: bad"}})", 400);
    // An invalid-selector answer (400) leaves ElementsData as empty text, unlike the "[]" of a
    // search that matched nothing.
    const TWebElements failed = d.FindElementsByXPath("//[");
    EXPECT_TRUE(failed.ElementsData.empty());
    EXPECT_EQ(d.ErrorMessage(), "invalid selector: bad");
    EXPECT_EQ(failed.KeyName(), "//[");
}
