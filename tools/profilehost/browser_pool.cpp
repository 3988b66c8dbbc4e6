/*
 * Starts and tracks one Chromium per profile and hands out its remote-debugging port. start()
 * reserves a Slot in browsers_ under mutex_, then runs launch() without the lock: launch() spawns
 * the browser through the Launcher's single thread and waitUntilReady() polls the
 * DevToolsActivePort file and /json/version. The slot is then published or removed under the lock,
 * and changed_ is signalled. stop() and stopAll() mark starting slots cancelled and wait on
 * changed_, then move the processes out and end them with endBrowser() after releasing the lock.
 */
#include "browser_pool.h"

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "base/url_text.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <system_error>

namespace zelvane::profilehost {

namespace {

using Clock = std::chrono::steady_clock;

// The port Chromium chose for --remote-debugging-port=0, from the file it writes into its data folder.
int readActivePort(const std::filesystem::path& userDataDir) {
    // Chromium writes the chosen port on the first line of this file; launch() deletes any old
    // copy before spawning, so a port read here belongs to this browser.
    std::ifstream in(userDataDir / "DevToolsActivePort");
    std::string line;
    if (!in || !std::getline(in, line))
        return 0;
    auto port = base::parseWholeNumber(base::trimBlanks(line));
    // Out-of-range or unparsable text gives 0, for example "0" or "70000". waitUntilReady() treats
    // 0 as "not known yet" and reads the file again on its next poll.
    return port && *port > 0 && *port < 65536 ? static_cast<int>(*port) : 0;
}

// Readiness means /json/version answers 200 with a "Browser" key. The 0.5 s connect and 2 s read
// timeouts keep each poll of waitUntilReady() short.
bool versionAnswers(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 500'000);
    client.set_read_timeout(2, 0);
    auto res = client.Get("/json/version");
    return res && res->status == 200 && res->body.find("\"Browser\"") != std::string::npos;
}

// Ends a browser and whatever is left of its process group (utility and renderer processes outlive the
// main process for a moment otherwise). The group keeps its id while any member lives, so it cannot
// name someone else's processes.
void endBrowser(platform::Process& process) {
    // The pid is taken before terminate() so the group can still be named afterwards. An empty
    // Process gives 0, which skips the group kill.
    const int pid = process.valid() ? process.pid() : 0;
    process.terminate(std::chrono::milliseconds(5000));
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}

} // namespace

std::string profileFolderName(const std::string& profileId) {
    return "profile-" + base::percentEncode(profileId);
}

// thread_ is declared after mutex_, wake_, tasks_ and quit_, so those are built before run()
// starts using them.
Launcher::Launcher() : thread_([this] { run(); }) {}

Launcher::~Launcher() {
    {
        std::lock_guard lock(mutex_);
        // quit_ is set under the lock so the wait predicate in run() cannot miss it between its
        // check and its sleep.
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
            // The loop returns only when quit_ is set and the queue is empty, so a spawn queued
            // before shutdown still runs and its caller still gets an answer.
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The task runs outside the lock so other callers can queue spawns meanwhile.
        task();
    }
}

base::Result<platform::Process> Launcher::spawn(const std::string& program, const std::vector<std::string>& args,
                                                    const platform::SpawnOptions& options) {
    // The task and the arguments it captures by reference live on this caller's stack. That holds
    // only because the caller blocks in result.get() until the launcher thread has run the task.
    std::packaged_task<base::Result<platform::Process>()> task(
        [&] { return platform::Process::spawn(program, args, options); });
    auto result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        // Once quit_ is set, run() may already have returned, so a queued task would never run and
        // get() would block forever.
        if (quit_)
            return base::fail(base::Failure::Stopped, "the host is shutting down");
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
    std::shared_ptr<Slot> slot;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto it = browsers_.find(profileId);
            if (it == browsers_.end())
                break;
            auto existing = it->second;
            if (existing->starting) {
                // Another request is starting this profile: one browser, one answer for both.
                changed_.wait(lock, [&] { return !existing->starting; });
                // A failed start is shared with every waiter; after a success the loop looks the
                // profile up again.
                if (!existing->outcome.ok)
                    return existing->outcome;
                continue; // look again: it may have been stopped meanwhile
            }
            if (existing->process.running())
                return {true, existing->port, {}};
            // Example: a browser the user closed is no longer running, so its entry is dropped and
            // the profile is launched again.
            browsers_.erase(it); // it ended by itself (or through its window): start it afresh
        }
        // A new Slot starts in the starting state, so concurrent starts and stops of this profile
        // wait for it instead of launching a second browser.
        slot = std::make_shared<Slot>();
        browsers_.emplace(profileId, slot);
    }

    StartResult result = launch(profileId, *slot);
    platform::Process failed;
    {
        std::lock_guard lock(mutex_);
        // Example: stop() set cancelled while the browser was still loading. Even if launch()
        // succeeded, the browser is thrown away and every waiter gets this error.
        if (result.ok && slot->cancelled)
            result = {false, 0, "the profile was stopped while its browser was starting"};
        if (!result.ok)
            failed = std::move(slot->process);
    }
    // Ended before the slot leaves the starting state, so a cancelling stop returns only once the
    // browser is gone.
    endBrowser(failed);
    {
        std::lock_guard lock(mutex_);
        // Only this start's own slot is removed, never an entry another start put under the same
        // id.
        if (!result.ok)
            if (auto it = browsers_.find(profileId); it != browsers_.end() && it->second == slot)
                browsers_.erase(it);
        // outcome is written before starting is cleared, under the same lock, so a waiter woken by
        // changed_ always reads a finished result.
        slot->outcome = result;
        slot->starting = false;
    }
    changed_.notify_all();
    return result;
}

StartResult BrowserPool::launch(const std::string& profileId, Slot& slot) {
    const auto userDataDir = options_.dataDir / profileFolderName(profileId);
    std::error_code ec;
    std::filesystem::create_directories(userDataDir, ec);
    if (ec)
        return {false, 0, "cannot create the profile folder: " + ec.message()};
    // The error is ignored: a missing file is the normal case, and any leftover is only a stale
    // port that the readiness check would reject.
    std::filesystem::remove(userDataDir / "DevToolsActivePort", ec);

    std::vector<std::string> args;
    if (!options_.headful)
        args.push_back("--headless=new");
    // --remote-debugging-port=0 makes Chromium pick a free port and report it in
    // DevToolsActivePort, which is why the port is read from that file.
    for (const char* flag : {"--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--no-default-browser-check", "--disable-dev-shm-usage", "--remote-debugging-port=0"})
        args.emplace_back(flag);
    args.push_back("--user-data-dir=" + userDataDir.string());
    args.emplace_back("about:blank");

    platform::SpawnOptions spawnOptions;
    spawnOptions.dieWithParent = true; // the launcher thread lives as long as the pool
    // The log sits beside the profile folder, for example dataDir/profile-a%20b.log for profile "a
    // b". This matches the path named in waitUntilReady()'s error text.
    spawnOptions.stdoutPath = (options_.dataDir / (profileFolderName(profileId) + ".log")).string();
    auto spawned = launcher_.spawn(options_.browserPath, args, spawnOptions);
    if (!spawned)
        return {false, 0, "cannot start the browser: " + spawned.message()};
    // The process is kept in the slot before readiness is checked, so start() can end it if the
    // wait fails or is cancelled.
    slot.process = std::move(spawned).value();
    std::string error;
    if (!waitUntilReady(slot, userDataDir, error))
        return {false, 0, error};
    return {true, slot.port, {}};
}

bool BrowserPool::waitUntilReady(Slot& slot, const std::filesystem::path& userDataDir, std::string& error) {
    // With the default 15000 ms, polls repeat about every 100 ms plus request time until the
    // deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    while (Clock::now() < deadline) {
        // cancelled is atomic because stop() and stopAll() set it under the lock while this thread
        // reads it without the lock.
        if (slot.cancelled) {
            error = "the profile was stopped while its browser was starting";
            return false;
        }
        if (!slot.process.running()) {
            error = "the browser ended during start-up (see " + userDataDir.string() + ".log)";
            return false;
        }
        // The port is read only until it is found; after that, only the HTTP check repeats.
        if (slot.port == 0)
            slot.port = readActivePort(userDataDir);
        if (slot.port != 0 && versionAnswers(slot.port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error = "the browser's DevTools endpoint did not answer within " + std::to_string(options_.startTimeoutMs) + " ms";
    return false;
}

bool BrowserPool::stop(const std::string& profileId) {
    platform::Process ending;
    {
        std::unique_lock lock(mutex_);
        auto it = browsers_.find(profileId);
        if (it == browsers_.end())
            return false;
        auto slot = it->second;
        if (slot->starting) {
            slot->cancelled = true;
            // The slot reference keeps the Slot alive even if start() erases it from the map while
            // this thread waits.
            changed_.wait(lock, [&] { return !slot->starting; });
            // Published before the cancel was seen: it runs now and is ended below like any other.
            if (!slot->outcome.ok)
                return true;
            // The map entry is looked up again because the failed or cancelled start may have
            // erased it while the lock was released.
            it = browsers_.find(profileId);
            if (it == browsers_.end() || it->second != slot)
                return true;
        }
        // The process is moved out under the lock but ended after it, so terminate()'s wait of up
        // to 5 s never holds mutex_.
        ending = std::move(slot->process);
        browsers_.erase(it);
    }
    endBrowser(ending);
    return true;
}

void BrowserPool::stopAll() {
    std::vector<platform::Process> ending;
    {
        std::unique_lock lock(mutex_);
        // Every starting slot is cancelled before the wait, so each start fails at its next poll
        // and removes its own slot. Only running browsers remain to be ended.
        for (auto& [id, slot] : browsers_)
            slot->cancelled = true;
        changed_.wait(lock, [&] {
            for (auto& [id, slot] : browsers_)
                if (slot->starting)
                    return false;
            return true;
        });
        for (auto& [id, slot] : browsers_)
            ending.push_back(std::move(slot->process));
        browsers_.clear();
    }
    for (auto& process : ending)
        endBrowser(process);
}

int BrowserPool::browserPid(const std::string& profileId) {
    std::lock_guard lock(mutex_);
    auto it = browsers_.find(profileId);
    // A starting slot reports 0 even when its process exists, since its port is not yet published.
    return it != browsers_.end() && !it->second->starting && it->second->process.running() ? it->second->process.pid()
                                                                                           : 0;
}

bool BrowserPool::kill(const std::string& profileId) {
    std::lock_guard lock(mutex_);
    auto it = browsers_.find(profileId);
    // The slot stays in the map; the next start() finds its process no longer running, erases it
    // and launches afresh.
    if (it == browsers_.end() || it->second->starting || !it->second->process.running())
        return false;
    // The browser leads its own process group (renderers, GPU and zygote processes are in it); the
    // process is not reaped yet, so its pid cannot have been reused.
    ::kill(-it->second->process.pid(), SIGKILL);
    return true;
}

} // namespace zelvane::profilehost
