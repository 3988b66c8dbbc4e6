#pragma once
// A fake WebDriver endpoint for the webdriver tests (shared by the driver, browser-command and element
// tests): answers "METHOD path" from a table, everything else with {"value":null}, and records every
// request. Also: a TWebDriver with a trivial NewSession for tests of the base class, and the test
// environment that holds curl's global initialisation for the whole webdriver test executable.

#include "platform/curl_global.h"
#include "support/fake_http_server.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelvane::test {

class FakeWebDriver {
public:
    FakeWebDriver() : server_([this](const RecordedRequest& r) { return answer(r); }) {}

    // Answers method + path (path without the query) with body and status.
    void on(const std::string& method, const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        table_[method + " " + path] = {status, std::move(body)};
    }
    // Answers every request not in the table with body.
    void otherwise(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        fallback_ = {status, std::move(body)};
    }
    // Answers method + path with the given bodies in turn, the last one repeating.
    void sequence(const std::string& method, const std::string& path, std::vector<std::string> bodies) {
        std::lock_guard lock(mutex_);
        sequences_[method + " " + path] = std::move(bodies);
    }

    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    void clearRequests() { server_.clearRequests(); }
    int port() const { return server_.port(); }
    std::string base() const { return server_.baseUrl(); }

private:
    FakeResponse answer(const RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        const std::string key = r.method + " " + r.path;
        if (auto s = sequences_.find(key); s != sequences_.end() && !s->second.empty()) {
            std::string body = s->second.front();
            if (s->second.size() > 1)
                s->second.erase(s->second.begin());
            return {200, body};
        }
        if (auto it = table_.find(key); it != table_.end())
            return {it->second.first, it->second.second};
        return {fallback_.first, fallback_.second};
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> table_;
    std::map<std::string, std::vector<std::string>> sequences_;
    std::pair<int, std::string> fallback_{200, R"({"value":null})"};
    FakeHttpServer server_;
};

// TWebDriver itself leaves NewSession to a descendant.
class PlainDriver : public webdriver::TWebDriver {
public:
    std::string NewSession(const std::string&) override { return {}; }
    void setW3C(bool w3c) { FW3C = w3c; }
};

// Points driver at the fake with the given session and dialect flag.
template <typename Driver> void attach(Driver& driver, const FakeWebDriver& fake, const std::string& session = "S1") {
    driver.SetPort(fake.port());
    driver.SetSessionID(session);
}

// A scratch folder with fake driver executables: shell scripts that write their argv (program name
// first, one a line) to the file "argv" beside them and then stay alive until ended.
class FakeDriverFolder {
public:
    explicit FakeDriverFolder(const std::string& tag) {
        dir_ = std::filesystem::temp_directory_path() / ("wdcore-" + std::to_string(::getpid()) + "-" + tag);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~FakeDriverFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FakeDriverFolder(const FakeDriverFolder&) = delete;
    FakeDriverFolder& operator=(const FakeDriverFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // body runs after the argv is written; the default keeps the process alive.
    std::string makeScript(const std::string& name, const std::string& body = "exec sleep 60") {
        const auto path = dir_ / name;
        const std::string tmp = (dir_ / "argv.tmp").string();
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << tmp << "'\nmv '" << tmp << "' '"
                            << (dir_ / "argv").string() << "'\n"
                            << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    // The argv a script recorded; waits (bounded) for the child to write it.
    std::vector<std::string> recordedArgv() const {
        const auto file = dir_ / "argv";
        for (int i = 0; i < 5000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void forgetArgv() const { std::filesystem::remove(dir_ / "argv"); }

private:
    std::filesystem::path dir_;
};

} // namespace zelvane::test
