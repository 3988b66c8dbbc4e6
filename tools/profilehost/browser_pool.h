#pragma once
// The browsers of the local profile host: one Chromium per profile, each with its own user data folder
// under the data folder and its own remote-debugging port on 127.0.0.1. Browsers are spawned from one
// long-lived launcher thread, so the kernel ends them (parent-death signal) even when the host is killed;
// stopAll() and the destructor end them on every ordinary exit. Failures come back as texts in the
// results; nothing throws. Any thread may call: a launch runs outside the pool's lock, so starts of
// different profiles overlap and a stop never waits behind another profile's start.

#include "platform/process.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelvane::profilehost {

struct BrowserOptions {
    std::string browserPath;
    std::filesystem::path dataDir;
    bool headful = false;
    int startTimeoutMs = 15000;
};

struct StartResult {
    bool ok = false;
    int port = 0;      // the remote-debugging port when ok
    std::string error; // why not, when not ok
};

// A folder name for a profile ID that cannot leave the data folder: "profile-" and the ID with every
// byte but letters, digits, "-", ".", "_" and "~" percent-encoded. Different IDs give different names.
std::string profileFolderName(const std::string& profileId);

// Spawns processes on one thread that lives as long as the launcher, so that children started with
// dieWithParent stay alive until then and no longer.
class Launcher {
public:
    Launcher();
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Process::spawn on the launcher's thread; a Stopped error once the launcher is going away.
    base::Result<platform::Process> spawn(const std::string& program, const std::vector<std::string>& args,
                                              const platform::SpawnOptions& options);

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    std::thread thread_;
};

class BrowserPool {
public:
    explicit BrowserPool(BrowserOptions options);
    ~BrowserPool(); // ends every browser still running
    BrowserPool(const BrowserPool&) = delete;
    BrowserPool& operator=(const BrowserPool&) = delete;

    // Starts the profile's browser, or gives the port of the one already running for it. A start while
    // another start of the same profile is under way waits for that one and shares its result.
    StartResult start(const std::string& profileId);
    // Ends the profile's browser; false when none was running or starting. A browser still starting is
    // cancelled: its start answers with an error and this returns once its process has ended.
    bool stop(const std::string& profileId);
    void stopAll();
    // The process id of the profile's running browser, 0 when none runs.
    int browserPid(const std::string& profileId);
    // Kills the profile's running browser and its process group at once (SIGKILL), without stopping the
    // profile: the next start launches it afresh. False when none runs.
    bool kill(const std::string& profileId);

private:
    // One profile's browser. Created under the lock as a reservation (starting), filled in by the
    // starting thread without the lock, published (running) or removed under the lock again.
    struct Slot {
        bool starting = true;
        std::atomic<bool> cancelled{false};
        platform::Process process;
        int port = 0;
        StartResult outcome; // the start's result, for starts that waited on this one
    };
    StartResult launch(const std::string& profileId, Slot& slot);
    bool waitUntilReady(Slot& slot, const std::filesystem::path& userDataDir, std::string& error);

    BrowserOptions options_;
    Launcher launcher_;
    std::mutex mutex_;
    std::condition_variable changed_; // a slot left the starting state
    std::map<std::string, std::shared_ptr<Slot>> browsers_;
};

} // namespace zelvane::profilehost
