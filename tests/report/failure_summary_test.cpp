/*
 * Drives firstFailure and failedSteps through a table of profiles and checks that the two agree.
 * In these cases a profile yields a failure when it never started, when a step failed or found
 * nothing, or when it carries its own reason even though every step passed. The failure pairs that
 * reason with the earliest failing step, if there is one.
 */
#include "report/failure_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zelvane::report;
using namespace zelvane::runner;

namespace {

// Type and name are fixed so that the failure's step name can be checked against one constant; the
// error defaults to empty text.
StepResult step(std::size_t index, StepOutcome outcome, const char* error = "") {
    StepResult s;
    s.index = index;
    s.type = 4;
    s.name = "FindElementByID";
    s.outcome = outcome;
    s.error = error;
    return s;
}

// Which failure each kind of profile gives: the profile's own reason and its first failed step, side by side.
TEST(FirstFailure, GivesTheProfilesReasonAndItsFirstFailedStep) {
    // Skipped counts as neither a failure nor a failed step, while NotFound does: the fourth case
    // expects the first failure at position 1 and two failed steps, the NotFound and the Failed.
    struct Case {
        const char* label;
        bool started;
        const char* error;
        std::vector<StepResult> steps;
        bool failed;
        std::optional<std::size_t> firstStep; // index of the first failed step
        std::size_t failedSteps;
    };
    const std::vector<Case> cases{
        {"every step ok", true, "", {step(0, StepOutcome::Ok), step(1, StepOutcome::Skipped)}, false, {}, 0},
        {"not started", false, "the profile was not started: status busy", {}, true, {}, 0},
        {"not started, no reason", false, "", {}, true, {}, 0},
        {"steps fail and find nothing",
         true,
         "",
         {step(0, StepOutcome::Ok), step(1, StepOutcome::NotFound), step(2, StepOutcome::Failed, "boom")},
         true,
         1,
         2},
        {"stopped after a failed step", true, "stopped", {step(0, StepOutcome::Failed, "x")}, true, 0, 1},
        {"stopped with steps ok", true, "stopped", {step(0, StepOutcome::Ok)}, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ProfileResult profile;
        profile.profileId = "p";
        profile.started = c.started;
        profile.error = c.error;
        profile.steps = c.steps;
        const auto failure = firstFailure(profile);
        // The ASSERT ends this case on a mismatch, before the optional is dereferenced below.
        ASSERT_EQ(failure.has_value(), c.failed);
        EXPECT_EQ(failedSteps(profile).size(), c.failedSteps);
        // A profile without a failure is checked only for its count of failed steps.
        if (!failure)
            continue;
        EXPECT_EQ(failure->started, c.started);
        EXPECT_EQ(failure->reason.english(), c.error);
        ASSERT_EQ(failure->firstStep.has_value(), c.firstStep.has_value());
        // A profile that did not start, or that stopped with its steps ok, has a reason but no
        // step to compare.
        if (!c.firstStep)
            continue;
        const StepResult& expected = c.steps.at(*c.firstStep);
        EXPECT_EQ(failure->firstStep->index, expected.index);
        EXPECT_EQ(failure->firstStep->outcome, expected.outcome);
        // For the NotFound step the error was left empty, so both sides compare as empty text.
        EXPECT_EQ(failure->firstStep->reason.english(), expected.error.english());
        EXPECT_EQ(failure->firstStep->name, "FindElementByID");
        // The list from failedSteps starts with the same step that firstFailure reports.
        EXPECT_EQ(failedSteps(profile).front().index, expected.index);
    }
}

} // namespace
