// A script's flow steps as a run meets them in a script file: the If's condition (split, each side read,
// compared) and the check of the blocks, names and variables before any profile starts. The first line of
// the input is one condition, the rest a script.

#include "fuzz_support.h"

#include "runner/script_check.h"
#include "runner/step_condition.h"
#include "script/script_reader.h"
#include "script/step_blocks.h"

#include <cstdlib>

using namespace zelvane;

namespace {

using runner::ConditionOp;

// Each operator has its opposite, and the two never agree on the same sides.
void checkCondition(std::string_view content) {
    const auto condition = runner::parseCondition(content);
    if (!condition)
        return;
    static constexpr std::pair<ConditionOp, ConditionOp> kOpposites[] = {
        {ConditionOp::Equal, ConditionOp::NotEqual},
        {ConditionOp::Contains, ConditionOp::NotContains},
        {ConditionOp::Less, ConditionOp::GreaterOrEqual},
        {ConditionOp::Greater, ConditionOp::LessOrEqual},
    };
    for (const auto& [a, b] : kOpposites) {
        const auto holds = runner::conditionHolds(condition->left, a, condition->right);
        const auto opposite = runner::conditionHolds(condition->left, b, condition->right);
        if (holds.has_value() != opposite.has_value() || (holds && *holds == *opposite))
            std::abort();
    }
    // An ordering is decided exactly when both sides read as numbers.
    const bool numbers = runner::conditionNumber(condition->left) && runner::conditionNumber(condition->right);
    if (runner::conditionHolds(condition->left, ConditionOp::Less, condition->right).has_value() != numbers)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const std::size_t lineEnd = text.find('\n');
    checkCondition(text.substr(0, lineEnd));
    if (lineEnd == std::string_view::npos)
        return 0;

    const auto steps = script::ReadScriptElements(text.substr(lineEnd + 1), script::ScriptReading::Run);
    if (!steps)
        return 0;
    std::vector<script::ActionType> types;
    for (const auto& entry : *steps)
        types.push_back(entry.step.type);
    const script::StepBlocks blocks = script::blocksOf(types);
    // Without a fault every opening and its End name each other.
    if (!blocks.fault)
        for (std::size_t i = 0; i < types.size(); ++i)
            if (script::opensBlock(types[i]) &&
                (blocks.partner[i] >= types.size() || blocks.partner[blocks.partner[i]] != i))
                std::abort();
    const data::Environment noEnvironment = [](const std::string&) { return std::optional<std::string>(); };
    (void)runner::flowStepsProblem(*steps, nullptr, {}, noEnvironment);
    return 0;
}
