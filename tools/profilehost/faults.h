#pragma once
// The misbehaviour profilehost can be asked for (--fault NAME), for tests of the tool's failure
// handling: fake driver scripts named in start answers, delayed actions (killing a browser mid-script),
// DevTools fronts that list no targets, and interruptible waits. shutdown() ends every wait, timer and
// front; the destructor calls it. Any thread may call.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::profilehost {

class FaultPlan {
public:
    // Writes the fake driver scripts the chosen faults need into dataDir; error says why when it cannot.
    FaultPlan(std::set<std::string> faults, int afterSeconds, const std::filesystem::path& dataDir,
              const std::optional<std::string>& realDriver, std::string* error);
    ~FaultPlan();
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    bool has(const std::string& name) const { return faults_.count(name) != 0; }
    bool stopping() const { return stopping_; }
    std::chrono::seconds after() const { return std::chrono::seconds(afterSeconds_); }

    // The driver a start answer names: a fake one for the driver faults, otherwise realDriver.
    std::optional<std::string> driverFor(const std::optional<std::string>& realDriver) const;
    // Waits for duration; false when the host began shutting down first.
    bool wait(std::chrono::milliseconds duration);
    // Runs action on a thread of its own after delay, unless the host shuts down first.
    void later(std::chrono::milliseconds delay, std::function<void()> action);
    // The port of a DevTools front for the profile that forwards /json/version to the browser on
    // browserPort and answers [] for the target list; 0 when it cannot listen.
    int frontFor(const std::string& profileId, int browserPort);
    // With start-fails-first: whether this start of the profile is one of its first failingStarts ones,
    // which are refused; counts the profile's starts.
    bool refuseStart(const std::string& profileId, int failingStarts);
    void shutdown();

private:
    struct Front {
        httplib::Server server;
        std::atomic<int> browserPort{0};
        std::thread thread;
        int port = 0;
    };

    std::set<std::string> faults_;
    std::map<std::string, int> starts_; // start requests per profile, under mutex_
    int afterSeconds_;
    std::string fakeDriver_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> timers_;
    std::map<std::string, std::unique_ptr<Front>> fronts_;
};

} // namespace zelvane::profilehost
