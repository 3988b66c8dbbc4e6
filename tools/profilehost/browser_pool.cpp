#include "browser_pool.h"

#include "platform/text_util.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <system_error>

namespace zelvane::profilehost {

namespace {

using Clock = std::chrono::steady_clock;

// The port Chromium chose for --remote-debugging-port=0, from the file it writes into its data folder.
int readActivePort(const std::filesystem::path& userDataDir) {
    std::ifstream in(userDataDir / "DevToolsActivePort");
    std::string line;
    if (!in || !std::getline(in, line))
        return 0;
    auto port = platform::parseWholeNumber(platform::trimBlanks(line));
    return port && *port > 0 && *port < 65536 ? static_cast<int>(*port) : 0;
}

bool versionAnswers(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 500'000);
    client.set_read_timeout(2, 0);
    auto res = client.Get("/json/version");
    return res && res->status == 200 && res->body.find("\"Browser\"") != std::string::npos;
}

} // namespace

std::string profileFolderName(const std::string& profileId) {
    return "profile-" + platform::percentEncode(profileId);
}

Launcher::Launcher() : thread_([this] { run(); }) {}

Launcher::~Launcher() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Launcher::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

platform::Process Launcher::spawn(const std::string& program, const std::vector<std::string>& args,
                                  const platform::SpawnOptions& options, std::string* error) {
    std::packaged_task<platform::Process()> task(
        [&] { return platform::Process::spawn(program, args, options, error); });
    auto result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        if (quit_) {
            if (error)
                *error = "the host is shutting down";
            return {};
        }
        tasks_.emplace_back([&task] { task(); });
    }
    wake_.notify_all();
    return result.get();
}

BrowserPool::BrowserPool(BrowserOptions options) : options_(std::move(options)) {}

BrowserPool::~BrowserPool() {
    stopAll();
}

StartResult BrowserPool::start(const std::string& profileId) {
    std::lock_guard lock(mutex_);
    if (auto it = browsers_.find(profileId); it != browsers_.end()) {
        if (it->second.process.running())
            return {true, it->second.port, {}};
        browsers_.erase(it); // it ended by itself (or through its window): start it afresh
    }
    const auto userDataDir = options_.dataDir / profileFolderName(profileId);
    std::error_code ec;
    std::filesystem::create_directories(userDataDir, ec);
    if (ec)
        return {false, 0, "cannot create the profile folder: " + ec.message()};
    std::filesystem::remove(userDataDir / "DevToolsActivePort", ec);

    std::vector<std::string> args;
    if (!options_.headful)
        args.push_back("--headless=new");
    for (const char* flag : {"--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--no-default-browser-check", "--disable-dev-shm-usage", "--remote-debugging-port=0"})
        args.emplace_back(flag);
    args.push_back("--user-data-dir=" + userDataDir.string());
    args.emplace_back("about:blank");

    platform::SpawnOptions spawnOptions;
    spawnOptions.dieWithParent = true; // the launcher thread lives as long as the pool
    spawnOptions.stdoutPath = (options_.dataDir / (profileFolderName(profileId) + ".log")).string();
    std::string error;
    Browser browser;
    browser.process = launcher_.spawn(options_.browserPath, args, spawnOptions, &error);
    if (!browser.process.valid())
        return {false, 0, "cannot start the browser: " + error};
    if (!waitUntilReady(browser, userDataDir, error)) {
        browser.process.terminate();
        return {false, 0, error};
    }
    const int port = browser.port;
    browsers_.emplace(profileId, std::move(browser));
    return {true, port, {}};
}

bool BrowserPool::waitUntilReady(Browser& browser, const std::filesystem::path& userDataDir, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    while (Clock::now() < deadline) {
        if (!browser.process.running()) {
            error = "the browser ended during start-up (see " + userDataDir.string() + ".log)";
            return false;
        }
        if (browser.port == 0)
            browser.port = readActivePort(userDataDir);
        if (browser.port != 0 && versionAnswers(browser.port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error = "the browser's DevTools endpoint did not answer within " + std::to_string(options_.startTimeoutMs) + " ms";
    return false;
}

bool BrowserPool::stop(const std::string& profileId) {
    std::lock_guard lock(mutex_);
    auto it = browsers_.find(profileId);
    if (it == browsers_.end())
        return false;
    it->second.process.terminate(std::chrono::milliseconds(5000));
    browsers_.erase(it);
    return true;
}

void BrowserPool::stopAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, browser] : browsers_)
        browser.process.terminate(std::chrono::milliseconds(5000));
    browsers_.clear();
}

int BrowserPool::browserPid(const std::string& profileId) {
    std::lock_guard lock(mutex_);
    auto it = browsers_.find(profileId);
    return it != browsers_.end() && it->second.process.running() ? it->second.process.pid() : 0;
}

} // namespace zelvane::profilehost
