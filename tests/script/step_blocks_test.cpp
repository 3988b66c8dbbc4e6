/*
 * Checks blocksOf, which reads a sequence of action types as nested flow blocks (Repeat, If, Else,
 * End, ExitLoop, On failure) and reports a misplaced or unclosed block step with its index. For a
 * balanced sequence it also records each block step's partner, the Else of an If, each step's
 * depth and the On failure step. Codes outside the catalogue, such as 18 and -1, count as plain
 * steps.
 */
#include "script/step_blocks.h"

#include <gtest/gtest.h>

namespace zelvane::script {
namespace {

using enum ActionType;
using Kind = BlockFault::Kind;

std::vector<ActionType> types(std::initializer_list<int> codes) {
    std::vector<ActionType> out;
    for (int code : codes)
        out.push_back(ActionType{code});
    return out;
}

TEST(StepBlocks, FaultsNameTheirStep) {
    struct Case {
        const char* name;
        std::vector<ActionType> steps;
        std::optional<BlockFault> fault;
    } cases[] = {
        {"plain_steps", types({0, 3, 4, 18, -1}), std::nullopt},
        {"balanced", types({108, 105, 3, 106, 3, 107, 107, 112, 17, 107}), std::nullopt},
        {"else_without_if", types({3, 106, 107}), BlockFault{Kind::ElseWithoutIf, 1}},
        {"else_in_a_repeat", types({108, 106, 107}), BlockFault{Kind::ElseWithoutIf, 1}},
        {"second_else", types({105, 106, 106, 107}), BlockFault{Kind::ElseWithoutIf, 2}},
        {"end_without_opening", types({105, 107, 107}), BlockFault{Kind::EndWithoutOpening, 2}},
        {"if_not_closed", types({3, 108, 105, 107}), BlockFault{Kind::NotClosed, 1}},
        {"on_failure_not_closed", types({112, 17}), BlockFault{Kind::NotClosed, 0}},
        {"exit_loop_outside_repeat", types({105, 109, 107}), BlockFault{Kind::ExitLoopOutsideRepeat, 1}},
        {"exit_loop_in_if_in_repeat", types({108, 105, 109, 107, 107}), std::nullopt},
        {"two_on_failure", types({112, 107, 112, 107}), BlockFault{Kind::SecondOnFailure, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocksOf(c.steps).fault, c.fault);
    }
}

TEST(StepBlocks, PartnersElsesAndDepths) {
    // 0 Repeat, 1 If, 2 wait, 3 Else, 4 wait, 5 End, 6 End, 7 On failure, 8 ExitBrowser, 9 End
    const auto blocks = blocksOf(types({108, 105, 3, 106, 3, 107, 107, 112, 17, 107}));
    const std::size_t n = kNoStep;
    // Each opener and its End point at each other: Repeat 0 with 6, If 1 with 5, On failure 7 with
    // 9. The Else at 3 points to the If's End, and plain steps get kNoStep.
    EXPECT_EQ(blocks.partner, (std::vector<std::size_t>{6, 5, n, 5, n, 1, 0, 9, n, 7}));
    EXPECT_EQ(blocks.elseOf[1], 3u);
    // Openers, Else and End sit at their block's own depth, and the steps inside are one deeper.
    EXPECT_EQ(blocks.depth, (std::vector<int>{0, 1, 2, 1, 2, 1, 0, 0, 1, 0}));
    EXPECT_EQ(blocks.onFailure, 7u);
}

TEST(StepBlocks, DepthsNeverGoBelowZeroInAFaultyList) {
    const auto blocks = blocksOf(types({107, 106, 3, 105, 3}));
    // A stray End or Else does not lower the depth below 0, and the If at 3 still puts step 4 at
    // depth 1.
    EXPECT_EQ(blocks.depth, (std::vector<int>{0, 0, 0, 0, 1}));
}

} // namespace
} // namespace zelvane::script
