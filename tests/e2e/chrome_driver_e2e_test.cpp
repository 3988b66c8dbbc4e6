// The driver core, the browser-level commands the element tests leave out and the ChromeDriver process,
// against the system's real Chromium and ChromeDriver: one headless browser with a fresh profile on a
// picked remote-debugging port, a driver started through TChromeDriver and attached by debugger address.
// Every command here is one a W3C driver must accept in the form this client sends.

#include "chromium_fixture.h"
#include "platform/port_probe.h"
#include "platform/process.h"
#include "support/fake_http_server.h"
#include "webdriver/chrome_driver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace zelvane;
using namespace zelvane::webdriver;
using namespace zelvane::test::e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const char* const kPage = R"HTML(<!DOCTYPE html><html><head><title>core</title></head>
<body><input id="q" value="v"><iframe id="inner" src="/inner"></iframe></body></html>)HTML";

// Fixture for the whole suite: one fake site, one browser and one attached driver are built once
// and shared, so every test runs on the same session and must undo settings such as the implicit
// wait.
class ChromeDriverCore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // When either binary is missing, setupError_ is set and SetUp then fails each test with
        // that message, so no test reaches the null browser or driver.
        if (!fs::exists(kChromium) || !fs::exists(kChromeDriver)) {
            setupError_ = "Chromium or ChromeDriver is not installed";
            return;
        }
        // Serves a paragraph with id "in" for "/inner" and kPage for any other path, so "/page"
        // returns kPage and its iframe loads "/inner" from the same server.
        site_ = std::make_unique<test::FakeHttpServer>([](const test::RecordedRequest& r) {
            if (r.path == "/inner")
                return test::FakeResponse{200, "<p id='in'>inner</p>", "text/html"};
            return test::FakeResponse{200, kPage, "text/html"};
        });
        browser_ = std::make_unique<Browser>();
        // start() returns an empty string on success; any text is the reason it failed.
        setupError_ = browser_->start();
        if (!setupError_.empty())
            return;
        driver_ = std::make_unique<TChromeDriver>();
        setupError_ = attachDriver(*driver_, *browser_);
    }
    // The driver goes first so its session and process end while the browser is still up; the site
    // goes last.
    static void TearDownTestSuite() {
        driver_.reset();
        browser_.reset();
        site_.reset();
    }
    void SetUp() override { ASSERT_TRUE(setupError_.empty()) << setupError_; }

    // Capability that attaches a new session to the same browser through its DevTools port.
    static std::string address() {
        return TChromeDriver::DebuggerAddressCapability("127.0.0.1:" + std::to_string(browser_->port()));
    }
    static TChromeDriver& d() { return *driver_; }

    static inline std::unique_ptr<test::FakeHttpServer> site_;
    static inline std::unique_ptr<Browser> browser_;
    static inline std::unique_ptr<TChromeDriver> driver_;
    static inline std::string setupError_;
};

TEST_F(ChromeDriverCore, SessionIsW3CAndListed) {
    EXPECT_TRUE(d().W3C());
    EXPECT_NE(d().GetDriverPID(), 0u);
    const std::string sessions = d().GetAllSession();
    EXPECT_FALSE(d().HasError()) << d().ErrorMessage();
    // The listing must hold this session's id in the exact form "id":"<id>".
    EXPECT_NE(sessions.find("\"id\":\"" + d().SessionID() + "\""), std::string::npos) << sessions;
}

TEST_F(ChromeDriverCore, NavigationReadsBackTheAddress) {
    d().GetURL(site_->baseUrl() + "/page", true);
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    // The address read back must match the typed one exactly, so a normalised form such as an
    // added slash would fail.
    EXPECT_EQ(d().GetCurUrl(), site_->baseUrl() + "/page");
    d().Refresh();
    EXPECT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_NE(d().GetDocument().find("<title>core</title>"), std::string::npos);
}

TEST_F(ChromeDriverCore, EveryTimeoutFormTakesEffect) {
    // The driver's own report of the session's timeouts shows each value arriving.
    const auto timeouts = [] {
        // Reads the session's timeouts straight from the driver with a GET, so each check sees the
        // stored value and not a cached one.
        return d().ProcResponse(d().ExecuteCommand(cGet, d().Host() + "/session/" + d().SessionID() + "/timeouts"));
    };
    d().Implicitly_Wait(4000);
    EXPECT_FALSE(d().HasError()) << "implicit: " << d().ErrorMessage();
    EXPECT_NE(timeouts().find("\"implicit\":4000"), std::string::npos) << timeouts();
    d().PageLoadTimeout(60000);
    EXPECT_FALSE(d().HasError()) << "page load: " << d().ErrorMessage();
    EXPECT_NE(timeouts().find("\"pageLoad\":60000"), std::string::npos) << timeouts();
    d().SetTimeOutEx(45000); // its answer is not read
    EXPECT_NE(timeouts().find("\"pageLoad\":45000"), std::string::npos) << timeouts();
    // Resets the implicit wait so later tests on the shared session do not wait 4 s on each failed
    // lookup.
    d().Implicitly_Wait(0);
}

TEST_F(ChromeDriverCore, WindowHandleAndSize) {
    const std::string handle = d().GetCurrentWindowHandle();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_FALSE(handle.empty());
    d().Set_Window_Size(640, 480, handle);
    EXPECT_FALSE(d().HasError()) << d().ErrorMessage();
    // The script result comes back as text, so the width is compared as "640".
    EXPECT_EQ(d().ExecuteScript("return window.outerWidth"), "640");
}

TEST_F(ChromeDriverCore, FrameSwitchAndScripts) {
    d().GetURL(site_->baseUrl() + "/page", true);
    d().SwitchToFrame("inner");
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(d().ExecuteScript("return document.getElementById('in') ? 'inner' : 'top'"), "inner");
    d().SwitchToParentFrame();
    ASSERT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(d().ExecuteScript("return document.getElementById('in') ? 'inner' : 'top'"), "top");
    // The last script argument is the driver's completion callback; calling it ends the async
    // script.
    d().ExecuteScriptByASync("window.__done = 7; arguments[arguments.length - 1]();");
    EXPECT_FALSE(d().HasError()) << d().ErrorMessage();
    EXPECT_EQ(d().ExecuteScript("return window.__done"), "7");
    EXPECT_EQ(d().ExecuteScript("return 2.5"), "2.5");
    // Object results come back as compact JSON text.
    EXPECT_EQ(d().ExecuteScript("return {a: [1, 'x']}"), R"({"a":[1,"x"]})");
    // A thrown error gives an empty result and leaves the message, including "boom", in
    // ErrorMessage().
    EXPECT_EQ(d().ExecuteScript("throw new Error('boom')"), "");
    EXPECT_NE(d().ErrorMessage().find("boom"), std::string::npos);
}

TEST_F(ChromeDriverCore, SecondSessionOnTheSameBrowserAndQuit) {
    TChromeDriver second;
    // Sharing the port makes this object talk to the suite's ChromeDriver process instead of
    // starting one.
    second.SetPort(d().Port());
    const std::string id = second.NewSession(address());
    ASSERT_FALSE(id.empty()) << second.ErrorMessage();
    EXPECT_NE(id, d().SessionID());
    second.Quit();
    EXPECT_EQ(second.SessionID(), "");
    // Putting back the ended id shows that Quit ended the session in the driver, not just in this
    // object.
    second.SetSessionID(id);
    EXPECT_EQ(second.GetCurUrl(), "");
    EXPECT_NE(second.ErrorMessage().find("invalid session id"), std::string::npos) << second.ErrorMessage();
    EXPECT_FALSE(second.DriverIsRunning()) << "the second object started no driver";
}

TEST_F(ChromeDriverCore, DestroyingTheDriverObjectEndsItsProcess) {
    int pid = 0;
    {
        TChromeDriver own;
        // A port of its own keeps this driver from clashing with the suite's driver.
        own.SetPort(platform::pickFreeLoopbackPort());
        own.StartDriver(kChromeDriver, "");
        ASSERT_TRUE(own.WaitUntilReady());
        pid = static_cast<int>(own.GetDriverPID());
        // Signal 0 sends nothing and only checks that the process exists; after the scope the
        // destructor must have ended it, so the same call then fails.
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace
