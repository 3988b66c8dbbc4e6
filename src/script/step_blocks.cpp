/*
 * Builds a StepBlocks from a list of step types in one pass down the list, keeping a stack of the
 * indices of the blocks still open. Each step takes its depth from the stack's size. An opening is
 * pushed, and an End pops it and links the two both ways, and also links that If's Else to the
 * same End. An Else binds to the innermost open If, and an Exit loop looks for any open Repeat.
 * Only the first fault is kept.
 */
#include "script/step_blocks.h"

namespace zelvane::script {

StepBlocks blocksOf(const std::vector<ActionType>& types) {
    StepBlocks blocks;
    const std::size_t n = types.size();
    blocks.partner.assign(n, kNoStep);
    blocks.elseOf.assign(n, kNoStep);
    blocks.depth.assign(n, 0);
    // Once a fault is set, later ones are ignored, so the result names the earliest problem met
    // going down the list.
    auto fault = [&](BlockFault::Kind kind, std::size_t step) {
        if (!blocks.fault)
            blocks.fault = BlockFault{kind, step};
    };
    std::vector<std::size_t> open; // the openings that hold the current step, innermost last
    for (std::size_t i = 0; i < n; ++i) {
        const ActionType type = types[i];
        // This is the count of blocks open before the step, so an opening sits at its outer depth:
        // an If at 0, its body at 1.
        blocks.depth[i] = static_cast<int>(open.size());
        if (opensBlock(type)) {
            if (type == ActionType::atOnFailure) {
                // A second On failure is still pushed below, so its End closes it and the Ends
                // after it stay matched to the right openings.
                if (blocks.onFailure)
                    fault(BlockFault::Kind::SecondOnFailure, i);
                else
                    blocks.onFailure = i;
            }
            open.push_back(i);
        } else if (type == ActionType::atElse) {
            const bool inIf = !open.empty() &&
                              (types[open.back()] == ActionType::atIf || types[open.back()] == ActionType::atIfFound);
            // Only the innermost open block counts, so an Else directly inside a Repeat that lies
            // within an If is a fault.
            if (!inIf || blocks.elseOf[open.back()] != kNoStep)
                fault(BlockFault::Kind::ElseWithoutIf, i);
            else
                blocks.elseOf[open.back()] = i;
            // An Else sits at its If's depth, one less than the body. The empty-stack case keeps
            // 0, so depth never goes negative.
            blocks.depth[i] = open.empty() ? 0 : static_cast<int>(open.size()) - 1;
        } else if (type == ActionType::atBlockEnd) {
            if (open.empty()) {
                fault(BlockFault::Kind::EndWithoutOpening, i);
                continue;
            }
            const std::size_t opening = open.back();
            open.pop_back();
            blocks.depth[i] = static_cast<int>(open.size());
            blocks.partner[opening] = i;
            blocks.partner[i] = opening;
            // The Else's partner is the If's End, so moving on from an Else lands on that End.
            if (blocks.elseOf[opening] != kNoStep)
                blocks.partner[blocks.elseOf[opening]] = i;
        } else if (type == ActionType::atExitLoop) {
            bool inRepeat = false;
            // Any enclosing Repeat is enough, not just the innermost block, so an Exit loop inside
            // an If inside a Repeat is accepted.
            for (const std::size_t opening : open)
                inRepeat = inRepeat || types[opening] == ActionType::atRepeat;
            if (!inRepeat)
                fault(BlockFault::Kind::ExitLoopOutsideRepeat, i);
        }
    }
    // open.front() is the outermost opening still left without its End.
    if (!open.empty())
        fault(BlockFault::Kind::NotClosed, open.front());
    return blocks;
}

} // namespace zelvane::script
