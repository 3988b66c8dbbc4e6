// The run's collector: results from several threads at once land in list order with their totals, the
// run's start and wall time are taken by it, and a report read back takes the place of a run. The totals
// are the one count every report shows.
#include "report/run_collector.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

using namespace zelvane::report;
using namespace zelvane::runner;

namespace {

ProfileResult profile(std::size_t listIndex, bool started, std::vector<StepOutcome> outcomes) {
    ProfileResult p;
    p.profileId = "p" + std::to_string(listIndex);
    p.listIndex = listIndex;
    p.started = started;
    for (auto outcome : outcomes) {
        StepResult s;
        s.index = p.steps.size();
        s.outcome = outcome;
        s.milliseconds = 10;
        p.steps.push_back(s);
    }
    return p;
}

} // namespace

TEST(RunCollector, ResultsFromSeveralThreadsLandInListOrderWithTheirTotals) {
    RunCollector run;
    run.runStarted();
    constexpr std::size_t kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&run, t] {
            // Each thread ends its profiles from the back of its share: the places must still come out in order.
            for (std::size_t k = kEach; k-- > 0;) {
                const std::size_t listIndex = k * kThreads + t;
                run.profileFinished(listIndex % 5 == 0 ? profile(listIndex, false, {})
                                    : listIndex % 5 == 1
                                        ? profile(listIndex, true, {StepOutcome::Ok, StepOutcome::NotFound})
                                        : profile(listIndex, true, {StepOutcome::Ok, StepOutcome::Skipped}));
                (void)run.totals(); // read while the others write
            }
        });
    for (auto& thread : threads)
        thread.join();
    run.runEnded(false);

    const RunReport report = run.report();
    ASSERT_EQ(report.profiles.size(), kThreads * kEach);
    for (std::size_t i = 0; i < report.profiles.size(); ++i)
        ASSERT_EQ(report.profiles[i].listIndex, i);
    const RunTotals totals = run.totals();
    EXPECT_EQ(totals.profiles, 200u);
    EXPECT_EQ(totals.notStarted, 40u);
    EXPECT_EQ(totals.failed, 40u);
    EXPECT_EQ(totals.ok, 120u);
    EXPECT_EQ(totals.started(), 160u);
    EXPECT_EQ(totals.failedProfiles(), 80u);
    EXPECT_EQ(totals.steps, 320u);
    EXPECT_EQ(totals.stepsOk, 160u);
    EXPECT_EQ(totals.stepsNotFound, 40u);
    EXPECT_EQ(totals.stepsSkipped, 120u);
    EXPECT_EQ(totals.stepMilliseconds, 3200);
    // The one count, whether kept as the results came or counted again from the report.
    const RunTotals again = runTotals(report.profiles);
    EXPECT_EQ(again.profiles, totals.profiles);
    EXPECT_EQ(again.failedProfiles(), totals.failedProfiles());
    EXPECT_EQ(again.stepsSkipped, totals.stepsSkipped);
}

TEST(RunCollector, TakesTheRunsTimesAndGivesWayToAReportReadBack) {
    RunCollector run;
    RunReport earlier;
    earlier.profiles = {profile(0, false, {})};
    earlier.profileListFailed = true;
    run.load(earlier);
    EXPECT_EQ(run.totals().notStarted, 1u);

    run.runStarted(); // a new run drops what was held
    EXPECT_EQ(run.size(), 0u);
    EXPECT_EQ(run.totals().profiles, 0u);
    RunReport report = run.report();
    EXPECT_FALSE(report.profileListFailed);
    EXPECT_TRUE(std::regex_match(report.startedAt, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << report.startedAt;
    EXPECT_EQ(report.wallMilliseconds, -1); // still going
    EXPECT_EQ(run.placeFor(3), 0u);
    EXPECT_EQ(run.profileFinished(profile(3, true, {})), 0u);
    EXPECT_EQ(run.profileFinished(profile(1, true, {})), 0u);
    EXPECT_EQ(run.profileFinished(profile(3, true, {})), 2u); // after the one with the same position
    run.profileListFailed();
    run.runEnded(true);
    report = run.report();
    EXPECT_TRUE(report.interrupted);
    EXPECT_TRUE(report.profileListFailed);
    EXPECT_GE(report.wallMilliseconds, 0);

    run.clear();
    EXPECT_EQ(run.report().startedAt, "");
    EXPECT_EQ(run.totals().profiles, 0u);
    run.runEnded(false); // ended without a start here: the wall time stays unknown
    EXPECT_EQ(run.report().wallMilliseconds, -1);
}
