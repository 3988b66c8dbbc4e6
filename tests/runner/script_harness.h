/*
 * Gives each script test one ready fixture. The constructor starts the fake WebDriver, local API
 * and DevTools servers and opens a driver session on them. run builds a ScriptContext from the
 * members and hands the parsed script to RunScript, and the effects land in result, observer,
 * sleeper and the servers' recorded requests for the test to read. Any std::exception only sets
 * threw, so a test can still inspect what happened before it.
 */
#pragma once
// Runs scripts through the interpreter against a fake WebDriver server with an open session "s1", a fake
// local API (stop requests answer "stopped") and a fake DevTools endpoint without pages; pauses are
// recorded and every random part is 0.

#include "platform/http_client.h"
#include "runner/action_interpreter.h"
#include "support/fake_profile_service.h"
#include "support/fake_webdriver.h"
#include "support/recording_sleeper.h"
#include "support/temp_dir.h"
#include "webdriver/chrome_driver.h"

#include "recording_observer.h"

#include <atomic>
#include <filesystem>

namespace zelvane::test {

struct ScriptHarness {
    FakeWebDriver webDriver{browserAnswer};
    FakeProfileService localApi;
    FakeHttpServer devTools{[](const RecordedRequest&) { return FakeResponse{200, "[]"}; }};
    webdriver::TChromeDriver driver;
    RecordingObserver observer;
    RecordingSleeper sleeper;
    runner::RandomSource random = [](int) { return 0; };
    std::atomic<bool> terminated{false};
    TempDir programFolder{"zelvane-script"};
    // This reference is bound to programFolder's path during construction, and members initialize
    // in declaration order, so programFolder must stay declared above it.
    const std::filesystem::path& programDir = programFolder.path();
    runner::ProfileResult result;
    bool threw = false;
    bool screenshotOnFailure = false;

    ScriptHarness() {
        localApi.onStop(FakeResponse{200, "stopped", "text/plain"});
        driver.SetPort(webDriver.port());
        driver.SetSleeper(sleeper);
        driver.NewSession(webdriver::TChromeDriver::DebuggerAddressCapability("127.0.0.1:1"));
        // The session request is cleared here, so driverRequests lists only what the script itself
        // sends.
        webDriver.clearRequests();
    }

    void run(const std::string& scriptText, const std::string& profileId = "p1") {
        // The program folder is passed with a path separator appended, and every log line goes to
        // the observer.
        runner::ScriptContext context{driver,
                                      profileId,
                                      "127.0.0.1",
                                      devTools.port(),
                                      "127.0.0.1",
                                      static_cast<std::uint16_t>(localApi.port()),
                                      programDir.string() + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)),
                                      [this](const std::string& line) { observer.log(line); },
                                      sleeper,
                                      random,
                                      terminated,
                                      observer,
                                      screenshotOnFailure};
        try {
            runner::RunScript(runner::ReadScript(scriptText), context, result);
        } catch (const std::exception&) {
            threw = true;
        }
    }

    // "METHOD path" of every request the WebDriver server got.
    std::vector<std::string> driverRequests() const {
        std::vector<std::string> out;
        for (const auto& r : webDriver.requests())
            out.push_back(r.method + " " + r.path);
        return out;
    }
    // Gives the step outcomes joined by commas, e.g. "ok,not-found" for two steps, and "" when no
    // step ran.
    std::string outcomes() const {
        std::string out;
        for (const auto& step : result.steps)
            out += std::string(out.empty() ? "" : ",") + runner::stepOutcomeName(step.outcome);
        return out;
    }
};

} // namespace zelvane::test
