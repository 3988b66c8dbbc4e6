// Several profiles at once: each profile's log lines reach the observer as one uninterrupted block in the
// order profiles finish, results carry their list positions, drivers and Stop behave as one by one.
#include "base/ascii_text.h"
#include "platform/http_client.h"
#include "runner/log_block.h"
#include "runner/driver_table.h"
#include "runner/runner.h"
#include "support/environment.h"
#include "support/fake_http_server.h"
#include "support/fake_profile_service.h"
#include "support/fake_driver_setup.h"
#include "support/fake_webdriver.h"
#include "support/process_probe.h"
#include "support/recording_sleeper.h"
#include "support/temp_dir.h"

#include "recording_observer.h"
#include "typed_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>

using namespace zelvane;
using namespace zelvane::runner;
using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// Counts the start requests in progress at once.
struct Concurrency {
    std::mutex mutex;
    int now = 0;
    int peak = 0;
    void enter() {
        std::lock_guard lock(mutex);
        peak = std::max(peak, ++now);
    }
    void leave() {
        std::lock_guard lock(mutex);
        --now;
    }
};

struct ParallelRun {
    ParallelRun(const std::string& profiles, int parallel) {
        settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
        test::useTypedList(settings, profiles);
        settings.FactionList = "[]";
        settings.parallel = parallel;
        settings.startSpacingMs = 0; // the profiles start together unless a test spaces them
    }
    void run(const std::function<void(TBxZelrunThread&)>& before = {}) {
        TBxZelrunThread runner(settings, observer, strings, sleeper);
        runner.setRandom([](int bound) {
            static std::mutex mutex;
            static std::mt19937 engine{std::random_device{}()};
            std::lock_guard lock(mutex);
            return bound == 9515 ? static_cast<int>(engine() % 9515) : 0;
        });
        if (before)
            before(runner);
        runner.Execute();
        EXPECT_TRUE(runner.Finished());
    }

    test::FakeProfileService localApi;
    RunSettings settings;
    test::RecordingObserver observer;
    test::RecordingSleeper sleeper;
    StringTable strings{Language::English};
};

// The profile blocks between the list line and the end line, each starting at its profile's ID line.
std::vector<Lines> blocksOf(const Lines& lines, const std::set<std::string>& ids) {
    std::vector<Lines> blocks;
    for (auto it = lines.begin() + 2; it != lines.end() - 1; ++it) {
        if (ids.count(*it) && (blocks.empty() || blocks.back().size() > 1))
            blocks.emplace_back();
        if (blocks.empty())
            blocks.emplace_back();
        blocks.back().push_back(*it);
    }
    return blocks;
}

} // namespace

TEST(ParallelRun, EachProfilesLinesFormOneBlockInTheOrderProfilesFinish) {
    Concurrency concurrency;
    // p1 answers last, so blocks come out of list order; the rest answer quickly.
    ParallelRun run("p1;p2;;p3;p4;p5;p6", 3);
    run.localApi.onStart([&](const std::string& id) {
        concurrency.enter();
        std::this_thread::sleep_for(id == "p1" ? 600ms : 150ms);
        concurrency.leave();
        return FakeResponse{200, R"({"status":"busy )" + id + "\"}"};
    });
    run.run();

    const Lines& lines = run.observer.lines;
    ASSERT_EQ(lines.size(), 2u + 6 * 3 + 1);
    EXPECT_TRUE(test::isStampedLine(lines[0], "Start automated test task..."));
    EXPECT_EQ(lines[1], "p1\np2\n\np3\np4\np5\np6\n");
    EXPECT_TRUE(test::isStampedLine(lines.back(), "Automated testing has been completed."));
    const auto blocks = blocksOf(lines, {"p1", "p2", "p3", "p4", "p5", "p6"});
    ASSERT_EQ(blocks.size(), 6u);
    std::set<std::string> seen;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string id = blocks[b].at(0);
        EXPECT_EQ(blocks[b], (Lines{id, "profileid=" + id, R"({"status":"busy )" + id + "\"}"})) << b;
        seen.insert(id);
        // Results come in the order of the blocks, with their list positions.
        ASSERT_LT(b, run.observer.profiles.size());
        EXPECT_EQ(run.observer.profiles[b].profileId, id);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_NE(blocks[0][0], "p1");
    const std::map<std::string, std::size_t> positions{{"p1", 0}, {"p2", 1}, {"p3", 3},
                                                       {"p4", 4}, {"p5", 5}, {"p6", 6}};
    for (const auto& profile : run.observer.profiles)
        EXPECT_EQ(profile.listIndex, positions.at(profile.profileId)) << profile.profileId;
    EXPECT_GE(concurrency.peak, 2);
    EXPECT_LE(concurrency.peak, 3);
    EXPECT_EQ(run.observer.started.size(), 6u);
    EXPECT_EQ(run.observer.finishedCalls, 1);
    // The final pause is the run's, once.
    const auto pauses = run.sleeper.pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000), 1);
}

// A profile whose lines pass what its block keeps in memory (here one start answer larger than that) still
// hands over every line whole and in order, after the block went to a temporary file.
TEST(ParallelRun, ABlockPastItsMemoryBoundIsPrintedWhole) {
    ParallelRun run("p1;p2;p3", 2);
    const std::string padding(kLogBlockMemoryBytes + 4096, 'z');
    run.localApi.onStart([&](const std::string& id) {
        return FakeResponse{200, R"({"status":"busy )" + id + "\",\"pad\":\"" + (id == "p2" ? padding : "") + "\"}"};
    });
    run.run();
    const auto blocks = blocksOf(run.observer.lines, {"p1", "p2", "p3"});
    ASSERT_EQ(blocks.size(), 3u);
    for (const auto& block : blocks) {
        const std::string id = block.at(0);
        const std::string answer =
            R"({"status":"busy )" + id + "\",\"pad\":\"" + (id == "p2" ? padding : "") + "\"}";
        EXPECT_TRUE(block == (Lines{id, "profileid=" + id, answer})) << id;
    }
}

TEST(ParallelRun, ProfilesWithDriversAndStepsRunCompleteAndLeaveNoDriver) {
    const test::FakeDriverSetup fakes(ZELVANE_FAKE_CHROMEDRIVER, std::string(kExecutableSuffix), "zelvane-parallel");
    const std::string driver = fakes.installDriver("chromedriver104");

    ParallelRun run("a;b;c;d", 2);
    run.settings.paths.programDir = fakes.programDir;
    run.settings.FactionList = R"([{"content":"kw","type":4},{"content":"kw2","type":4}])";
    const std::string answer = fakes.startAnswer();
    run.localApi.onStart(FakeResponse{200, answer});
    run.run();

    const auto blocks = blocksOf(run.observer.lines, {"a", "b", "c", "d"});
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.at(0));
        ASSERT_GE(block.size(), 6u);
        EXPECT_EQ(block[1], "profileid=" + block[0]);
        EXPECT_EQ(block[2], answer);
        EXPECT_TRUE(block[3].starts_with("port:"));
        EXPECT_EQ(block[4], driver);
        EXPECT_EQ(std::count(block.begin(), block.end(), "FindElementByID :kw"), 1);
    }
    ASSERT_EQ(run.observer.profiles.size(), 4u);
    for (const auto& profile : run.observer.profiles) {
        SCOPED_TRACE(profile.profileId);
        EXPECT_TRUE(profile.sessionOpened);
        EXPECT_EQ(profile.steps.size(), 2u);
    }
    const std::vector<long> drivers = fakes.driverPids();
    for (long pid : drivers)
        EXPECT_TRUE(test::processGone(pid));
    EXPECT_EQ(drivers.size(), 4u);
}

TEST(ParallelRun, StopEndsEveryProfileInFlightAndStartsNoOther) {
    ParallelRun run("a;b;c;d;e", 2);
    TBxZelrunThread* self = nullptr;
    std::mutex mutex;
    std::set<std::string> asked;
    // Stop once both first profiles have asked for their start: neither has logged a line to the host yet.
    run.localApi.onStart([&](const std::string& id) {
        {
            std::lock_guard lock(mutex);
            asked.insert(id);
            if (asked.size() == 2)
                self->Terminate();
        }
        std::this_thread::sleep_for(100ms);
        return FakeResponse{200, R"({"status":"x"})"};
    });
    run.run([&](TBxZelrunThread& runner) { self = &runner; });

    EXPECT_EQ(asked, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(run.localApi.requests().size(), 2u);
    ASSERT_EQ(run.observer.profiles.size(), 5u);
    int stoppedBefore = 0;
    for (const auto& profile : run.observer.profiles)
        if (profile.error == "the run was stopped before this profile") {
            ++stoppedBefore;
            EXPECT_FALSE(asked.count(profile.profileId)) << profile.profileId;
        }
    EXPECT_EQ(stoppedBefore, 3);
    // Both blocks of the profiles in flight are complete; no pause after a stopped run.
    EXPECT_EQ(blocksOf(run.observer.lines, {"a", "b"}).size(), 2u);
    EXPECT_EQ(run.observer.lines.size(), 2u + 2 * 3 + 1);
    EXPECT_TRUE(run.sleeper.pauses().empty());
    EXPECT_EQ(run.observer.finishedCalls, 1);
}

// Records pauses and returns at once; with stopAfterFirstStart, the first pause waits until the first
// profile's start request has arrived and then stops the run.
class StoppingSleeper final : public platform::Sleeper {
public:
    void sleepMs(long long ms) override {
        std::lock_guard lock(mutex_);
        pauses_.push_back(ms);
        if (pauses_.size() == 1 && stopAfterFirstStart) {
            for (int i = 0; i < 500 && localApi->requests().empty(); ++i)
                std::this_thread::sleep_for(10ms);
            runner->Terminate();
        }
    }
    std::vector<long long> pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }
    bool stopAfterFirstStart = false;
    TBxZelrunThread* runner = nullptr;
    test::FakeProfileService* localApi = nullptr;

private:
    mutable std::mutex mutex_;
    std::vector<long long> pauses_;
};

// By default the first profiles start one after another, each once the one before has its browser up (its
// start request answered): no other start is asked while the run's first is unanswered, and no clock pause
// is taken. Stop during that wait ends the run without another start.
TEST(ParallelRun, ByDefaultEachFirstStartWaitsForTheBrowserBefore) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while waiting" : "whole run");
        ParallelRun run("p1;p2;p3;p4", 4);
        run.settings.startSpacingMs = kStartWhenReady;
        std::mutex mutex;
        int askedBeforeFirstAnswer = 0;
        bool answered = false;
        run.localApi.onStart([&](const std::string&) {
            {
                std::lock_guard lock(mutex);
                if (!answered)
                    ++askedBeforeFirstAnswer;
            }
            std::this_thread::sleep_for(stop ? 1500ms : 150ms);
            std::lock_guard lock(mutex);
            answered = true;
            return FakeResponse{200, R"({"status":"busy"})"};
        });
        const auto began = std::chrono::steady_clock::now();
        std::thread stopper;
        run.run([&](TBxZelrunThread& runner) {
            if (stop)
                stopper = std::thread([&runner, &run] {
                    for (int i = 0; i < 500 && run.localApi.requests().empty(); ++i)
                        std::this_thread::sleep_for(10ms);
                    std::this_thread::sleep_for(100ms);
                    runner.Terminate();
                });
        });
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(askedBeforeFirstAnswer, 1);
        // Only the run's own pause at its end, when it was not stopped.
        EXPECT_EQ(run.sleeper.pauses(), stop ? std::vector<long long>{} : std::vector<long long>{1000});
        ASSERT_EQ(run.observer.profiles.size(), 4u);
        if (stop) {
            EXPECT_EQ(run.localApi.requests().size(), 1u);
            EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
        } else {
            EXPECT_EQ(run.localApi.requests().size(), 4u);
        }
    }
}

TEST(ParallelRun, TheFirstProfilesStartSpacedAndStopCutsTheWait) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while waiting" : "whole run");
        // Stopped: the first profile is still starting when the run stops.
        test::FakeProfileService localApi([stop](const std::string&) {
            if (stop)
                std::this_thread::sleep_for(300ms);
            return FakeResponse{200, R"({"status":"busy"})"};
        });
        RunSettings settings;
        settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
        test::useTypedList(settings, "a;b;c;d");
        settings.FactionList = "[]";
        settings.parallel = 3;
        settings.startSpacingMs = 1000;
        test::RecordingObserver observer;
        StoppingSleeper sleeper;
        StringTable strings{Language::English};
        TBxZelrunThread runner(settings, observer, strings, sleeper);
        sleeper.runner = &runner;
        sleeper.localApi = &localApi;
        sleeper.stopAfterFirstStart = stop;
        runner.Execute();

        const auto pauses = sleeper.pauses();
        long long waited = 0;
        for (const long long pause : pauses) {
            if (pause == 1000)
                continue;          // the run's own pause at its end
            EXPECT_LE(pause, 200); // short pieces, so Stop is not held up
            waited += pause;
        }
        ASSERT_EQ(observer.profiles.size(), 4u);
        if (!stop) {
            // The second place waits one spacing, the third two; the fourth profile waits for a free place.
            EXPECT_EQ(waited, 1000 + 2000);
            EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000), 1);
            EXPECT_EQ(localApi.requests().size(), 4u);
        } else {
            // The pause that stopped the run, and at most the piece the other waiting place was in.
            EXPECT_LE(pauses.size(), 2u);
            EXPECT_EQ(localApi.requests().size(), 1u);
            int stoppedBefore = 0;
            for (const auto& profile : observer.profiles)
                stoppedBefore += profile.error == "the run was stopped before this profile";
            EXPECT_EQ(stoppedBefore, 3);
        }
    }
}

TEST(Shards, ShardsPartitionTheListByPositionAmongNonEmptyIds) {
    const std::vector<std::string> entries{" a", "", "b", " ", "c", "d", "e", "f", "g"};
    for (std::size_t n : {1u, 2u, 3u, 4u, 7u, 10u}) {
        SCOPED_TRACE(n);
        std::map<std::string, int> seen;
        std::vector<std::size_t> sizes;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto plan = planProfiles(entries, Shard{k, n});
            sizes.push_back(plan.size());
            for (const auto& planned : plan) {
                ++seen[planned.profileId];
                EXPECT_EQ(base::trimBlanks(entries.at(planned.listIndex)), planned.profileId);
            }
            // List order within a shard.
            EXPECT_TRUE(std::is_sorted(plan.begin(), plan.end(),
                                       [](const auto& x, const auto& y) { return x.listIndex < y.listIndex; }));
        }
        EXPECT_EQ(seen,
                  (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}}));
        // Empty entries take no position, so shards differ in size by one at most.
        const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
        EXPECT_LE(*largest - *smallest, 1u);
    }
    const auto second = planProfiles(entries, Shard{2, 3});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].profileId, "b");
    EXPECT_EQ(second[0].listIndex, 2u);
    EXPECT_EQ(second[1].profileId, "e");
}

TEST(Shards, ShardTextIsKOverNWithKFromOneToN) {
    const std::vector<std::pair<std::string, std::optional<std::pair<std::size_t, std::size_t>>>> cases{
        {"1/1", {{1, 1}}}, {"3/4", {{3, 4}}}, {"4/4", {{4, 4}}}, {"0/4", {}},       {"5/4", {}},
        {"1/0", {}},       {"1", {}},         {"/2", {}},        {"1/", {}},        {"-1/2", {}},
        {" 1/2", {}},      {"1/2/3", {}},     {"a/b", {}},       {"1/99999999", {}}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto shard = shardFromText(text);
        ASSERT_EQ(shard.has_value(), expected.has_value());
        if (shard) {
            EXPECT_EQ(shard->index, expected->first);
            EXPECT_EQ(shard->count, expected->second);
        }
    }
}

TEST(Shards, ARunTakesOnlyItsShardAndLogsTheWholeList) {
    ParallelRun run("a;b;;c;d", 1);
    run.settings.shard = Shard{2, 2};
    run.localApi.onStart(FakeResponse{200, R"({"status":"x"})"});
    run.run();
    EXPECT_EQ(run.observer.lines[1], "a\nb\n\nc\nd\n");
    EXPECT_EQ(Lines(run.observer.lines.begin() + 2, run.observer.lines.end() - 1),
              (Lines{"b", "profileid=b", R"({"status":"x"})", "d", "profileid=d", R"({"status":"x"})"}));
    EXPECT_EQ(run.observer.started, (Lines{"1/5 b", "4/5 d"}));
}
