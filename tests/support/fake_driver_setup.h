#pragma once
// What a run needs to attach a driver to a profile's browser when there is no browser: a program folder,
// the browser's debugger endpoint (answers /json/version with `version`, has no page targets), a fake
// WebDriver server that plays the browser (browserAnswer), and, copied into the program folder on request,
// the fake driver executable of the runner tests (tests/runner/fake_chromedriver.cpp), which passes every
// request on to that WebDriver server and notes its process ID and command line in driver-args.txt.
// The fake driver finds both through environment variables, so one set-up serves a process at a time.

#include "support/environment.h"
#include "support/fake_http_server.h"
#include "support/fake_webdriver.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::test {

inline constexpr const char* kChrome104Version = R"({"Browser":"Chrome/104.0.5112.81"})";

class FakeDriverSetup {
public:
    // driverExecutable: the fake driver the build made; executableSuffix: the system's (".exe" on Windows).
    FakeDriverSetup(std::filesystem::path driverExecutable, std::string executableSuffix, const std::string& folderStem,
                    std::string versionAnswer = kChrome104Version)
        : driverExecutable_(std::move(driverExecutable)), executableSuffix_(std::move(executableSuffix)),
          programFolder{folderStem}, version(std::move(versionAnswer)) {
        setEnv("ZELVANE_FAKE_DRIVER_UPSTREAM", "127.0.0.1:" + std::to_string(webDriver.port()));
        setEnv("ZELVANE_FAKE_DRIVER_ARGS", (programDir / "driver-args.txt").string());
    }
    FakeDriverSetup(const FakeDriverSetup&) = delete;
    FakeDriverSetup& operator=(const FakeDriverSetup&) = delete;

    // Copies the fake driver in as name and the system's executable suffix; its path.
    std::string installDriver(const std::string& name) const {
        const auto target = programDir / (name + executableSuffix_);
        std::filesystem::copy_file(driverExecutable_, target);
        return target.string();
    }

    std::string debuggerUrl() const { return browser.baseUrl(); }
    std::string debuggerAddress() const { return "127.0.0.1:" + std::to_string(browser.port()); }
    // The local API's answer to a start request whose browser is this one.
    std::string startAnswer() const { return R"({"status":"OK","value":")" + debuggerUrl() + "\"}"; }

    // The command lines the fake driver was started with (without its program path), in order.
    std::vector<std::string> driverArgs() const {
        std::vector<std::string> out;
        for (const std::string& line : driverLines())
            out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    // The process IDs of the fake drivers started, in order.
    std::vector<long> driverPids() const {
        std::vector<long> out;
        for (const std::string& line : driverLines())
            out.push_back(std::stol(line));
        return out;
    }

private:
    std::vector<std::string> driverLines() const {
        std::ifstream in(programDir / "driver-args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path driverExecutable_;
    std::string executableSuffix_;

public:
    TempDir programFolder;
    const std::filesystem::path& programDir = programFolder.path();
    std::string version;
    FakeWebDriver webDriver{browserAnswer};
    FakeHttpServer browser{[this](const RecordedRequest& r) {
        return r.path == "/json/version" ? FakeResponse{200, version} : FakeResponse{200, "[]"};
    }};
};

} // namespace zelvane::test
