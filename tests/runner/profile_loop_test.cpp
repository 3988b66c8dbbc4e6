/*
 * Drives TBxZelrunThread's profile loop against fake HTTP servers and checks its log lines,
 * requests, recorded pauses and observer callbacks. LoopRun holds the settings, observer, string
 * table and sleeper that a run shares. Its constructor points the local API port at a fake server
 * and types in the profile list. run() builds a runner over those parts, fixes the random source
 * at 0, lets a test reach the runner before Execute, and checks that it finished. Each profile
 * logs its ID, a profileid= line and the start answer, and a normal run ends with one 1000 ms
 * pause and a stamped completion line.
 */
#include "platform/http_client.h"
#include "runner/runner.h"
#include "support/fake_http_server.h"
#include "support/fake_profile_service.h"
#include "support/recording_sleeper.h"

#include "recording_observer.h"
#include "typed_list.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvane;
using namespace zelvane::runner;
using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::queryValue;
using Lines = std::vector<std::string>;
using Pauses = std::vector<long long>;

namespace {

struct LoopRun {
    LoopRun(const FakeHttpServer& localApi, const std::string& profiles) {
        settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
        test::useTypedList(settings, profiles);
        settings.FactionList = "[]";
    }

    RunSettings settings;
    test::RecordingObserver observer;
    test::RecordingSleeper sleeper;
    StringTable strings{Language::English};

    // The hook gets the runner before it executes, so an observer callback can call Terminate on
    // it partway through the run.
    void run(const std::function<void(TBxZelrunThread&)>& before = {}) {
        TBxZelrunThread runner(settings, observer, strings, sleeper);
        // Every draw from the random source returns 0, so each run takes the same path.
        runner.setRandom([](int) { return 0; });
        if (before)
            before(runner);
        // Execute runs the loop on this thread, so the observer is complete when it returns; the
        // last test covers Start instead.
        runner.Execute();
        EXPECT_TRUE(runner.Finished());
    }
};

} // namespace

TEST(ProfileLoop, RefusedProfilesLogIdAnswerAndEndLine) {
    FakeHttpServer localApi([](const RecordedRequest& r) {
        // The text before the first brace is noise; the logged answer starts at the brace, as the
        // expected lines show.
        return FakeResponse{200, "noise{\"status\":\"refused " + queryValue(r, "profileId") + "\"}"};
    });
    LoopRun run(localApi, "a; ;b");
    run.run();

    const auto& lines = run.observer.lines;
    // 9 lines: the start stamp, the echoed list, three lines each for a and b, and the end stamp.
    // The blank entry gets no lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(test::isStampedLine(lines[0], "Start automated test task..."));
    EXPECT_EQ(lines[1], "a\n \nb\n");
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end() - 1), (Lines{"a", "profileid=a", R"({"status":"refused a"})", "b",
                                                                "profileid=b", R"({"status":"refused b"})"}));
    EXPECT_TRUE(test::isStampedLine(lines[8], "Automated testing has been completed."));

    auto requests = localApi.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/v1/profile/start?profileId=a&skiplock=true");
    EXPECT_EQ(requests[1].target, "/api/v1/profile/start?profileId=b&skiplock=true");
    // There is one 1000 ms pause for the whole run, not one per profile.
    EXPECT_EQ(run.sleeper.pauses(), (Pauses{1000}));
    EXPECT_EQ(run.observer.finishedCalls, 1);
    // Indices count the blank entry (b is 2 of 3), yet the blank gets no start callback and no
    // profile result.
    EXPECT_EQ(run.observer.started, (Lines{"0/3 a", "2/3 b"}));
    ASSERT_EQ(run.observer.profiles.size(), 2u);
    EXPECT_FALSE(run.observer.profiles[0].started);
    EXPECT_EQ(run.observer.profiles[0].error, "the profile was not started: status refused a");
}

TEST(ProfileLoop, StatusMustBeExactlyOk) {
    // Neither answer starts a driver: the status check comes before anything else.
    for (const char* answer : {R"({"status":"ok","value":"http://127.0.0.1:1"})", R"({"value":"x"})", "", "[1]"}) {
        SCOPED_TRACE(answer);
        FakeHttpServer localApi([&](const RecordedRequest&) { return FakeResponse{200, answer}; });
        LoopRun run(localApi, "p1");
        run.run();
        EXPECT_EQ(Lines(run.observer.lines.begin() + 1, run.observer.lines.end() - 1),
                  (Lines{"p1\n", "p1", "profileid=p1", answer}));
        EXPECT_EQ(run.sleeper.pauses(), (Pauses{1000}));
        ASSERT_EQ(run.observer.profiles.size(), 1u);
        EXPECT_FALSE(run.observer.profiles[0].started);
    }
}

TEST(ProfileLoop, StartFailingThreeTimesSkipsTheProfileAfterItsTwoLines) {
    FakeHttpServer localApi([](const RecordedRequest& r) {
        if (queryValue(r, "profileId") == "bad")
            return FakeResponse{500, "down"};
        return FakeResponse{200, R"({"status":"no"})"};
    });
    LoopRun run(localApi, "bad;good");
    run.run();
    // bad gets only its ID and profileid lines: no answer was read, so none is logged.
    EXPECT_EQ(Lines(run.observer.lines.begin() + 1, run.observer.lines.end() - 1),
              (Lines{"bad\ngood\n", "bad", "profileid=bad", "good", "profileid=good", R"({"status":"no"})"}));
    EXPECT_EQ(localApi.requests().size(), 4u);
    // Three attempts at bad, each followed by a 50 ms pause, plus good's single request make 4
    // requests.
    EXPECT_EQ(run.sleeper.pauses(), (Pauses{50, 50, 50, 1000}));
    ASSERT_EQ(run.observer.profiles.size(), 2u);
    // The address tried and the last attempt's error.
    EXPECT_EQ(run.observer.profiles[0].error, "the profile start request to 127.0.0.1:" +
                                                  std::to_string(localApi.port()) + " failed: HTTP status 500");
}

TEST(ProfileLoop, ListWithoutSeparatorIsOneProfileAndEmptyListIsOneEmptyLine) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"x"})"}; });
    LoopRun one(localApi, " id with blanks\t");
    one.run();
    // The echoed list keeps the blanks and tab, while the profile line is trimmed.
    EXPECT_EQ(one.observer.lines[1], " id with blanks\t\n");
    EXPECT_EQ(one.observer.lines[2], "id with blanks");
    // The space inside the trimmed ID is percent-encoded as %20 in the query.
    EXPECT_EQ(localApi.requests().at(0).target, "/api/v1/profile/start?profileId=id%20with%20blanks&skiplock=true");

    LoopRun empty(localApi, "");
    empty.run();
    // An empty list gives three lines: the start stamp, "\n" and the end stamp.
    EXPECT_EQ(empty.observer.lines.size(), 3u);
    EXPECT_EQ(empty.observer.lines[1], "\n");
    EXPECT_TRUE(empty.observer.started.empty());
}

TEST(ProfileLoop, OnlineListRunsTheAccountsProfilesInOrder) {
    FakeHttpServer online([](const RecordedRequest&) {
        return FakeResponse{200, R"({"data":[{"sid":"p2"},{"sid":"p1"},{"sid":"p2"}]})"};
    });
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    LoopRun run(localApi, "ignored");
    run.settings.FUseAPiProifle = true;
    run.settings.FAPiToken = "tok en";
    run.settings.apiBaseUrl = online.baseUrl();
    run.run();

    const auto& lines = run.observer.lines;
    // 13 = start stamp, online stamp, the list, three lines for each of the three entries, end
    // stamp. The duplicate p2 runs twice, in list order.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_TRUE(test::isStampedLine(lines[1], "Start online reading profile list..."));
    EXPECT_EQ(lines[2], "p2\np1\np2\n");
    EXPECT_EQ(lines[3], "p2");
    EXPECT_EQ(lines[6], "p1");
    EXPECT_EQ(lines[9], "p2");
    // The token is percent-encoded into the query the same way as profile IDs.
    EXPECT_EQ(online.requests().at(0).target, "/v1/profile/list?token=tok%20en");
    EXPECT_EQ(run.observer.listFailures, 0);
}

TEST(ProfileLoop, UnreadableOnlineListEndsTheRunWithAnEmptyLine) {
    FakeHttpServer online([](const RecordedRequest&) { return FakeResponse{503, "maintenance"}; });
    FakeHttpServer localApi;
    LoopRun run(localApi, "");
    run.settings.FUseAPiProifle = true;
    run.settings.FAPiToken = "secret";
    run.settings.apiBaseUrl = online.baseUrl();
    run.run();

    const auto& lines = run.observer.lines;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(test::isStampedLine(lines[0], "Start automated test task..."));
    EXPECT_TRUE(test::isStampedLine(lines[1], "Start online reading profile list..."));
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(test::isStampedLine(lines[3], "Automated testing has been completed."));
    // The list is tried three times. Its three 50 ms pauses come before the final 1000 ms pause,
    // which happens even though no profile ran.
    EXPECT_EQ(online.requests().size(), 3u);
    EXPECT_TRUE(localApi.requests().empty());
    EXPECT_EQ(run.observer.listFailures, 1);
    EXPECT_EQ(run.sleeper.pauses(), (Pauses{50, 50, 50, 1000}));
}

TEST(ProfileLoop, StopIsHonouredBeforeTheNextProfileWithoutTheFinalPause) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"x"})"}; });
    LoopRun run(localApi, "a;b;c");
    TBxZelrunThread* self = nullptr;
    // Terminate is called from inside the log callback, after a's profileid line, so a's request
    // still goes out and its answer is logged.
    run.observer.onLine = [&](const std::string& line) {
        if (line == "profileid=a")
            self->Terminate();
    };
    run.run([&](TBxZelrunThread& runner) { self = &runner; });

    EXPECT_EQ(Lines(run.observer.lines.begin() + 1, run.observer.lines.end() - 1),
              (Lines{"a\nb\nc\n", "a", "profileid=a", R"({"status":"x"})"}));
    EXPECT_TRUE(test::isStampedLine(run.observer.lines.back(), "Automated testing has been completed."));
    EXPECT_EQ(localApi.requests().size(), 1u);
    // A stopped run skips the final 1000 ms pause but still logs the end stamp and calls finished
    // once.
    EXPECT_TRUE(run.sleeper.pauses().empty());
    EXPECT_EQ(run.observer.finishedCalls, 1);
}

TEST(ProfileLoop, ProfilesLeftByAStopAreReportedAsNotRunWithoutLogLinesOrRequests) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"x"})"}; });
    LoopRun run(localApi, "a; ;b;c");
    TBxZelrunThread* self = nullptr;
    run.observer.onLine = [&](const std::string& line) {
        if (line == "profileid=a")
            self->Terminate();
    };
    run.run([&](TBxZelrunThread& runner) { self = &runner; });

    ASSERT_EQ(run.observer.profiles.size(), 3u);
    EXPECT_EQ(run.observer.profiles[0].profileId, "a");
    EXPECT_EQ(run.observer.profiles[0].error, "the profile was not started: status x");
    // b and c are reported as not run; the blank entry gives no result, so there are three results
    // in all.
    for (std::size_t i : {1u, 2u}) {
        const auto& skipped = run.observer.profiles[i];
        EXPECT_EQ(skipped.profileId, i == 1 ? "b" : "c");
        EXPECT_FALSE(skipped.started);
        EXPECT_EQ(skipped.error, "the run was stopped before this profile");
        EXPECT_TRUE(skipped.steps.empty());
    }
    // The count 4 includes the blank entry, as in the first test.
    EXPECT_EQ(run.observer.started, Lines{"0/4 a"});
    EXPECT_EQ(localApi.requests().size(), 1u);
    EXPECT_EQ(std::count(run.observer.lines.begin(), run.observer.lines.end(), "b"), 0);
}

TEST(ProfileLoop, StampedLinesFollowTheCurrentLanguage) {
    FakeHttpServer localApi;
    LoopRun run(localApi, "");
    // The language is changed after LoopRun is built but before the run, and both stamped lines
    // follow it.
    run.strings.setLanguage(Language::SimplifiedChinese);
    run.run();
    EXPECT_TRUE(test::isStampedLine(run.observer.lines.front(), "开始自动化测试任务..."));
    EXPECT_TRUE(test::isStampedLine(run.observer.lines.back(), "自动化测试已经完成"));
}

TEST(ProfileLoop, StartRunsOnItsOwnThreadAndTheDestructorWaits) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"x"})"}; });
    LoopRun run(localApi, "a;b");
    std::thread::id runnerThread;
    run.observer.onLine = [&](const std::string&) { runnerThread = std::this_thread::get_id(); };
    {
        TBxZelrunThread runner(run.settings, run.observer, run.strings, run.sleeper);
        runner.Start();
        // Polls for at most 2000 × 5 ms = 10 s.
        for (int i = 0; i < 2000 && !runner.Finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(runner.Finished());
    }
    // The last logged line came from the runner's own thread.
    EXPECT_NE(runnerThread, std::this_thread::get_id());
    // 9 = start stamp, the list, three lines each for a and b, and the end stamp.
    EXPECT_EQ(run.observer.lines.size(), 9u);
}
