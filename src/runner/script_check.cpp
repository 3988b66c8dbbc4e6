/*
 * Checks a script's flow steps before a run and returns the first problem as a message naming its
 * step. flowStepsProblem checks the block structure first, then walks the steps in order: each
 * Store step's name, each variable a step uses against what is known before it, each If's
 * operator, and each Repeat count after putting values in. storedBefore builds the first step that
 * stores each name, and whether each step lies inside a Repeat, once; both are shared by the
 * returned predicate. atStep makes every message, with the 1-based step number first and the
 * 0-based index in Message::step.
 */
#include "runner/script_check.h"

#include "base/number_text.h"
#include "runner/step_condition.h"
#include "runner/step_variables.h"
#include "script/step_blocks.h"

#include <map>
#include <memory>
#include <string>

namespace zelvane::runner {

namespace {

using data::message;
using data::MessageId;
using data::verbatim;

data::Message atStep(std::size_t step, MessageId id, std::vector<data::Message> more = {}) {
    // The shown number is 1-based: step 0 reads as "1".
    std::vector<data::Message> args{verbatim(std::to_string(step + 1))};
    for (auto& arg : more)
        args.push_back(std::move(arg));
    data::Message m = message(id, std::move(args));
    m.step = step;
    return m;
}

// SecondOnFailure and any value not listed reach the return after the switch.
MessageId blockFaultMessage(script::BlockFault::Kind kind) {
    using Kind = script::BlockFault::Kind;
    switch (kind) {
    case Kind::ElseWithoutIf:
        return MessageId::ElseWithoutIf;
    case Kind::EndWithoutOpening:
        return MessageId::EndWithoutOpening;
    case Kind::NotClosed:
        return MessageId::BlockNotClosed;
    case Kind::ExitLoopOutsideRepeat:
        return MessageId::ExitLoopOutsideRepeat;
    case Kind::SecondOnFailure:
        break;
    }
    return MessageId::SecondOnFailure;
}

bool isBuiltIn(std::string_view name) {
    return name == data::kProfileIdVariable || name == data::kRunDateVariable || name == kRepeatIndexVariable;
}

bool isName(std::string_view name) {
    // Blanks, line breaks and the characters of ${...} and of Store syntax make a name invalid; an
    // empty name is caught before this check.
    return name.find_first_of(" \t\r\n${}=:") == std::string_view::npos;
}

// For each step: whether a Repeat holds it.
std::vector<bool> insideRepeat(const std::vector<script::ReadStep>& steps) {
    std::vector<bool> inside(steps.size(), false);
    std::vector<bool> open; // per open block: is it a Repeat
    int repeats = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const script::ActionType type = steps[i].step.type;
        // A block end is handled before the flag is set, so the End step lies outside its own
        // Repeat; an End with no open block is ignored here.
        if (type == script::ActionType::atBlockEnd && !open.empty()) {
            repeats -= open.back() ? 1 : 0;
            open.pop_back();
        }
        inside[i] = repeats > 0;
        // The Repeat step itself is outside the Repeat, since the count only goes up after its
        // flag is set.
        if (script::opensBlock(type)) {
            open.push_back(type == script::ActionType::atRepeat);
            repeats += open.back() ? 1 : 0;
        }
    }
    return inside;
}

// The part of a step's content that holds variables: a Store step's argument, not its name.
std::string_view usedPart(const script::Step& step) {
    // Store Text and Store Address have no part that uses variables; other Store steps use only
    // their argument.
    if (step.type == script::ActionType::atStoreText || step.type == script::ActionType::atStoreAddress)
        return {};
    if (script::storesValue(step.type))
        return storeArgument(step.content);
    return step.content;
}

bool storesWithArgument(script::ActionType type) {
    return type == script::ActionType::atStoreAttribute || type == script::ActionType::atStoreScriptResult;
}

// The step where each name is first stored.
std::map<std::string, std::size_t, std::less<>> firstStores(const std::vector<script::ReadStep>& steps) {
    // emplace keeps the first step for a name stored more than once.
    std::map<std::string, std::size_t, std::less<>> first;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (script::storesValue(steps[i].step.type))
            first.emplace(storedName(steps[i].step.content, storesWithArgument(steps[i].step.type)), i);
    return first;
}

// A Repeat count checked with the values a run will have: nothing to say when it uses what a step stores
// or the profile's own values, which only the run knows.
std::optional<data::Message> repeatCountProblem(std::size_t step, const std::string& content,
                                                const data::KnownVariable& known, const data::DataTable* table,
                                                const std::vector<std::size_t>& rows,
                                                const data::Environment& environment) {
    const auto names = data::variablesIn(content);
    // When variablesIn gives no list, this check has nothing to say.
    if (!names)
        return std::nullopt;
    // A single name that only the run knows is enough to skip the whole check.
    for (const auto& name : *names)
        if (known(step, name) || name == data::kProfileIdVariable || name == data::kRunDateVariable)
            return std::nullopt;
    auto counts = [](const std::string& text) {
        // A count must parse as a 32-bit integer of at least 0: "-1" and "3.5" fail.
        const auto n = base::parseInt32(text);
        return n && *n >= 0;
    };
    // By this point the same step's usage check has passed, so without a table the remaining names
    // can only be environment variables: one expansion suffices.
    if (!table || names->empty()) {
        static const data::DataTable noTable;
        data::ProfileValues values(table ? *table : noTable, std::nullopt, {}, {}, environment);
        const auto expanded = values.expand(content);
        // A count that fails to expand gives no message here.
        if (expanded && !counts(*expanded))
            return atStep(step, MessageId::RepeatCountNotNumber, {verbatim(*expanded)});
        return std::nullopt;
    }
    // Every row the run will use is checked, and the first row with a bad count is reported.
    for (const std::size_t row : rows) {
        data::ProfileValues values(*table, row, {}, {}, environment);
        const auto expanded = values.expand(content);
        if (expanded && !counts(*expanded))
            return atStep(step, MessageId::RepeatCountNotNumberInRow, {verbatim(*expanded), table->rowMessage(row)});
    }
    return std::nullopt;
}

} // namespace

bool hasFlowSteps(const std::vector<script::ReadStep>& steps) {
    for (const auto& entry : steps)
        if (script::isFlowType(entry.step.type))
            return true;
    return false;
}

data::KnownVariable storedBefore(const std::vector<script::ReadStep>& steps) {
    // Shared pointers let every copy of the predicate use the one map and the one vector.
    auto first = std::make_shared<const std::map<std::string, std::size_t, std::less<>>>(firstStores(steps));
    auto repeat = std::make_shared<const std::vector<bool>>(insideRepeat(steps));
    return [first, repeat](std::size_t step, std::string_view name) {
        if (name == kRepeatIndexVariable)
            return step < repeat->size() && (*repeat)[step];
        const auto at = first->find(name);
        // The comparison is strict, so a step does not know a name it stores itself: a name stored
        // at step 3 is known from step 4.
        return at != first->end() && at->second < step;
    };
}

std::optional<data::Message> flowStepsProblem(const std::vector<script::ReadStep>& steps, const data::DataTable* table,
                                              const std::vector<std::size_t>& rows,
                                              const data::Environment& environment) {
    std::vector<script::ActionType> types;
    for (const auto& entry : steps)
        types.push_back(entry.step.type);
    // A block fault is reported before any other problem.
    if (const auto fault = script::blocksOf(types).fault)
        return atStep(fault->step, blockFaultMessage(fault->kind));

    const data::KnownVariable known = storedBefore(steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const script::Step& step = steps[i].step;
        if (script::storesValue(step.type)) {
            const std::string name = storedName(step.content, storesWithArgument(step.type));
            if (name.empty())
                return atStep(i, MessageId::StoreNameMissing);
            if (!isName(name))
                return atStep(i, MessageId::StoreNameNotAName, {verbatim(name)});
            if (isBuiltIn(name))
                return atStep(i, MessageId::StoreNameIsBuiltIn, {verbatim(name)});
            // A Store name that is also a column of the table is refused, because it would hide
            // that column.
            if (table && table->column(name))
                return atStep(i, MessageId::StoreNameIsColumn, {verbatim(name)});
        }
        // Only the part a step uses is checked, so a Store step's own name is never reported as
        // used before it is stored.
        if (const auto names = data::variablesIn(usedPart(step))) {
            for (const auto& name : *names) {
                if (known(i, name) || name == data::kProfileIdVariable || name == data::kRunDateVariable)
                    continue;
                // Environment variables and columns are left to data::variablesProblem.
                if (name.starts_with(data::kEnvPrefix) || (table && table->column(name)))
                    continue; // data::variablesProblem checks these against the environment and the rows
                return atStep(i, MessageId::NotStoredBefore, {verbatim(name)});
            }
        }
        if (step.type == script::ActionType::atIf && !parseCondition(step.content))
            return atStep(i, MessageId::ConditionNoOperator, {verbatim(step.content)});
        if (step.type == script::ActionType::atRepeat)
            if (auto why = repeatCountProblem(i, step.content, known, table, rows, environment))
                return why;
    }
    return std::nullopt;
}

} // namespace zelvane::runner
