// profilehost's browser pool with a fake browser: a small Python program that takes the pool's
// arguments, waits at a barrier (a count of launched fakes, from a "barrier" file in its profile folder
// or the data folder) and then serves /json/version and writes DevToolsActivePort as Chromium does.
// A barrier of 2 is only reached when two launches overlap, so a pool that launched one browser at a time
// would time out instead; a barrier that is never reached keeps a browser starting for as long as needed.
#include "browser_pool.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace zelvane::profilehost {
namespace {

constexpr const char* kFakeBrowser = R"(#!/usr/bin/python3
import glob, http.server, os, sys, time
udd = [a.split('=', 1)[1] for a in sys.argv[1:] if a.startswith('--user-data-dir=')][0]
base = os.path.dirname(udd)
open(os.path.join(base, 'launched-%d' % os.getpid()), 'w').close()
need = 1
for f in (os.path.join(udd, 'barrier'), os.path.join(base, 'barrier')):
    if os.path.exists(f):
        need = int(open(f).read())
        break
while len(glob.glob(os.path.join(base, 'launched-*'))) < need:
    time.sleep(0.05)
time.sleep(0.3)
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"Browser":"FakeBrowser/1.0"}'
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
with open(os.path.join(udd, 'DevToolsActivePort'), 'w') as out:
    out.write('%d\n/devtools/browser/fake\n' % server.server_address[1])
server.serve_forever()
)";

class PoolWithFakeBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = dir_.path() / "fake-browser.py";
        std::ofstream(browser_) << kFakeBrowser;
        ::chmod(browser_.c_str(), 0755);
        std::filesystem::create_directories(dataDir());
    }
    std::filesystem::path dataDir() const { return dir_.path() / "data"; }
    BrowserOptions options() const { return {browser_.string(), dataDir(), false, 30000}; }
    void setBarrier(int count, const std::string& profileId = {}) {
        auto folder = profileId.empty() ? dataDir() : dataDir() / profileFolderName(profileId);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "barrier") << count;
    }
    std::vector<int> launchedPids() const {
        std::vector<int> pids;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("launched-", 0) == 0)
                pids.push_back(std::stoi(name.substr(9)));
        }
        return pids;
    }
    void waitForLaunches(std::size_t count) const {
        for (int i = 0; i < 400 && launchedPids().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_GE(launchedPids().size(), count);
    }

    test::TempDir dir_{"zelvane-pool"};
    std::filesystem::path browser_;
};

TEST_F(PoolWithFakeBrowser, StartsOfDifferentProfilesRunAtTheSameTime) {
    setBarrier(2); // neither fake answers until both have been launched
    BrowserPool pool(options());
    auto a = std::async(std::launch::async, [&] { return pool.start("a"); });
    auto b = std::async(std::launch::async, [&] { return pool.start("b"); });
    const auto ra = a.get(), rb = b.get();
    ASSERT_TRUE(ra.ok) << ra.error;
    ASSERT_TRUE(rb.ok) << rb.error;
    EXPECT_NE(ra.port, rb.port);
    EXPECT_NE(pool.browserPid("a"), 0);
    EXPECT_NE(pool.browserPid("b"), 0);
    EXPECT_EQ(launchedPids().size(), 2u);
}

TEST_F(PoolWithFakeBrowser, TwoStartsOfOneProfileLaunchOneBrowserAndShareItsPort) {
    BrowserPool pool(options());
    std::vector<std::future<StartResult>> starts;
    for (int i = 0; i < 3; ++i)
        starts.push_back(std::async(std::launch::async, [&] { return pool.start("same"); }));
    std::vector<int> ports;
    for (auto& start : starts) {
        auto result = start.get();
        ASSERT_TRUE(result.ok) << result.error;
        ports.push_back(result.port);
    }
    EXPECT_EQ(ports[0], ports[1]);
    EXPECT_EQ(ports[0], ports[2]);
    EXPECT_EQ(launchedPids().size(), 1u);
}

TEST_F(PoolWithFakeBrowser, StopOfAProfileBeingStartedCancelsTheStartAndEndsItsBrowser) {
    setBarrier(99, "held"); // never answers
    BrowserPool pool(options());
    auto held = std::async(std::launch::async, [&] { return pool.start("held"); });
    waitForLaunches(1);
    const int pid = launchedPids().at(0);
    EXPECT_TRUE(pool.stop("held"));
    // The stop made the start give up (its browser would answer only after 99 s). The start's thread may
    // still be on its way out of start() when stop() returns, so its result is waited for, briefly.
    ASSERT_EQ(held.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto result = held.get();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("stopped while its browser was starting"), std::string::npos) << result.error;
    EXPECT_NE(::kill(pid, 0), 0) << "the fake browser " << pid << " still runs";
    EXPECT_EQ(pool.browserPid("held"), 0);
    EXPECT_FALSE(pool.stop("held"));
    // The profile can be started again afterwards.
    setBarrier(1, "held");
    EXPECT_TRUE(pool.start("held").ok);
}

TEST_F(PoolWithFakeBrowser, AnotherProfileStartsAndStopsWhileOneIsStillStarting) {
    setBarrier(99, "held");
    setBarrier(1, "quick");
    BrowserPool pool(options());
    auto held = std::async(std::launch::async, [&] { return pool.start("held"); });
    waitForLaunches(1);
    const auto quick = pool.start("quick");
    ASSERT_TRUE(quick.ok) << quick.error;
    EXPECT_NE(pool.browserPid("quick"), 0);
    EXPECT_TRUE(pool.stop("quick"));
    EXPECT_EQ(pool.browserPid("quick"), 0);
    // All of that happened while the first profile was still starting.
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    pool.stopAll();
    EXPECT_FALSE(held.get().ok);
    for (int pid : launchedPids())
        EXPECT_NE(::kill(pid, 0), 0) << "fake browser " << pid << " still runs";
}

TEST_F(PoolWithFakeBrowser, KillEndsTheBrowserAndTheNextStartLaunchesAFreshOne) {
    BrowserPool pool(options());
    const auto first = pool.start("k");
    ASSERT_TRUE(first.ok) << first.error;
    const int pid = pool.browserPid("k");
    EXPECT_TRUE(pool.kill("k"));
    for (int i = 0; i < 200 && pool.browserPid("k") != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pool.browserPid("k"), 0);
    EXPECT_FALSE(pool.kill("k"));
    const auto second = pool.start("k");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_NE(pool.browserPid("k"), pid);
    EXPECT_EQ(launchedPids().size(), 2u);
}

} // namespace
} // namespace zelvane::profilehost
