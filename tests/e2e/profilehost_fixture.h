#pragma once
// Starts the built profilehost on an ephemeral loopback port with a data folder of its own, for tests
// that need the local profile client stand-in and a real Chromium. Ends it (SIGTERM, which also ends
// its browsers) in the destructor.

#include "base/number_text.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test {

// True once condition holds, checked every 100 ms for at most bound.
inline bool becomesTrue(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Processes whose command line or environment holds marker, other than the ones in except.
inline std::vector<std::string> processesWith(const std::string& marker, const std::vector<int>& except = {}) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        if (pid == ::getpid() || std::find(except.begin(), except.end(), pid) != except.end())
            continue;
        std::string cmdline = readText(entry.path() / "cmdline");
        const std::string environment = readText(entry.path() / "environ");
        if (cmdline.find(marker) == std::string::npos && environment.find(marker) == std::string::npos)
            continue;
        // A zombie has already ended; only its parent has not reaped it yet.
        const std::string stat = readText(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            continue;
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        found.push_back(name + ": " + cmdline);
    }
    return found;
}

class ProfileHost {
public:
    explicit ProfileHost(std::vector<std::string> extraArgs = {}) {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", (dir_ / "data").string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        platform::SpawnOptions options;
        options.stdoutPath = (dir_ / "profilehost.log").string();
        auto processSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/profilehost", args, options);
        error_ = processSpawn.message();
        process_ = processSpawn ? std::move(processSpawn).value() : platform::Process();
        const std::string marker = "profilehost listening on http://127.0.0.1:";
        for (int i = 0; i < 300 && process_.valid() && port_ == 0; ++i) {
            const std::string log = readText(dir_ / "profilehost.log");
            if (auto at = log.find(marker); at != std::string::npos) {
                auto end = log.find('\n', at);
                if (end != std::string::npos)
                    port_ = static_cast<int>(
                        base::parseWholeNumber(log.substr(at + marker.size(), end - at - marker.size()))
                            .value_or(0));
            }
            if (port_ == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ProfileHost() { process_.terminate(std::chrono::milliseconds(15000)); }
    ProfileHost(const ProfileHost&) = delete;
    ProfileHost& operator=(const ProfileHost&) = delete;

    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    std::string log() const { return readText(dir_ / "profilehost.log"); }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path dataDir() const { return dir_ / "data"; }
    platform::Process& process() { return process_; }

    // GET path on the host; the answer body, or nothing when the request failed.
    std::optional<std::string> get(const std::string& pathAndQuery, int readSeconds = 30) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(readSeconds, 0);
        client.set_url_encode(false); // paths here are already encoded
        auto res = client.Get(pathAndQuery.c_str());
        if (!res)
            return std::nullopt;
        return res->body;
    }
    nlohmann::json getJson(const std::string& pathAndQuery) const {
        auto body = get(pathAndQuery);
        return body ? nlohmann::json::parse(*body, nullptr, false) : nlohmann::json();
    }

private:
    TempDir folder_{"zelvane-profilehost"}; // outlives the process, which writes into it
    const std::filesystem::path& dir_ = folder_.path();
    platform::Process process_;
    std::string error_;
    int port_ = 0;
};

// True when the DevTools endpoint on port answers /json/version.
inline bool devToolsAnswers(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1, 0);
    client.set_read_timeout(3, 0);
    auto res = client.Get("/json/version");
    return res && res->status == 200;
}

// The port of a debugger URL "http://127.0.0.1:PORT"; 0 when it is not one.
inline int debuggerPort(const std::string& value) {
    const std::string prefix = "http://127.0.0.1:";
    if (value.rfind(prefix, 0) != 0)
        return 0;
    return static_cast<int>(base::parseWholeNumber(value.substr(prefix.size())).value_or(0));
}

} // namespace zelvane::test
