#pragma once
// The blocks of a script: which End closes which If, If found, Repeat or On failure, where each If's Else
// lies, how deep each step sits (the list indents by it), and the first fault of the structure (an Else or
// End without an opening, an opening without its End, an Exit loop outside a Repeat, a second On failure).
// A script without flow steps has no blocks and no fault. Pure, any thread.

#include "script/step.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zelvane::script {

// What is wrong with the blocks, at which step (0-based).
struct BlockFault {
    enum class Kind {
        ElseWithoutIf,         // an Else outside an If or If found, or a second Else in one
        EndWithoutOpening,     // an End that closes nothing
        NotClosed,             // an If, If found, Repeat or On failure without its End (step: the opening)
        ExitLoopOutsideRepeat, // an Exit loop that no Repeat holds
        SecondOnFailure,       // a script has one On failure block at most
    };
    Kind kind;
    std::size_t step;

    bool operator==(const BlockFault&) const = default;
};

inline constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

struct StepBlocks {
    // For an opening step: the step of its End; for an Else: the End of its If; for an End: its opening.
    // kNoStep elsewhere, and for steps of a structure that has a fault.
    std::vector<std::size_t> partner;
    // For an If or If found: its Else, or kNoStep.
    std::vector<std::size_t> elseOf;
    // How many blocks hold each step (an opening, Else and End sit at their block's own depth); never
    // below 0, also where the structure has a fault, so that the list can indent whatever it holds.
    std::vector<int> depth;
    // The On failure step, when there is one.
    std::optional<std::size_t> onFailure;
    // The first fault met going down the list (an opening left without its End is met at the list's end);
    // the other members are complete only without one.
    std::optional<BlockFault> fault;
};

StepBlocks blocksOf(const std::vector<ActionType>& types);

} // namespace zelvane::script
