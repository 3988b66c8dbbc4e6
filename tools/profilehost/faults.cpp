#include "faults.h"

#include <sys/stat.h>

#include <fstream>

namespace zelvane::profilehost {

namespace {

// The text of a /bin/sh script; quote() makes a path one shell word.
std::string quote(const std::string& text) {
    // Each ' inside the text becomes '\'' to close, escape and reopen the quote; for example it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool writeScript(const std::filesystem::path& path, const std::string& body, std::string* error) {
    {
        // The stream lives in its own scope so the file is flushed and closed before chmod runs.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body;
        if (!out) {
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
    }
    if (::chmod(path.c_str(), 0755) != 0) {
        if (error)
            *error = "cannot make " + path.string() + " executable";
        return false;
    }
    return true;
}

} // namespace

FaultPlan::FaultPlan(std::set<std::string> faults, int afterSeconds, const std::filesystem::path& dataDir,
                     const std::optional<std::string>& realDriver, std::string* error)
    : faults_(std::move(faults)), afterSeconds_(afterSeconds) {
    if (has("driver-missing")) {
        // No file is written at this path, so spawning the driver is expected to fail.
        fakeDriver_ = (dataDir / "no-such-chromedriver").string();
    } else if (has("driver-exits")) {
        fakeDriver_ = (dataDir / "fault-driver-exits.sh").string();
        writeScript(fakeDriver_, "exit 1\n", error);
    } else if (has("driver-silent")) {
        fakeDriver_ = (dataDir / "fault-driver-silent.sh").string();
        // The driver starts and stays silent for an hour without exiting.
        writeScript(fakeDriver_, "exec sleep 3600\n", error);
    } else if (has("driver-killed")) {
        if (!realDriver) {
            if (error)
                *error = "driver-killed needs a real driver (--driver)";
            // fakeDriver_ stays empty here, so driverFor() falls back to realDriver.
            return;
        }
        fakeDriver_ = (dataDir / "fault-driver-killed.sh").string();
        // The subshell kills this process, which by then is the real driver ($$ survives the exec).
        writeScript(fakeDriver_,
                    "( sleep " + std::to_string(afterSeconds_) + "; kill -9 $$ ) </dev/null >/dev/null 2>&1 &\nexec " +
                        quote(*realDriver) + " \"$@\"\n",
                    error);
    }
}

FaultPlan::~FaultPlan() {
    shutdown();
}

std::optional<std::string> FaultPlan::driverFor(const std::optional<std::string>& realDriver) const {
    if (!fakeDriver_.empty())
        return fakeDriver_;
    return realDriver;
}

// Returns true when the full duration passed, and false when shutdown() woke it early.
bool FaultPlan::wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void FaultPlan::later(std::chrono::milliseconds delay, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    // Each action gets its own thread, which shutdown() joins; the action is skipped if shutdown()
    // arrives during its delay.
    timers_.emplace_back([this, delay, action = std::move(action)] {
        if (wait(delay))
            action();
    });
}

bool FaultPlan::refuseStart(const std::string& profileId, int failingStarts) {
    if (!has("start-fails-first"))
        return false;
    std::lock_guard lock(mutex_);
    // With failingStarts 2, a profile's first and second starts are refused and the third goes
    // through. The counts are never reset.
    return ++starts_[profileId] <= failingStarts;
}

int FaultPlan::frontFor(const std::string& profileId, int browserPort) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return 0;
    auto& front = fronts_[profileId];
    if (front) {
        // An existing front is reused and pointed at the new browser port; browserPort is read by
        // the handler on the server's thread, so it is written as an atomic.
        front->browserPort = browserPort; // the browser may have been started afresh
        return front->port;
    }
    front = std::make_unique<Front>();
    Front* f = front.get();
    f->browserPort = browserPort;
    // The handler holds a raw pointer to the Front, which fronts_ owns until shutdown() has
    // stopped the server and joined its thread. An unreachable browser gives 502.
    f->server.Get("/json/version", [f](const httplib::Request&, httplib::Response& res) {
        httplib::Client browser("127.0.0.1", f->browserPort.load());
        browser.set_connection_timeout(2, 0);
        browser.set_read_timeout(5, 0);
        auto answer = browser.Get("/json/version");
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, "application/json; charset=UTF-8");
    });
    // Both target lists answer with an empty JSON array, whatever tabs the browser has.
    for (const char* path : {"/json/list", "/json"})
        f->server.Get(path, [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[]", "application/json; charset=UTF-8");
        });
    f->port = f->server.bind_to_any_port("127.0.0.1");
    if (f->port <= 0) {
        // A front that failed to bind is forgotten, so a later call tries again.
        fronts_.erase(profileId);
        return 0;
    }
    f->thread = std::thread([f] { f->server.listen_after_bind(); });
    // A stop() before the server runs would be lost and leave shutdown() waiting on it.
    for (int i = 0; i < 200 && !f->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return f->port;
}

void FaultPlan::shutdown() {
    std::vector<std::thread> timers;
    std::map<std::string, std::unique_ptr<Front>> fronts;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Timers and fronts are swapped out under the lock but joined after it, because a timer
        // leaving wait() needs mutex_. With stopping_ set, later() and frontFor() add nothing
        // more.
        timers.swap(timers_);
        fronts.swap(fronts_);
    }
    wake_.notify_all();
    for (auto& timer : timers)
        timer.join();
    for (auto& [id, front] : fronts) {
        front->server.stop();
        front->thread.join();
    }
}

} // namespace zelvane::profilehost
