// The WebDriver client against the system's real Chromium and ChromeDriver: one headless browser with a
// fresh profile for the whole suite, attached through its remote-debugging address the way the runner
// attaches to a profile's browser, and pages served by the test itself on 127.0.0.1.

#include "chromium_fixture.h"
#include "platform/port_probe.h"
#include "platform/process.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"
#include "webdriver/bitmap.h"
#include "webdriver/chrome_driver.h"
#include "webdriver/test_png.h"
#include "webdriver/web_driver.h"
#include "webdriver/web_element.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace zelvane;
using namespace zelvane::webdriver;
using namespace zelvane::test::e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The form page has an id holding a quote and a backslash and a name holding a quote, for checking
// selector escaping. Its keydown handler copies the field into data-enter on Enter and cancels the
// event so the form is not submitted. The click handler writes "clicked:" plus the field value
// into #out. The red-on-red 80x40 button and margin 0 give the element screenshot a solid colour
// of known size.
const char* const kFormPage = R"HTML(<!DOCTYPE html>
<html><head><title>Form page</title>
<style>
body { margin: 0; }
#go { display: block; width: 80px; height: 40px; border: none; background: #ff0000; color: #ff0000; }
</style></head>
<body>
<form id="f" action="/submitted" method="get">
<input id="q" name="q" class="field wide" type="text" value="start">
<input id="odd" name='odd"name' type="text">
<button id="go" type="button">Go</button>
</form>
<div id="out"></div>
<p id='say"hi\'>quoted</p>
<ul><li>one</li><li>two</li><li>three</li></ul>
<a id="next" href="/long">Next page</a>
<iframe id="frame1" src="/inner" width="200" height="100"></iframe>
<script>
var q = document.getElementById('q'), out = document.getElementById('out');
q.addEventListener('keydown', function (e) {
  if (e.key === 'Enter') { out.setAttribute('data-enter', q.value); e.preventDefault(); }
});
document.getElementById('go').addEventListener('click', function () { out.textContent = 'clicked:' + q.value; });
</script>
</body></html>)HTML";

// Served at /inner and loaded by the form page's iframe frame1, so its #inside element is only
// found after switching into that frame.
const char* const kInnerPage = R"HTML(<!DOCTYPE html><html><body><p id="inside">inner text</p></body></html>)HTML";

// The 6000 px block makes the document far taller than the viewport, so the END key must scroll
// well past 4000 px to reach #bottom.
const char* const kLongPage = R"HTML(<!DOCTYPE html><html><body style="margin:0">
<div style="height:6000px">top</div><p id="bottom">bottom</p></body></html>)HTML";

// Routes requests by exact path only, so a query string or any other path gets the 404 page.
test::FakeResponse servePage(const test::RecordedRequest& request) {
    const std::string html = "text/html; charset=utf-8";
    if (request.path == "/form")
        return {200, kFormPage, html};
    if (request.path == "/inner")
        return {200, kInnerPage, html};
    if (request.path == "/long")
        return {200, kLongPage, html};
    return {404, "<html><body>not here</body></html>", html};
}

// The picture of a PNG file, read with libpng.
test::ReadPng readPngFile(const fs::path& path) {
    // Reads the whole file into bytes and decodes them with the test PNG reader, giving width,
    // height, format and packed RGB bytes.
    return test::readPng(test::readFileBytes(path.string()));
}

// Shared fixture for every test in this file. One Chromium, one attached TChromeDriver and one
// page server live in static members for the whole suite, so each test works on the same session
// and window, starting from whatever page the previous test left. That is why tests open their own
// page first, and why ClearClosesTheWindowAndEndsEverySession opens a new session before it ends.
// setupError_ carries the first setup failure into every test.
class Chromium : public ::testing::Test {
protected:
    // Runs once before the first test. When either executable is missing it records the reason and
    // creates nothing, which leaves pages_, browser_ and driver_ null. Otherwise it stops at the
    // first non-empty error from starting the browser or attaching the driver.
    static void SetUpTestSuite() {
        if (!fs::exists(kChromium) || !fs::exists(kChromeDriver)) {
            setupError_ = "Chromium or ChromeDriver is not installed";
            return;
        }
        pages_ = std::make_unique<test::FakeHttpServer>(servePage);
        browser_ = std::make_unique<Browser>();
        setupError_ = browser_->start();
        if (!setupError_.empty())
            return;
        driver_ = std::make_unique<TChromeDriver>();
        setupError_ = attachDriver(*driver_, *browser_);
    }

    // Resets in the reverse order of creation: the driver first while the browser still exists,
    // then the browser, then the page server.
    static void TearDownTestSuite() {
        driver_.reset(); // ends ChromeDriver
        browser_.reset();
        pages_.reset();
    }

    // Fails each test up front with the recorded reason, so no test dereferences a null driver_ or
    // pages_.
    void SetUp() override { ASSERT_TRUE(setupError_.empty()) << setupError_; }

    static std::string page(const std::string& path) { return pages_->baseUrl() + path; }
    static TChromeDriver& d() { return *driver_; }

    // Opens a page; a W3C driver answers the navigation once the page has loaded.
    static void open(const std::string& path) {
        // An error here aborts only this helper through ASSERT_FALSE, so callers still run their
        // own next lines.
        d().GetURL(page(path), false);
        ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    }
    // Runs the body with an empty argument list and returns the result as text.
    static std::string script(const std::string& body) { return d().ExecuteScript(body, "[]"); }

    // A new temporary folder for each test, holding its screenshot files.
    zelvane::test::TempDir shots_{"zelvane-e2e-shots"};

    // Static inline members need no definition outside the class and stay shared across all test
    // instances.
    static inline std::unique_ptr<test::FakeHttpServer> pages_;
    static inline std::unique_ptr<Browser> browser_;
    static inline std::unique_ptr<TChromeDriver> driver_;
    static inline std::string setupError_;
};

} // namespace

TEST_F(Chromium, NavigatesAndWaitsUntilThePageHasLoaded) {
    EXPECT_TRUE(d().W3C());
    // Navigates with the second argument true, then checks through readyState that the page had
    // fully loaded when the call returned.
    d().GetURL(page("/form"), true);
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(d().GetCurUrl(), page("/form"));
    EXPECT_EQ(script("return document.readyState"), "complete");
    EXPECT_NE(d().GetDocument().find("<title>Form page</title>"), std::string::npos);
}

TEST_F(Chromium, FindsElementsByEveryStrategy) {
    open("/form");
    const struct {
        const char* what;
        std::function<TWebElement()> find;
        const char* id;
    } cases[] = {
        {"id", [] { return d().FindElementByID("q"); }, "q"},
        {"id holding a quote and a backslash", [] { return d().FindElementByID(R"(say"hi\)"); }, R"(say"hi\)"},
        {"xpath", [] { return d().FindElementByXPath("//button[@id='go']"); }, "go"},
        {"link text", [] { return d().FindElementByLinkText("Next page"); }, "next"},
        {"tag name", [] { return d().FindElementByTag("iframe"); }, "frame1"},
        {"class name", [] { return d().FindElementByClassName("wide"); }, "q"},
        {"name", [] { return d().FindElement("name", "q"); }, "q"},
        {"name holding a quote", [] { return d().FindElement("name", R"(odd"name)"); }, "odd"},
    };
    // Each strategy must find the element whose id attribute equals the expected one. The element
    // data must also carry the key that W3C drivers use for element references.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TWebElement e = c.find();
        ASSERT_FALSE(e.IsEmpty()) << d().ErrorMessage();
        EXPECT_TRUE(e.W3C);
        EXPECT_NE(e.ElementData.find("element-6066-11e4-a52e-4f735466cecf"), std::string::npos);
        EXPECT_EQ(e.AttributeValue("id"), c.id);
    }

    // A failed lookup gives an empty element and leaves the driver's "no such element" error text
    // readable afterwards.
    const TWebElement missing = d().FindElementByID("nothing-here");
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_NE(d().ErrorMessage().find("no such element"), std::string::npos) << d().ErrorMessage();

    const TWebElements items = d().FindElementsByXPath("//li");
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    // ElementsData is a JSON array with one entry per match, here the three li items.
    EXPECT_EQ(nlohmann::json::parse(items.ElementsData).size(), 3u);
}

TEST_F(Chromium, TypedLineBreakArrivesAsEnter) {
    open("/form");
    const TWebElement q = d().FindElementByID("q");
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.AttributeValue("value"), "start");
    q.Clear();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    // The trailing control character must not land in the field's value. The page must see it as
    // an Enter key press instead, which the polled data-enter attribute shows.
    q.SendKey("hello\x13");
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(q.PropertyValue("value"), "hello");
    const TWebElement out = d().FindElementByID("out");
    // The attribute is polled for up to 5 s, since the key handler's effect may show up after
    // SendKey returns.
    EXPECT_TRUE(waitUntil([&] { return out.AttributeValue("data-enter") == "hello"; }, 5s));
    // The handler kept the form from being submitted.
    EXPECT_EQ(d().GetCurUrl(), page("/form"));
}

TEST_F(Chromium, ClickRunsTheButtonsHandler) {
    open("/form");
    const TWebElement q = d().FindElementByID("q");
    q.Clear();
    q.SendKey("abc");
    d().FindElementByID("go").Click();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_TRUE(
        waitUntil([] { return script("return document.getElementById('out').textContent") == "clicked:abc"; }, 5s));
    // Boolean properties come back as text, here "false".
    EXPECT_EQ(d().FindElementByID("go").PropertyValue("disabled"), "false");
}

TEST_F(Chromium, ScriptResultsComeBackAsText) {
    open("/form");
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"return 1 + 2", "3"},
        {"return 2.5", "2.5"},
        {"return true", "true"},
        {"return null", ""},
        {"return", ""},
        {R"(return 'a"b')", R"(a"b)"},
        {"return [1, 'x']", R"([1,"x"])"},
        {"return {a: 1, b: 'c'}", R"({"a":1,"b":"c"})"},
    };
    // Numbers and booleans come back in JSON form, strings without quotes, null or a bare return
    // as empty text, and arrays or objects as compact JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(script(c.script), c.result);
        EXPECT_FALSE(d().HasError()) << d().ErrorMessage();
    }
    // A thrown script error gives empty text, and the thrown message is kept in ErrorMessage.
    EXPECT_EQ(script("throw new Error('boom')"), "");
    EXPECT_NE(d().ErrorMessage().find("boom"), std::string::npos) << d().ErrorMessage();
}

TEST_F(Chromium, SwitchesIntoTheFrameAndBack) {
    open("/form");
    d().SwitchToFrame("frame1");
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    const TWebElement inside = d().FindElementByID("inside");
    ASSERT_FALSE(inside.IsEmpty()) << d().ErrorMessage();
    EXPECT_EQ(script("return document.getElementById('inside').textContent"), "inner text");

    d().SwitchToParentFrame();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_TRUE(d().FindElementByID("inside").IsEmpty());
    EXPECT_FALSE(d().FindElementByID("q").IsEmpty());

    // A frame that is not there: nothing is switched.
    d().SwitchToFrame("no-such-frame");
    // After a failed switch the driver is still in the top document, so q is still found there.
    EXPECT_FALSE(d().FindElementByID("q").IsEmpty());
}

TEST_F(Chromium, EndKeyOnTheActiveElementScrollsToTheBottom) {
    open("/long");
    EXPECT_EQ(script("return window.scrollY"), "0");
    // The active element of the freshly opened long page receives the END key.
    const TWebElement active = d().SwitchToActive_element();
    ASSERT_FALSE(active.IsEmpty()) << d().ErrorMessage();
    active.SendKey_END();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    // 4000 is below the 6000 px block minus any viewport height, so reaching the bottom always
    // passes. The message reports the actual scrollY when it does not.
    EXPECT_TRUE(waitUntil([] { return script("return window.scrollY > 4000") == "true"; }, 5s))
        << "scrollY " << script("return window.scrollY");
}

TEST_F(Chromium, CookiesAreAddedReadAndDeleted) {
    open("/form");
    d().DeleteAllCookie();
    d().AddCookie("flavour", "oat");
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    d().AddCookie("size", "large");
    // Names match case-sensitively: "FLAVOUR" finds nothing.
    EXPECT_EQ(d().GetCookieByName("flavour"), "oat");
    EXPECT_EQ(d().GetCookieByName("FLAVOUR"), "");
    const std::string all = d().GetAllCookie();
    EXPECT_NE(all.find("flavour=oat"), std::string::npos) << all;
    EXPECT_NE(all.find("size=large"), std::string::npos) << all;
    // GetAllCookie joins name=value pairs with "; ", as in a Cookie header.
    EXPECT_NE(all.find("; "), std::string::npos) << all;
    d().DeleteCookie("flavour");
    EXPECT_EQ(d().GetCookieByName("flavour"), "");
    EXPECT_EQ(d().GetCookieByName("size"), "large");
    d().DeleteAllCookie();
    // With no cookies left the JSON form is an empty array.
    EXPECT_EQ(d().GetAllCookieJsonArray(), "[]");
}

TEST_F(Chromium, PageScreenshotHasTheViewportsSize) {
    // Resizes the current window before navigating, then checks that the outer width took the 900.
    const std::string handle = d().GetCurrentWindowHandle();
    ASSERT_FALSE(handle.empty()) << d().ErrorMessage();
    d().Set_Window_Size(900, 700, handle);
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(script("return window.outerWidth"), "900");
    open("/form");

    const fs::path file = shots_.path() / "page.bmp"; // PNG data whatever the name says
    d().ScreenShot(file.string());
    const auto png = readPngFile(file);
    // A page screenshot covers the viewport, so the PNG size must equal innerWidth and
    // innerHeight, in RGB without alpha.
    const auto viewport = nlohmann::json::parse(script("return [window.innerWidth, window.innerHeight]"));
    EXPECT_EQ(png.width, viewport[0].get<int>());
    EXPECT_EQ(png.height, viewport[1].get<int>());
    EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));

    // The Bitmap overload must give the same dimensions as the saved PNG.
    Bitmap bmp;
    d().ScreenShot(bmp);
    EXPECT_EQ(bmp.width(), png.width);
    EXPECT_EQ(bmp.height(), png.height);
}

TEST_F(Chromium, ElementScreenshotsShowTheElement) {
    open("/form");
    const TWebElement go = d().FindElementByID("go");
    ASSERT_FALSE(go.IsEmpty());
    // Location returns the element rect as JSON with fractional sizes, cast down to the CSS 80x40.
    const auto rect = nlohmann::json::parse(go.Location());
    const int width = static_cast<int>(rect["width"].get<double>());
    const int height = static_cast<int>(rect["height"].get<double>());
    ASSERT_EQ(width, 80);
    ASSERT_EQ(height, 40);

    const fs::path file = shots_.path() / "button.png";
    go.ScreenShot(file.string());
    const auto png = readPngFile(file);
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    // The red button fills the cut: its middle pixel is red.
    const size_t middle = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    // The middle pixel's byte offset is (row * width + column) * 3 for RGB. For 80x40 this is (20
    // * 80 + 40) * 3 = 4920.
    EXPECT_GT(png.rgb[middle], 200);
    EXPECT_LT(png.rgb[middle + 1], 50);
    EXPECT_LT(png.rgb[middle + 2], 50);

    // ScreenShot2 builds the cut itself, so its size may differ from the CSS size by one pixel.
    Bitmap own;
    go.ScreenShot2(own);
    EXPECT_NEAR(own.width(), width, 1);
    EXPECT_NEAR(own.height(), height, 1);
    const Rgb centre = own.pixel(own.width() / 2, own.height() / 2);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 50);
}

TEST_F(Chromium, ClearClosesTheWindowAndEndsEverySession) {
    open("/form");
    // A second page keeps the browser alive, so a new session can be opened for the tests that follow.
    ASSERT_FALSE(browser_->devToolsPut("/json/new?about:blank").empty());
    ASSERT_EQ(browser_->pagesAt(page("/form")), 1);

    // Clear must close the form window and end the session. After it, scripts return empty text
    // with an error set.
    d().Clear();
    EXPECT_EQ(d().GetAllSession(), "[]");
    EXPECT_EQ(script("return 1"), "");
    EXPECT_TRUE(d().HasError());
    EXPECT_TRUE(waitUntil([] { return browser_->pagesAt(page("/form")) == 0; }, 5s));

    // Reattaches through the browser's debugging address, giving the shared driver a live session
    // for any later test.
    const std::string session =
        d().NewSession(TChromeDriver::DebuggerAddressCapability("127.0.0.1:" + std::to_string(browser_->port())));
    EXPECT_FALSE(session.empty()) << d().ErrorMessage();
}
