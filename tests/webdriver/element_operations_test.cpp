// Element commands: their addresses in both dialects, the key bodies, and handles that hold no element.

#include "element_answers.h"
#include "support/plain_driver.h"
#include "webdriver/web_driver.h"
#include "webdriver/web_element.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelvane;
using namespace zelvane::webdriver;
using test::FakeWebDriver;
using test::PlainDriver;

namespace {

// W3C and legacy reference objects for the same element id E1.
const char* const kW3CData = R"({"element-6066-11e4-a52e-4f735466cecf":"E1"})";
const char* const kLegacyData = R"({"ELEMENT":"E1"})";

// Attaches a PlainDriver to its own FakeWebDriver. Handles are built directly, so no find request
// ever appears among the recorded ones.
struct Fixture {
    FakeWebDriver fake;
    PlainDriver driver;
    Fixture() { test::attach(driver, fake); }
    // Sets the driver's dialect to the handle's, so commands are formed for the same dialect the
    // reference is written in.
    TWebElement element(bool w3c, const std::string& data, const std::string& usingName = "css selector",
                        const std::string& keyName = "#kw") {
        driver.setW3C(w3c);
        return TWebElement(&driver, usingName, keyName, w3c, data);
    }
    // Recorded requests as "METHOD target" lines, bodies left out.
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        for (const auto& r : fake.requests())
            lines.push_back(r.method + " " + r.target);
        return lines;
    }
};

struct PathCase {
    const char* name;
    bool w3c;
    std::function<void(const TWebElement&)> call;
    std::string request;
};

// Attribute addresses are the same in both dialects, while Location asks rect for W3C and location
// for legacy. The attribute name is percent-encoded like any path segment: "/" becomes %2F and a
// space %20. Every key-sending call posts to value.
const PathCase kPathCases[] = {
    {"W3CAttribute", true, [](const TWebElement& e) { e.AttributeValue("href"); },
     "GET /session/S1/element/E1/attribute/href"},
    {"LegacyAttribute", false, [](const TWebElement& e) { e.AttributeValue("href"); },
     "GET /session/S1/element/E1/attribute/href"},
    {"AttributeNameEncoded", true, [](const TWebElement& e) { e.AttributeValue("data-x/y z"); },
     "GET /session/S1/element/E1/attribute/data-x%2Fy%20z"},
    {"W3CProperty", true, [](const TWebElement& e) { e.PropertyValue("checked"); },
     "GET /session/S1/element/E1/property/checked"},
    {"W3CLocation", true, [](const TWebElement& e) { e.Location(); }, "GET /session/S1/element/E1/rect"},
    {"LegacyLocation", false, [](const TWebElement& e) { e.Location(); }, "GET /session/S1/element/E1/location"},
    {"Click", true, [](const TWebElement& e) { e.Click(); }, "POST /session/S1/element/E1/click"},
    {"Clear", false, [](const TWebElement& e) { e.Clear(); }, "POST /session/S1/element/E1/clear"},
    {"SendKey", true, [](const TWebElement& e) { e.SendKey("a"); }, "POST /session/S1/element/E1/value"},
    {"SendKeyEnd", false, [](const TWebElement& e) { e.SendKey_END(); }, "POST /session/S1/element/E1/value"},
    {"SendKeyPageDown", true, [](const TWebElement& e) { e.SendKey_PAGE_DOWN(); }, "POST /session/S1/element/E1/value"},
};

class ElementPaths : public ::testing::TestWithParam<PathCase> {};

} // namespace

TEST_P(ElementPaths, AddressTheElementOfItsDialect) {
    const PathCase& c = GetParam();
    Fixture f;
    // The reference data is picked to match the case's dialect.
    c.call(f.element(c.w3c, c.w3c ? kW3CData : kLegacyData));
    EXPECT_EQ(f.sent(), std::vector<std::string>{c.request});
}

INSTANTIATE_TEST_SUITE_P(Commands, ElementPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A W3C reference is read by the value of its only member, so the key name itself is never
// checked.
TEST(ElementOperations, W3CIdIsTheOnlyMembersValueWhateverItsName) {
    Fixture f;
    f.element(true, R"({"some-other-key":"Z9"})").Click();
    EXPECT_EQ(f.sent(), std::vector<std::string>{"POST /session/S1/element/Z9/click"});
}

// In each case no id can be read for the handle's form, so no request goes out. A legacy handle
// ignores a W3C key, and a null ELEMENT counts as no id.
TEST(ElementOperations, ReferenceWithoutAnIdOfItsFormSendsNoClick) {
    Fixture f;
    f.element(true, "{}").Click();      // W3C reference without members
    f.element(false, kW3CData).Click(); // legacy reads only "ELEMENT"
    f.element(false, R"({"ELEMENT":null})").Clear();
    EXPECT_TRUE(f.sent().empty());
}

// "a/b?c" becomes a%2Fb%3Fc, so neither "/" nor "?" can split the path or start a query.
TEST(ElementOperations, ElementIdIsPercentEncoded) {
    Fixture f;
    f.element(false, R"({"ELEMENT":"a/b?c"})").Click();
    EXPECT_EQ(f.sent(), std::vector<std::string>{"POST /session/S1/element/a%2Fb%3Fc/click"});
}

// Click and Clear post the same four-space indented body: using, value (the handle's locator,
// JSON-escaped) and the element id.
TEST(ElementOperations, ClickAndClearSendTheLocatorAndIdIndented) {
    Fixture f;
    const TWebElement e = f.element(true, kW3CData, "css selector", R"([id="kw" ])");
    e.Click();
    e.Clear();
    const auto requests = f.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string body = "{\n    \"using\": \"css selector\",\n    \"value\": \"[id=\\\"kw\\\" ]\",\n"
                             "    \"id\": \"E1\"\n}";
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[1].body, body);
}

// Attribute and property answers are turned into text: null gives "", strings come bare without
// quotes, and booleans and numbers keep their JSON spelling.
TEST(ElementOperations, ResultsAreTheAnswersValueAsText) {
    const struct {
        const char* answer;
        const char* result;
    } cases[] = {
        {R"({"value":null})", ""},     {R"({"value":"https://example.test/"})", "https://example.test/"},
        {R"({"value":true})", "true"}, {R"({"value":false})", "false"},
        {R"({"value":12})", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Fixture f;
        // otherwise() answers every request, so the same answer serves both the attribute call and
        // the property call.
        f.fake.otherwise(c.answer);
        const TWebElement e = f.element(true, kW3CData);
        EXPECT_EQ(e.AttributeValue("href"), c.result);
        EXPECT_EQ(e.PropertyValue("checked"), c.result);
    }
}

// Location returns the answer's value object as compact JSON text, with the numbers kept as sent
// (20 stays 20, 100.5 stays 100.5).
TEST(ElementOperations, LocationIsTheRectangleAsJsonText) {
    Fixture f;
    f.fake.on("GET", "/session/S1/element/E1/rect", R"({"value":{"height":20,"width":100.5,"x":8,"y":16}})");
    EXPECT_EQ(f.element(true, kW3CData).Location(), R"({"height":20,"width":100.5,"x":8,"y":16})");
}

// A W3C error on a command does not throw. Message and error flag land in the driver, and
// value-returning commands then give "".
TEST(ElementOperations, StaleElementErrorLandsInTheDriver) {
    Fixture f;
    f.fake.otherwise(
        R"({"value":{"error":"stale element reference","message":"stale element reference: element is not attached"}})",
        404);
    const TWebElement e = f.element(true, kW3CData);
    e.Click();
    EXPECT_EQ(f.driver.ErrorMessage(), "stale element reference: element is not attached");
    EXPECT_EQ(e.AttributeValue("id"), "");
    EXPECT_TRUE(f.driver.HasError());
}

// Empty data makes the handle empty, so Click, Clear and Location send nothing. AttributeValue and
// SendKey are still sent, with an empty id segment that gives element//.
TEST(ElementOperations, EmptyHandleSendsOnlyTheCommandsWithoutAnIdCheck) {
    Fixture f;
    const TWebElement empty = f.element(true, "");
    EXPECT_TRUE(empty.IsEmpty());
    empty.Click();
    empty.Clear();
    EXPECT_EQ(empty.Location(), "");
    EXPECT_TRUE(f.sent().empty());
    empty.AttributeValue("href");
    empty.SendKey("x");
    EXPECT_EQ(f.sent(),
              (std::vector<std::string>{"GET /session/S1/element//attribute/href", "POST /session/S1/element//value"}));
}

// A default-constructed handle has no driver, so every command returns empty or does nothing, even
// with data and dialect set.
TEST(ElementOperations, HandleWithoutDriverSendsNothing) {
    Fixture f;
    TWebElement none;
    none.ElementData = kW3CData; // even with element data, there is nobody to ask
    none.W3C = true;
    EXPECT_EQ(none.AttributeValue("href"), "");
    EXPECT_EQ(none.PropertyValue("value"), "");
    EXPECT_EQ(none.Location(), "");
    none.Click();
    none.Clear();
    none.SendKey("a");
    none.SendKey_END();
    none.SendKey_PAGE_DOWN();
    EXPECT_TRUE(f.sent().empty());
    EXPECT_TRUE(TWebElement().IsEmpty());
}

// The key text to send and the exact compact body expected: value array, text and id.
struct KeyCase {
    const char* name;
    std::string key;
    std::string body;
};

class SendKeyBodies : public ::testing::TestWithParam<KeyCase> {};

// Each character, multi-byte UTF-8 ones included, becomes one array element, while "text" carries
// the whole string.
TEST_P(SendKeyBodies, CarryOneArrayElementPerCodeUnit) {
    const KeyCase& c = GetParam();
    Fixture f;
    f.element(true, kW3CData).SendKey(c.key);
    const auto requests = f.fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SendKeyBodies,
    ::testing::Values(
        KeyCase{"TwoLetters", "ab", R"({"value":["a","b"],"text":"ab","id":"E1"})"},
        // U+0013 stands for Enter (U+E007): escaped in the key array, the character itself in "text".
        KeyCase{"LineBreakMarkerAlone", "\x13", "{\"value\":[\"\\ue007\"],\"text\":\"\xEE\x80\x87\",\"id\":\"E1\"}"},
        KeyCase{"LineBreakMarkerInside",
                "a\x13"
                "b",
                "{\"value\":[\"a\",\"\\ue007\",\"b\"],\"text\":\"a\xEE\x80\x87"
                "b\",\"id\":\"E1\"}"},
        KeyCase{"EscapedLookalikeKept", "\\u0013",
                R"({"value":["\\","u","0","0","1","3"],"text":"\\u0013","id":"E1"})"},
        KeyCase{"QuoteAndBackslash", "\"x\\", R"({"value":["\"","x","\\"],"text":"\"x\\","id":"E1"})"},
        KeyCase{"ControlCharacters", "\n\t", R"({"value":["\n","\t"],"text":"\n\t","id":"E1"})"},
        KeyCase{"NonAscii", "\xC3\xA9\xE4\xB8\xAD",
                "{\"value\":[\"\xC3\xA9\",\"\xE4\xB8\xAD\"],\"text\":\"\xC3\xA9\xE4\xB8\xAD\",\"id\":\"E1\"}"},
        KeyCase{"OutsideBasicPlane", "\xF0\x9F\x98\x80",
                "{\"value\":[\"\xF0\x9F\x98\x80\"],\"text\":\"\xF0\x9F\x98\x80\",\"id\":\"E1\"}"},
        KeyCase{"Empty", "", R"({"value":[],"text":"","id":"E1"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A legacy handle sends the same body shape: each special key sends its key character both as the
// single array element and as the text.
TEST(ElementOperations, SpecialKeysSendTheKeyCharacterInArrayAndText) {
    Fixture f;
    const TWebElement e = f.element(false, kLegacyData);
    e.SendKey_END();
    e.SendKey_PAGE_DOWN();
    const auto requests = f.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "{\"value\":[\"\xEE\x80\x90\"],\"text\":\"\xEE\x80\x90\",\"id\":\"E1\"}");
    EXPECT_EQ(requests[1].body, "{\"value\":[\"\xEE\x80\x8F\"],\"text\":\"\xEE\x80\x8F\",\"id\":\"E1\"}");
}
