#pragma once
// What the end-to-end tests share: the system's Chromium and ChromeDriver, a headless browser with a
// fresh profile ended by its PID, a ChromeDriver attached to it through TChromeDriver, bounded polling.

#include "platform/port_probe.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "webdriver/chrome_driver.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using webdriver::TChromeDriver;

inline const char* const kChromium = "/usr/bin/chromium";
inline const char* const kChromeDriver = "/usr/bin/chromedriver";

// Polls condition every 50 ms until it holds or limit has passed.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Headless Chromium with a fresh profile folder; ended by its PID when destroyed.
class Browser {
public:
    ~Browser() { process_.terminate(); }

    // Starts the browser and waits (bounded) until its DevTools endpoint answers. Empty on success.
    std::string start() {
        profileFolder_.emplace("zelvane-e2e-profile");
        profileDir_ = profileFolder_->path();
        // Port 0: the browser picks a free port and names it in DevToolsActivePort, so no port can clash.
        const std::vector<std::string> args = {"--headless=new",
                                               "--no-sandbox",
                                               "--disable-gpu",
                                               "--disable-quic",
                                               "--no-first-run",
                                               "--disable-background-networking",
                                               "--disable-component-update",
                                               "--disable-sync",
                                               "--force-device-scale-factor=1",
                                               "--window-size=1024,768",
                                               "--user-data-dir=" + profileDir_.string(),
                                               "--remote-debugging-port=0",
                                               "about:blank"};
        platform::SpawnOptions options;
        options.stdoutPath = (profileDir_ / "chromium.log").string();
        std::string error;
        auto processSpawn = platform::Process::spawn(kChromium, args, options);
        error = processSpawn.message();
        process_ = processSpawn ? std::move(processSpawn).value() : platform::Process();
        if (!process_.valid())
            return "cannot start " + std::string(kChromium) + ": " + error;
        const fs::path portFile = profileDir_ / "DevToolsActivePort";
        const bool ready = waitUntil(
            [&] {
                if (!process_.running())
                    return true;
                std::ifstream in(portFile);
                int port = 0;
                if (!(in >> port) || port <= 0)
                    return false;
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(1);
                client.set_read_timeout(2);
                auto answer = client.Get("/json/version");
                if (!answer || answer->status != 200 || answer->body.find("\"Browser\"") == std::string::npos)
                    return false;
                port_ = port;
                return true;
            },
            20s);
        if (!process_.running())
            return "chromium exited during start-up (see " + options.stdoutPath + ")";
        if (!ready || port_ == 0)
            return "chromium's DevTools endpoint did not answer within 20 s";
        return {};
    }

    int port() const { return port_; }
    std::string devToolsPut(const std::string& path) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1);
        client.set_read_timeout(5);
        auto answer = client.Put(path.c_str());
        return answer && answer->status == 200 ? answer->body : std::string();
    }
    // How many page targets show this address.
    int pagesAt(const std::string& url) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1);
        client.set_read_timeout(5);
        auto answer = client.Get("/json/list");
        if (!answer || answer->status != 200)
            return -1;
        int count = 0;
        for (const auto& target : nlohmann::json::parse(answer->body, nullptr, false))
            if (target.is_object() && target.value("type", "") == "page" && target.value("url", "") == url)
                ++count;
        return count;
    }

private:
    platform::Process process_;
    std::optional<TempDir> profileFolder_; // removed after the browser has ended
    fs::path profileDir_;
    int port_ = 0;
};

// A ChromeDriver started through TChromeDriver and attached to the browser. Empty on success.
inline std::string attachDriver(TChromeDriver& driver, const Browser& browser) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A port picked free can be taken before the driver binds it; another port then.
        driver.TerminateWebDriver();
        driver.SetPort(platform::pickFreeLoopbackPort());
        driver.StartDriver(kChromeDriver, "");
        if (driver.WaitUntilReady(10s))
            break;
    }
    if (!driver.DriverIsRunning())
        return "chromedriver did not start";
    const std::string session =
        driver.NewSession(TChromeDriver::DebuggerAddressCapability("127.0.0.1:" + std::to_string(browser.port())));
    if (session.empty())
        return "NewSession failed: " + driver.ErrorMessage();
    return {};
}

} // namespace zelvane::test::e2e
