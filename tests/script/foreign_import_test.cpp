// importForeign: DevTools Recorder flows and Selenium IDE projects turned into action steps, one table per
// format (every step kind, every locator kind, every warning), and the format detection.
#include "script/action_catalogue.h"
#include "script/foreign_import.h"
#include "script/step_blocks.h"
#include "step_printer.h"
#include "support/case_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace zelvane::script {

namespace {

using enum ActionType;
using Steps = std::vector<Step>;

// One row of the parameterised tables for both import formats, wrapped by the matching test into a
// whole file before it is imported.
struct StepCase {
    const char* name;
    std::string source; // one DevTools step object, or one .side command object
    Steps steps;
    std::string warning; // a part of the one warning expected; empty: no warning
};

// gtest prints a failing parameter through PrintTo; printing only the name keeps the long source
// text out of the output.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// The kind a warning names: the source's own, "?" when it has none.
std::string kindOf(const std::string& source, const char* member) {
    // parse throws on text that is not JSON; every table source is valid JSON, so a throw means a
    // broken table row.
    const auto json = nlohmann::json::parse(source);
    // value() gives "?" only when the member is missing; a member holding a non-string would throw
    // instead. The "?" is what a warning names when there is no kind, as in the noType and
    // notAnObject rows.
    return json.is_object() ? json.value(member, std::string("?")) : std::string("?");
}

// The text the imports are expected to type for a Tab key, both for the DevTools keyDown Tab and
// for Selenium IDE's ${KEY_TAB}.
const std::string kTab = "\xEE\x80\x84";

// Forwards only the text and the format, so the table tests import with no test name and no known
// variables.
ImportResult importOne(const std::string& wrapped, ImportFormat format) {
    return importForeign(wrapped, format);
}

// Shared check for both tables. The import must succeed, the remaining steps must equal the row's
// steps, and there must be either no warning or exactly one warning.
void expectCase(const ImportResult& result, const StepCase& c, const std::string& kind) {
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.steps, c.steps);
    if (c.warning.empty()) {
        // front() is only reached in the failure message, which is built only when the list is
        // non-empty.
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front().text();
    } else {
        ASSERT_EQ(result.warnings.size(), 1u);
        // Warning indexes count source steps from one, and the wrapper puts a navigation or open
        // first. So the row's own step is always index 2.
        EXPECT_EQ(result.warnings[0].index, 2u); // the case is the second step, after a navigation
        EXPECT_EQ(result.warnings[0].kind, kind);
        // The row gives only a part of the reason, so a find is enough.
        EXPECT_NE(result.warnings[0].why.find(c.warning), std::string::npos) << result.warnings[0].why;
    }
}

// ---- DevTools Recorder -----------------------------------------------------------------------------

class DevToolsStep : public testing::TestWithParam<StepCase> {};

// Each row is placed after a navigate step, because a recording opens a page before acting on it.
TEST_P(DevToolsStep, MapsAsTheTableSays) {
    const StepCase& c = GetParam();
    const std::string text = R"({"title":"t","steps":[{"type":"navigate","url":"http://h/"},)" + c.source + "]}";
    ImportResult result = importOne(text, ImportFormat::DevTools);
    // An empty list here means even the navigation was lost, and front() below would be invalid,
    // so the case stops.
    ASSERT_FALSE(result.steps.empty());
    EXPECT_EQ(result.steps.front(), (Step{atOpenWebAddress, "http://h/"}));
    // The wrapper's navigation is removed so that what remains is compared to the row's steps
    // alone.
    result.steps.erase(result.steps.begin());
    // A warning's kind is the step's "type" member, the same one the importer reports.
    expectCase(result, c, kindOf(c.source, "type"));
}

// Rows for click-like steps show the selector choice. Selectors are tried in order. aria/ and
// pierce/ selectors are skipped, and an id-only CSS selector becomes a find by id. A "text/"
// selector becomes a link-text find, or an own-text XPath with a warning when a later selector
// shows it is not a link. Any other CSS is converted or refused with the reason from cssToXPath.
const StepCase kDevToolsCases[] = {
    {"viewport",
     R"({"type":"setViewport","width":1280,"height":720,"deviceScaleFactor":1,"isMobile":false})",
     {{atSetWindowSize, "1280,720"}},
     ""},
    {"viewportMobile",
     R"({"type":"setViewport","width":400,"height":800,"isMobile":true})",
     {{atSetWindowSize, "400,800"}},
     "mobile"},
    {"viewportFlagNotBool",
     R"({"type":"setViewport","width":400,"height":800,"isMobile":"yes","hasTouch":1})",
     {{atSetWindowSize, "400,800"}},
     ""},
    {"viewportNoSize", R"({"type":"setViewport","width":0})", {}, "no width and height"},
    {"navigate",
     R"({"type":"navigate","url":"http://h/two","assertedEvents":[]})",
     {{atOpenWebAddress, "http://h/two"}},
     ""},
    {"navigateNoUrl", R"({"type":"navigate"})", {}, "no url"},
    {"clickById",
     R"({"type":"click","selectors":[["aria/Go"],["#go"],["xpath///*[@id=\"go\"]"]]})",
     {{atFindElementByID, "go"}, {atClick, ""}},
     ""},
    {"clickByXPath",
     R"j({"type":"click","selectors":[["aria/Go"],["div > button:nth-child(2)"],["xpath//html/body/button"]]})j",
     {{atFindElementByXPath, "/html/body/button"}, {atClick, ""}},
     ""},
    {"clickLinkText",
     R"j({"type":"click","selectors":[["text/Next page"],["a:nth-of-type(2)"]]})j",
     {{atFindElementByLinkText, "Next page"}, {atClick, ""}},
     ""},
    {"clickConvertedCss",
     R"({"type":"click","selectors":[["aria/Go"],["button.go"]]})",
     {{atFindElementByXPath, "//button[contains(concat(' ',normalize-space(@class),' '),' go ')]"}, {atClick, ""}},
     ""},
    {"clickTextNotLink",
     R"({"type":"click","selectors":[["text/Save"],["pierce/button"]]})",
     {{atFindElementByXPath, "//*[text()[normalize-space()='Save']]"}, {atClick, ""}},
     "own text"},
    {"clickAriaPierceOnly",
     R"({"type":"click","selectors":[["aria/Go"],["pierce/#go"]]})",
     {},
     "no usable selector (ARIA selectors have no find step; shadow-piercing"},
    {"clickShadowPath", R"({"type":"click","selectors":[["#host","#inner"]]})", {}, "shadow roots"},
    {"clickNoSelectors", R"({"type":"click"})", {}, "no selectors"},
    {"clickRefusedCss", R"j({"type":"click","selectors":[["li:nth-child(2)"]]})j", {}, "pseudo-classes"},
    {"clickSecondary", R"({"type":"click","button":"secondary","selectors":[["#go"]]})", {}, "secondary button"},
    {"clickInFrame", R"({"type":"click","frame":[0],"selectors":[["#go"]]})", {}, "inside a frame"},
    {"clickOtherTarget", R"({"type":"click","target":"http://h/popup","selectors":[["#go"]]})", {}, "another tab"},
    {"doubleClick",
     R"({"type":"doubleClick","selectors":[["#go"]],"offsetX":3,"offsetY":4})",
     {{atFindElementByID, "go"}, {atClick, ""}},
     "single click"},
    {"change",
     R"({"type":"change","value":"zelvane demo","selectors":[["#q"]]})",
     {{atFindElementByID, "q"}, {atSendKey, "zelvane demo"}},
     ""},
    {"keyDownEnter", R"({"type":"keyDown","key":"Enter"})", {{atSendKey, "\n"}}, ""},
    {"keyDownTab", R"({"type":"keyDown","key":"Tab"})", {{atSendKey, kTab}}, ""},
    {"keyDownUnknown", R"({"type":"keyDown","key":"F5"})", {}, "'F5' has no typed form"},
    {"keyUp", R"({"type":"keyUp","key":"Enter"})", {}, ""},
    {"scrollDown", R"({"type":"scroll","x":0,"y":700})", {{atPageDown, "3"}}, ""},
    {"scrollToEnd", R"({"type":"scroll"})", {{atEnd, "1"}}, ""},
    {"scrollUp", R"({"type":"scroll","x":0,"y":0})", {}, "scrolling up"},
    {"scrollElement", R"({"type":"scroll","x":0,"y":100,"selectors":[["#list"]]})", {}, "inside an element"},
    {"waitForElement",
     R"({"type":"waitForElement","selectors":[["#result"]]})",
     {{atImplicitWaiting, "5000"}, {atFindElementByID, "result"}},
     ""},
    {"waitForElementTimeout",
     R"({"type":"waitForElement","timeout":9000,"selectors":[["xpath///p"]]})",
     {{atImplicitWaiting, "9000"}, {atFindElementByXPath, "//p"}},
     ""},
    {"waitForElementCount",
     R"({"type":"waitForElement","count":2,"operator":">=","selectors":[["#r"]]})",
     {{atImplicitWaiting, "5000"}, {atFindElementByID, "r"}},
     "only waits until the element is present"},
    {"waitForElementNoSelector",
     R"({"type":"waitForElement","selectors":[["aria/Result"]]})",
     {},
     "no usable selector"},
    {"hover", R"({"type":"hover","selectors":[["#menu"]]})", {}, "moves the mouse"},
    {"close", R"({"type":"close"})", {}, "ExitBrowser"},
    {"waitForExpression", R"({"type":"waitForExpression","expression":"true"})", {}, "expression"},
    {"customStep", R"({"type":"customStep","name":"x","parameters":{}})", {}, "custom steps"},
    {"emulateNetwork", R"({"type":"emulateNetworkConditions","download":1})", {}, "network"},
    {"unknownType", R"({"type":"teleport"})", {}, "unknown step type"},
    {"noType", R"({"selectors":[["#go"]]})", {}, "no step type"},
    {"notAnObject", R"("click")", {}, "not a step object"},
};

// Each instantiated test is named by caseName from its index and the row's name.
INSTANTIATE_TEST_SUITE_P(Table, DevToolsStep, testing::ValuesIn(kDevToolsCases),
                         [](const auto& info) { return test::caseName(info.index, info.param.name); });

// Scrolls count from the previous scroll's y, not from zero. For example, 300 gives PageDown 1.
// 1000 after 300 is 700 further and gives 3, the same as y 700 from the top in the table. A
// navigation resets the position, so 301 after it gives 2.
TEST(DevToolsImport, ScrollCountsFromThePreviousPositionAndRestartsAfterANavigation) {
    const ImportResult result = importForeign(R"({"title":"t","steps":[
        {"type":"scroll","y":300},{"type":"scroll","y":1000},{"type":"navigate","url":"http://h/"},
        {"type":"scroll","y":301}]})",
                                              ImportFormat::Auto);
    EXPECT_EQ(result.steps,
              (Steps{{atPageDown, "1"}, {atPageDown, "3"}, {atOpenWebAddress, "http://h/"}, {atPageDown, "2"}}));
    // Every scroll here moves down, so none of them warns.
    EXPECT_TRUE(result.warnings.empty());
}

// The format is detected from the content, so Auto must report DevTools.
TEST(DevToolsImport, WholeFlowKeepsOrderAndNumbersWarningsFromOne) {
    const ImportResult result = importForeign(R"({"title":"search","steps":[
        {"type":"setViewport","width":1000,"height":700},
        {"type":"hover","selectors":[["#a"]]},
        {"type":"change","value":"x","selectors":[["#q"]]},
        {"type":"keyDown","key":"Enter"},{"type":"keyUp","key":"Enter"},
        {"type":"close"}]})",
                                              ImportFormat::Auto);
    EXPECT_EQ(result.format, ImportFormat::DevTools);
    // Hover and close give no steps but do give warnings. keyUp gives neither, since keyDown
    // already typed the key.
    EXPECT_EQ(result.steps,
              (Steps{{atSetWindowSize, "1000,700"}, {atFindElementByID, "q"}, {atSendKey, "x"}, {atSendKey, "\n"}}));
    ASSERT_EQ(result.warnings.size(), 2u);
    // The warning text is "step N (kind): why", with N the step's place in the recording counted
    // from one.
    EXPECT_EQ(result.warnings[0].text(), "step 2 (hover): no action moves the mouse");
    // close is the sixth source step, so the index counts steps that produced nothing as well.
    EXPECT_EQ(result.warnings[1].index, 6u);
    // scriptText is the imported steps in the script file's JSON form: one object per step, with
    // content before type and each type a number.
    EXPECT_EQ(result.scriptText, R"([{"content":"1000,700","type":1},{"content":"q","type":4},)"
                                 R"({"content":"x","type":6},{"content":"\n","type":6}])");
}

// ---- Selenium IDE ----------------------------------------------------------------------------------

class SideCommand : public testing::TestWithParam<StepCase> {};

// The project URL carries a path and a query, which lets the rows show how relative open targets
// resolve against it.
TEST_P(SideCommand, MapsAsTheTableSays) {
    const StepCase& c = GetParam();
    // The project's own first command opens "/", which must resolve to the site root and drop the
    // path and query. The row is therefore the second command and warns with index 2.
    const std::string text = R"({"version":"2.0","name":"p","url":"https://h.test/app/index.html?x=1","tests":[)"
                             R"({"name":"one","commands":[{"command":"open","target":"/","value":""},)" +
                             c.source + "]}]}";
    ImportResult result = importOne(text, ImportFormat::SeleniumIde);
    ASSERT_FALSE(result.steps.empty());
    EXPECT_EQ(result.steps.front(), (Step{atOpenWebAddress, "https://h.test/"}));
    result.steps.erase(result.steps.begin());
    // A Selenium IDE warning's kind is the command's name.
    expectCase(result, c, kindOf(c.source, "command"));
}

// Locators are written as prefix=value, or a bare XPath starting with "//". A prefix with no step
// of its own is turned into an XPath: name= and partialLinkText=. A css= locator that is only an
// id becomes a find by id. A refused target falls back to the next entry in "targets" that
// converts. Variables made for an assertion take the command's step number, 2 in every row, as in
// assert_2.
const StepCase kSideCases[] = {
    {"openAbsolute",
     R"({"command":"open","target":"http://other.test/p","value":""})",
     {{atOpenWebAddress, "http://other.test/p"}},
     ""},
    {"openRelativePath",
     R"({"command":"open","target":"next.html","value":""})",
     {{atOpenWebAddress, "https://h.test/app/next.html"}},
     ""},
    {"openQuery",
     R"({"command":"open","target":"?q=2","value":""})",
     {{atOpenWebAddress, "https://h.test/app/index.html?q=2"}},
     ""},
    {"openSchemeRelative",
     R"({"command":"open","target":"//cdn.test/x","value":""})",
     {{atOpenWebAddress, "https://cdn.test/x"}},
     ""},
    {"clickId", R"({"command":"click","target":"id=go","value":""})", {{atFindElementByID, "go"}, {atClick, ""}}, ""},
    {"clickXPath",
     R"({"command":"click","target":"xpath=//button[2]","value":""})",
     {{atFindElementByXPath, "//button[2]"}, {atClick, ""}},
     ""},
    {"clickBareXPath",
     R"({"command":"click","target":"//button[2]","value":""})",
     {{atFindElementByXPath, "//button[2]"}, {atClick, ""}},
     ""},
    {"clickLinkText",
     R"({"command":"click","target":"linkText=Next","value":""})",
     {{atFindElementByLinkText, "Next"}, {atClick, ""}},
     ""},
    {"clickLink",
     R"({"command":"click","target":"link=Next","value":""})",
     {{atFindElementByLinkText, "Next"}, {atClick, ""}},
     ""},
    {"clickPartialLinkText",
     R"({"command":"click","target":"partialLinkText=Ne","value":""})",
     {{atFindElementByXPath, "//a[contains(normalize-space(.),'Ne')]"}, {atClick, ""}},
     ""},
    {"clickCssId",
     R"({"command":"click","target":"css=#go","value":""})",
     {{atFindElementByID, "go"}, {atClick, ""}},
     ""},
    {"clickCss",
     R"({"command":"click","target":"css=a[href='/x']","value":""})",
     {{atFindElementByXPath, "//a[@href='/x']"}, {atClick, ""}},
     ""},
    {"clickName",
     R"({"command":"click","target":"name=q","value":""})",
     {{atFindElementByXPath, "//*[@name='q']"}, {atClick, ""}},
     ""},
    {"clickFallsBackToTargets",
     R"j({"command":"click","target":"css=li:nth-child(2)","targets":[["css=li:nth-child(2)","css:finder"],["xpath=//li[2]","xpath:position"]],"value":""})j",
     {{atFindElementByXPath, "//li[2]"}, {atClick, ""}},
     ""},
    {"clickRefusedCss", R"j({"command":"click","target":"css=li:nth-child(2)","value":""})j", {}, "pseudo-classes"},
    {"clickDom", R"({"command":"click","target":"dom=document.forms[0]","value":""})", {}, "unknown locator"},
    {"clickNoTarget", R"({"command":"click","target":"","value":""})", {}, "no target"},
    {"clickAt",
     R"({"command":"clickAt","target":"id=go","value":"3,4"})",
     {{atFindElementByID, "go"}, {atClick, ""}},
     "offset"},
    {"doubleClick",
     R"({"command":"doubleClick","target":"id=go","value":""})",
     {{atFindElementByID, "go"}, {atClick, ""}},
     "single click"},
    {"type",
     R"({"command":"type","target":"id=q","value":"zelvane"})",
     {{atFindElementByID, "q"}, {atSendKey, "zelvane"}},
     ""},
    {"sendKeysEnter",
     R"({"command":"sendKeys","target":"id=q","value":"${KEY_ENTER}"})",
     {{atFindElementByID, "q"}, {atSendKey, "\n"}},
     ""},
    {"sendKeysMixed",
     R"({"command":"sendKeys","target":"id=q","value":"a${KEY_TAB}b"})",
     {{atFindElementByID, "q"}, {atSendKey, "a" + kTab + "b"}},
     ""},
    {"typeVariable",
     R"({"command":"type","target":"id=q","value":"${name}!"})",
     {{atFindElementByID, "q"}, {atSendKey, "${name}!"}},
     "${name} typed as written"},
    {"pause", R"({"command":"pause","target":"1500","value":""})", {{atForcedWaiting, "1500"}}, ""},
    {"pauseInValue", R"({"command":"pause","target":"","value":"700"})", {{atForcedWaiting, "700"}}, ""},
    {"pauseNoTime", R"({"command":"pause","target":"soon","value":""})", {}, "no time"},
    {"selectFrameId", R"({"command":"selectFrame","target":"id=inner","value":""})", {{atSwitchToFrame, "inner"}}, ""},
    {"selectFrameCssId",
     R"({"command":"selectFrame","target":"css=#inner","value":""})",
     {{atSwitchToFrame, "inner"}},
     ""},
    {"selectFrameIndex", R"({"command":"selectFrame","target":"index=0","value":""})", {}, "only by its id"},
    {"selectFrameTop", R"({"command":"selectFrame","target":"relative=top","value":""})", {}, "switches back"},
    {"executeScript",
     R"({"command":"executeScript","target":"document.title='x'","value":""})",
     {{atExecuteScript, "document.title='x'"}},
     ""},
    {"executeScriptStored",
     R"({"command":"executeScript","target":"return 1","value":"one"})",
     {{atStoreScriptResult, "one=return 1"}},
     ""},
    {"executeScriptStoredBadName",
     R"({"command":"executeScript","target":"return 1","value":"my one"})",
     {{atExecuteScript, "return 1"}},
     "not stored in 'my one'"},
    {"runScript", R"({"command":"runScript","target":"window.x=1","value":""})", {{atExecuteScript, "window.x=1"}}, ""},
    {"executeAsyncScript",
     R"j({"command":"executeAsyncScript","target":"arguments[0]()","value":""})j",
     {{atExecuteScriptByASync, "arguments[0]()"}},
     ""},
    {"scriptEmpty", R"({"command":"runScript","target":"","value":""})", {}, "no script"},
    {"setWindowSize",
     R"({"command":"setWindowSize","target":"1280x800","value":""})",
     {{atSetWindowSize, "1280,800"}},
     ""},
    {"setWindowSizeBad", R"({"command":"setWindowSize","target":"big","value":""})", {}, "WIDTHxHEIGHT"},
    {"waitForElementPresent",
     R"({"command":"waitForElementPresent","target":"id=r","value":"3000"})",
     {{atImplicitWaiting, "3000"}, {atFindElementByID, "r"}},
     ""},
    {"waitForElementVisible",
     R"({"command":"waitForElementVisible","target":"id=r","value":""})",
     {{atImplicitWaiting, "5000"}, {atFindElementByID, "r"}},
     "not until it is visible"},
    {"mouseOver", R"({"command":"mouseOver","target":"id=m","value":""})", {}, "moves the mouse"},
    {"select", R"({"command":"select","target":"id=s","value":"label=A"})", {}, "list option"},
    {"close", R"({"command":"close","target":"","value":""})", {}, "ExitBrowser"},
    {"echo", R"({"command":"echo","target":"hi","value":""})", {}, "prints"},
    {"store",
     R"({"command":"store","target":"a \"b\" ${c}\\","value":"v"})",
     {{atStoreScriptResult, R"(v=return "a \"b\" ${c}\\";)"}},
     ""},
    {"storeNotAName", R"({"command":"store","target":"x","value":"a b"})", {}, "'a b' cannot be a variable's name"},
    {"storeNoName", R"({"command":"storeText","target":"id=r","value":""})", {}, "'' cannot be a variable's name"},
    {"storeText",
     R"({"command":"storeText","target":"id=r","value":"t"})",
     {{atFindElementByID, "r"}, {atStoreText, "t"}},
     ""},
    {"storeTextNoLocator", R"({"command":"storeText","target":"","value":"t"})", {}, "no target"},
    {"storeValue",
     R"({"command":"storeValue","target":"id=q","value":"t"})",
     {{atFindElementByID, "q"}, {atStoreAttribute, "t=value"}},
     ""},
    {"storeAttribute",
     R"({"command":"storeAttribute","target":"xpath=//a[@id='x']@href","value":"t"})",
     {{atFindElementByXPath, "//a[@id='x']"}, {atStoreAttribute, "t=href"}},
     ""},
    {"storeAttributeWithoutOne",
     R"({"command":"storeAttribute","target":"id=x","value":"t"})",
     {},
     "not LOCATOR@ATTRIBUTE"},
    {"storeTitle",
     R"({"command":"storeTitle","target":"","value":"t"})",
     {{atStoreScriptResult, "t=return document.title;"}},
     ""},
    {"assertVariable",
     R"({"command":"assert","target":"n","value":"3"})",
     {{atIf, R"(${n} != "3")"}, {atFailProfile, "assert: actual value '${n}' did not match '3'"}, {atBlockEnd, ""}},
     ""},
    {"assertText",
     R"({"command":"assertText","target":"id=r","value":"say \"hi\""})",
     {{atFindElementByID, "r"},
      {atStoreText, "assert_2"},
      {atIf, R"(${assert_2} != "say \"hi\"")"},
      {atFailProfile, R"(assertText: actual value '${assert_2}' did not match 'say "hi"')"},
      {atBlockEnd, ""}},
     ""},
    {"verifyTextGoesNoFurther",
     R"({"command":"verifyText","target":"id=r","value":"x"})",
     {{atFindElementByID, "r"},
      {atStoreText, "assert_2"},
      {atIf, R"(${assert_2} != "x")"},
      {atFailProfile, "verifyText: actual value '${assert_2}' did not match 'x'"},
      {atBlockEnd, ""}},
     "verify would go on"},
    {"assertNotText",
     R"({"command":"assertNotText","target":"id=r","value":"x"})",
     {{atFindElementByID, "r"},
      {atStoreText, "assert_2"},
      {atIf, R"(${assert_2} == "x")"},
      {atFailProfile, "assertNotText: actual value '${assert_2}' matched 'x'"},
      {atBlockEnd, ""}},
     ""},
    {"assertValue",
     R"({"command":"assertValue","target":"id=q","value":"x"})",
     {{atFindElementByID, "q"},
      {atStoreAttribute, "assert_2=value"},
      {atIf, R"(${assert_2} != "x")"},
      {atFailProfile, "assertValue: actual value '${assert_2}' did not match 'x'"},
      {atBlockEnd, ""}},
     ""},
    {"assertTitle",
     R"({"command":"assertTitle","target":"Home","value":""})",
     {{atStoreScriptResult, "assert_2=return document.title;"},
      {atIf, R"(${assert_2} != "Home")"},
      {atFailProfile, "assertTitle: actual value '${assert_2}' did not match 'Home'"},
      {atBlockEnd, ""}},
     ""},
    {"assertElementPresent",
     R"({"command":"assertElementPresent","target":"id=r","value":""})",
     {{atFindElementByID, "r"},
      {atIfFound, ""},
      {atElse, ""},
      {atFailProfile, "assertElementPresent: id=r not found"},
      {atBlockEnd, ""}},
     ""},
    {"assertElementNotPresent",
     R"({"command":"assertElementNotPresent","target":"id=r","value":""})",
     {{atFindElementByID, "r"}, {atIfFound, ""}, {atFailProfile, "assertElementNotPresent: id=r found"}, {atBlockEnd, ""}},
     ""},
    {"assertChecked", R"({"command":"assertChecked","target":"id=r","value":""})", {}, "no action for this command"},
    {"endWithoutBlock", R"({"command":"end","target":"","value":""})", {}, "no if, while, times or do"},
    {"elseWithoutIf", R"({"command":"else","target":"","value":""})", {}, "no if for it"},
    {"breakOutsideLoop", R"({"command":"break","target":"","value":""})", {}, "no while, times or do"},
    {"repeatIfWithoutDo", R"({"command":"repeatIf","target":"true","value":""})", {}, "no do for it"},
    {"blankCommand", R"({"command":"","target":"","value":""})", {}, ""},
    {"commentedOut", R"({"command":"//click","target":"id=go","value":""})", {}, ""},
    {"notAnObject", R"(42)", {}, "not a command object"},
};

// Each instantiated test is named by caseName from its index and the row's name.
INSTANTIATE_TEST_SUITE_P(Table, SideCommand, testing::ValuesIn(kSideCases),
                         [](const auto& info) { return test::caseName(info.index, info.param.name); });

// Two tests whose opens differ, so the steps show which test was read. The relative targets
// resolve against the project URL.
const char* kTwoTests = R"({"url":"http://h/","tests":[
    {"name":"first","commands":[{"command":"open","target":"/a","value":""}]},
    {"name":"second","commands":[{"command":"open","target":"/b","value":""}]}]})";

TEST(SideImport, PicksTheFirstTestOrTheNamedOne) {
    // Without a test name the first test is imported.
    EXPECT_EQ(importForeign(kTwoTests, ImportFormat::Auto).steps, (Steps{{atOpenWebAddress, "http://h/a"}}));
    EXPECT_EQ(importForeign(kTwoTests, ImportFormat::Auto, "second").steps, (Steps{{atOpenWebAddress, "http://h/b"}}));
    const ImportResult missing = importForeign(kTwoTests, ImportFormat::Auto, "third");
    // An unknown name gives an error listing every test name in project order, and no steps.
    EXPECT_EQ(missing.error, "the project has no test named 'third' (its tests: 'first', 'second')");
    EXPECT_TRUE(missing.steps.empty());
}

// A typed value's ${name} is kept as written either way; only whether it is warned about depends on what the
// run will fill (here: the columns term and secret_password, as a data table would give them).
TEST(SideImport, VariablesTheRunWillFillAreNotWarnedAbout) {
    // Each case types one value. withTable decides whether the run reports term and
    // secret_password as known. typed is the expected text.
    struct Case {
        const char* name;
        std::string value;
        bool withTable;
        std::string typed;
        std::string warned; // the variables the one warning names; empty: no warning
    };
    // ${KEY_...} names that are known keys are replaced, and a known key wins even over a column.
    // An unknown key is left as written and warned about like a variable. An unclosed "${" is not
    // a variable and gives no warning.
    const Case cases[] = {
        {"column, no table", "${term}", false, "${term}", "${term}"},
        {"column with table", "${term}", true, "${term}", ""},
        {"not a column", "${nope}", true, "${nope}", "${nope}"},
        {"mixed", "${term}-${nope}${KEY_ENTER}${secret_password}", true, "${term}-${nope}\n${secret_password}",
         "${nope}"},
        {"key names win over columns", "${KEY_TAB}", true, kTab, ""},
        {"unknown key with table", "${KEY_F5}", true, "${KEY_F5}", "${KEY_F5}"},
        {"unclosed", "a ${term", true, "a ${term", ""},
        {"no variables", "plain", true, "plain", ""},
    };
    // The KnownVariable the import asks about each ${name}; an empty KnownVariable, used when
    // withTable is false, leaves every name unknown.
    const KnownVariable known = [](std::string_view name) { return name == "term" || name == "secret_password"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dump() writes the value as a JSON string literal, so quotes or backslashes in it could
        // not break the project text.
        const std::string project = R"({"tests":[{"name":"t","commands":[{"command":"type","target":"id=q","value":)" +
                                    nlohmann::json(c.value).dump() + "}]}]}";
        const ImportResult result =
            importForeign(project, ImportFormat::SeleniumIde, {}, c.withTable ? known : KnownVariable{});
        // The typed text is the same whether or not anything is warned about; only keys are ever
        // replaced.
        EXPECT_EQ(result.steps, (Steps{{atFindElementByID, "q"}, {atSendKey, c.typed}}));
        if (c.warned.empty()) {
            EXPECT_TRUE(result.warnings.empty()) << result.warnings.front().text();
            continue;
        }
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0].category, WarningKind::Changed);
        // One warning names all unknown variables in the value, here only ${nope} in the mixed
        // case. Its index is 1 because the type is the test's only command.
        EXPECT_EQ(result.warnings[0].text(),
                  "step 1 (type): " + c.warned + " typed as written (variables and these keys are not replaced)");
    }
}

// A test's commands as a project of one test: {command, target, value} each.
std::string sideProject(std::initializer_list<std::array<const char*, 3>> commands) {
    // Builds the commands as JSON objects and serialises the whole project with dump(), so targets
    // holding quotes need no hand escaping.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [command, target, value] : commands)
        list.push_back({{"command", command}, {"target", target}, {"value", value}});
    return nlohmann::json{{"url", "http://h/"}, {"tests", {{{"name", "t"}, {"commands", list}}}}}.dump();
}

// Keeps only each step's action type, which is all blocksOf reads.
std::vector<ActionType> typesOf(const Steps& steps) {
    std::vector<ActionType> types;
    for (const Step& step : steps)
        types.push_back(step.type);
    return types;
}

// A condition the If can state becomes the If itself, anything else the page's answer first; a loop's
// condition is negated, for the Exit loop that leaves it.
TEST(SideImport, ConditionsBecomeAnIfOrThePagesAnswer) {
    // When ifContent is empty, both the If and the while are expected to store the page's answer
    // in a variable first and test that. No separate whileContent is checked then.
    struct Case {
        const char* expression;
        std::string ifContent;    // empty: not an If of its own (the page decides)
        std::string whileContent; // the same condition as a while's exit test
        const char* warning;      // part of the warning; empty: none
    };
    // Rows the If can state directly carry specific rewrites. "===" becomes "==" and "!==" becomes
    // "!=". A single-quoted string becomes double-quoted, with inner double quotes and backslashes
    // escaped. The while form is the exact opposite comparison, so ">" pairs with "<=". Loose "=="
    // and a comparison with true are kept but warned as text comparisons.
    const Case cases[] = {
        {"${n} > 3", "${n} > 3", "${n} <= 3", ""},
        {" ${n}<=${max} ", "${n} <= ${max}", "${n} > ${max}", ""},
        {"${s} === 'it''s'", "", "", "as a script"}, // two strings in a row are no operand
        {R"(${s} === 'a "q" \\ b')", R"(${s} == "a \"q\" \\ b")", R"(${s} != "a \"q\" \\ b")", ""},
        {R"("x" !== ${s})", R"("x" != ${s})", R"("x" == ${s})", ""},
        {"${n} == 3", "${n} == 3", "${n} != 3", "'${n} == 3' compares the values as text"},
        {"${ok} === true", "${ok} == true", "${ok} != true", "compares the values as text"},
        {"-1.5 >= ${n}", "-1.5 >= ${n}", "-1.5 < ${n}", ""},
        {"${s} < 'b'", "", "", "as a script"}, // JavaScript orders strings; the If orders numbers only
        {"${a} > 1 && ${b} < 2", "", "", "as a script"},
        {"document.title.length > 0", "", "", "as a script"},
        {"${s} == '\\n'", "", "", "as a script"}, // an escape the page reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The same expression is imported once as an if block and once as a while block, each
        // closed by end.
        const ImportResult asIf =
            importForeign(sideProject({{"if", c.expression, ""}, {"end", "", ""}}), ImportFormat::SeleniumIde);
        const ImportResult asWhile =
            importForeign(sideProject({{"while", c.expression, ""}, {"end", "", ""}}), ImportFormat::SeleniumIde);
        // The script the page runs when the If cannot state the condition: "!!" turns the
        // expression's result into true or false.
        const std::string script = std::string("return !!(") + c.expression + ");";
        if (!std::string(c.ifContent).empty()) {
            EXPECT_EQ(asIf.steps, (Steps{{atIf, c.ifContent}, {atBlockEnd, ""}}));
            // A while becomes a Repeat of 1000 passes that holds an If on the negated condition
            // with Exit loop. The inner BlockEnd closes that If and the outer one closes the
            // Repeat.
            EXPECT_EQ(asWhile.steps, (Steps{{atRepeat, "1000"},
                                            {atIf, c.whileContent},
                                            {atExitLoop, ""},
                                            {atBlockEnd, ""},
                                            {atBlockEnd, ""}}));
        } else {
            // The stored variable is condition_1 because the if is step 1; the If then compares it
            // to true.
            EXPECT_EQ(asIf.steps, (Steps{{atStoreScriptResult, "condition_1=" + script},
                                         {atIf, "${condition_1} == true"},
                                         {atBlockEnd, ""}}));
            // For the while, the answer is stored again at the top of every pass, before the exit
            // test reads it.
            EXPECT_EQ(asWhile.steps, (Steps{{atRepeat, "1000"},
                                            {atStoreScriptResult, "condition_1=" + script},
                                            {atIf, "${condition_1} != true"},
                                            {atExitLoop, ""},
                                            {atBlockEnd, ""},
                                            {atBlockEnd, ""}}));
        }
        if (std::string(c.warning).empty()) {
            EXPECT_TRUE(asIf.warnings.empty()) << asIf.warnings.front().text();
        } else {
            ASSERT_EQ(asIf.warnings.size(), 1u);
            EXPECT_EQ(asIf.warnings[0].category, WarningKind::Changed);
            EXPECT_NE(asIf.warnings[0].why.find(c.warning), std::string::npos) << asIf.warnings[0].why;
        }
        // The while always says where its passes end.
        ASSERT_FALSE(asWhile.warnings.empty());
        // Every while warns that it is capped at 1000 passes, so the first warning is checked for
        // that text whatever else the row warns about.
        EXPECT_NE(asWhile.warnings[0].why.find("the loop stops after 1000 passes"), std::string::npos);
    }
}

// Whole tests: every block closed where Selenium IDE closes it, and the script's own check of its blocks
// finds nothing wrong with what came in.
TEST(SideImport, BlocksNestAsTheTestNestsThem) {
    // Each case is a whole test. Its warnings are compared as complete texts, in order, so both
    // the step numbers and the wording are checked.
    struct Case {
        const char* name;
        std::string project;
        Steps steps;
        std::vector<std::string> warnings; // each warning's text, in order
    };
    // The rows cover several shapes. elseIf becomes an Else holding a new If, which gets its own
    // BlockEnd when end closes the chain. A do block takes its pass limit from the repeatIf value,
    // 20, and defaults to 1000 when that is empty. forEach is dropped along with its end and the
    // break inside it. A second else after an else, and an end closing a do, are left out with a
    // warning.
    const Case cases[] = {
        {"else if adds an If closed at the end",
         sideProject({{"if", "${n} > 2", ""},
                      {"echo", "big", ""},
                      {"elseIf", "${n} > 1", ""},
                      {"click", "id=mid", ""},
                      {"else", "", ""},
                      {"click", "id=small", ""},
                      {"end", "", ""}}),
         {{atIf, "${n} > 2"},
          {atElse, ""},
          {atIf, "${n} > 1"},
          {atFindElementByID, "mid"},
          {atClick, ""},
          {atElse, ""},
          {atFindElementByID, "small"},
          {atClick, ""},
          {atBlockEnd, ""},
          {atBlockEnd, ""}},
         {"step 2 (echo): no action prints a message"}},
        {"times, an if ending before its end, break inside an if",
         sideProject({{"times", "${count}", ""},
                      {"if", "${repeat} == 'stop'", ""},
                      {"break", "", ""},
                      {"end", "", ""},
                      {"end", "", ""}}),
         {{atRepeat, "${count}"},
          {atIf, R"(${repeat} == "stop")"},
          {atExitLoop, ""},
          {atBlockEnd, ""},
          {atBlockEnd, ""}},
         {}},
        {"do ... repeat if takes its pass limit from repeat if",
         sideProject({{"do", "", ""},
                      {"click", "id=next", ""},
                      {"storeText", "id=page", "page"},
                      {"repeatIf", "${page} < 9", "20"}}),
         {{atRepeat, "20"},
          {atFindElementByID, "next"},
          {atClick, ""},
          {atFindElementByID, "page"},
          {atStoreText, "page"},
          {atIf, "${page} >= 9"},
          {atExitLoop, ""},
          {atBlockEnd, ""},
          {atBlockEnd, ""}},
         {"step 4 (repeatIf): the loop stops after 20 passes, where Selenium IDE would fail the test"}},
        {"forEach is left out with its end, its steps kept once",
         sideProject({{"forEach", "items", "item"}, {"click", "id=a", ""}, {"break", "", ""}, {"end", "", ""}}),
         {{atFindElementByID, "a"}, {atClick, ""}},
         {"step 1 (forEach): no action for this command",
          "step 3 (break): there is no while, times or do for it to leave",
          "step 4 (end): the block it ends was left out"}},
        {"a do cannot be closed by end, nor an else follow an else",
         sideProject({{"if", "true === ${x}", ""},
                      {"else", "", ""},
                      {"elseIf", "${x} == 1", ""},
                      {"end", "", ""},
                      {"do", "", ""},
                      {"end", "", ""},
                      {"repeatIf", "${x} != 'a'", ""}}),
         {{atIf, "true == ${x}"},
          {atElse, ""},
          {atBlockEnd, ""},
          {atRepeat, "1000"},
          {atIf, R"(${x} == "a")"},
          {atExitLoop, ""},
          {atBlockEnd, ""},
          {atBlockEnd, ""}},
         {"step 1 (if): 'true === ${x}' compares the values as text",
          "step 3 (elseIf): there is no if for it, or that if has its else already",
          "step 6 (end): a do block ends with repeat if, not end",
          "step 7 (repeatIf): the loop stops after 1000 passes, where Selenium IDE would fail the test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = importForeign(c.project, ImportFormat::SeleniumIde);
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.steps, c.steps);
        std::vector<std::string> warnings;
        for (const ImportWarning& warning : result.warnings)
            warnings.push_back(warning.text());
        EXPECT_EQ(warnings, c.warnings);
        // blocksOf finds no fault in the imported steps, so every If, Repeat and Else is matched
        // by its BlockEnd in the right order.
        EXPECT_EQ(blocksOf(typesOf(result.steps)).fault, std::nullopt);
    }
}

// A variable a store command filled is the run's to fill, like a data column: typed without a warning.
TEST(SideImport, StoredVariablesAreNotWarnedAboutWhenTyped) {
    // term is typed once before a storeText fills it, and once after.
    const ImportResult result = importForeign(
        sideProject({{"type", "id=q", "${term}"}, {"storeText", "id=r", "term"}, {"type", "id=q", "${term}"}}),
        ImportFormat::SeleniumIde);
    ASSERT_EQ(result.warnings.size(), 1u);
    // Only the first type, step 1, warns: a stored name counts as known just for the commands
    // after the store.
    EXPECT_EQ(result.warnings[0].index, 1u);
}

// An open with a relative target needs the project URL to resolve against.
TEST(SideImport, RelativeOpenWithoutProjectUrlIsLeftOut) {
    const ImportResult result =
        importForeign(R"({"tests":[{"name":"t","commands":[{"command":"open","target":"/a","value":""}]}]})",
                      ImportFormat::SeleniumIde);
    // Without a URL the open gives no step at all, and only a warning.
    EXPECT_TRUE(result.steps.empty());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].text(),
              "step 1 (open): the relative address '/a' has no project URL to resolve against");
}

// ---- formats ---------------------------------------------------------------------------------------

TEST(ForeignImport, DetectsTheFormatByContent) {
    // Auto in this table means detection failed.
    struct Case {
        const char* text;
        ImportFormat format;
    };
    // A top-level array reads as a script file, even with text after its closing bracket. An
    // object reads as DevTools when "steps" is an array, and as Selenium IDE when "tests" is an
    // array. Members of the wrong type, other JSON values, non-JSON text and an empty string are
    // recognised as nothing.
    const Case cases[] = {
        {R"([{"content":"x","type":0}])", ImportFormat::Script},
        {"  []  trailing words", ImportFormat::Script},
        {R"({"title":"t","steps":[]})", ImportFormat::DevTools},
        {R"({"version":"2.0","url":"http://h/","tests":[]})", ImportFormat::SeleniumIde},
        {R"({"steps":{}})", ImportFormat::Auto},
        {R"({"tests":"no"})", ImportFormat::Auto},
        {"42", ImportFormat::Auto},
        {"not json", ImportFormat::Auto},
        {"", ImportFormat::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detectImportFormat(c.text), c.format);
    }
}

TEST(ForeignImport, ErrorsNameWhatWasExpected) {
    // Text that does not parse is refused before any format is considered.
    EXPECT_EQ(importForeign("not json", ImportFormat::Auto).error, "not JSON");
    EXPECT_EQ(importForeign(R"({"a":1})", ImportFormat::Auto).error,
              "not a script file, a DevTools Recorder recording or a Selenium IDE project");
    // When a format is forced and the text is another known format, the error says which format it
    // reads as.
    EXPECT_EQ(importForeign(R"({"title":"t","steps":[]})", ImportFormat::SeleniumIde).error,
              "not a Selenium IDE project (it reads as a DevTools Recorder recording)");
    // A test name given with a recording that is not a Selenium IDE project is an error, not
    // ignored.
    EXPECT_EQ(importForeign(R"({"title":"t","steps":[]})", ImportFormat::Auto, "x").error,
              "a test name applies to Selenium IDE projects only");
    // A project needs at least one test, and the chosen test needs a "commands" member.
    EXPECT_EQ(importForeign(R"({"tests":[]})", ImportFormat::Auto).error, "the project has no test");
    EXPECT_EQ(importForeign(R"({"tests":[{"name":"t"}]})", ImportFormat::Auto).error, "the test 't' has no commands");
}

// A script file read back comes out in the form export writes. Whitespace before it and text after
// it are dropped. A type given as the string "7" becomes the number 7, and each object lists
// content before type.
TEST(ForeignImport, ScriptFileComesBackAsExportWritesIt) {
    const ImportResult result = importForeign(
        "\n [{\"type\":\"7\",\"content\":\"go\"},{\"content\":\"1\",\"type\":3}] tail", ImportFormat::Auto);
    EXPECT_EQ(result.format, ImportFormat::Script);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.scriptText, R"([{"content":"go","type":7},{"content":"1","type":3}])");
}

TEST(ForeignImport, FormatNamesRoundTrip) {
    // Each format's name must map back to the same format, Auto included.
    for (auto format : {ImportFormat::Auto, ImportFormat::Script, ImportFormat::DevTools, ImportFormat::SeleniumIde})
        EXPECT_EQ(importFormatFromName(importFormatName(format)), format);
    // A name that is not one of the formats gives nullopt rather than a default format.
    EXPECT_EQ(importFormatFromName("json"), std::nullopt);
}

} // namespace
} // namespace zelvane::script
