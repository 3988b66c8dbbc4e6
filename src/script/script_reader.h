#pragma once
// The one reader of script text: finds the elements of the script array and reads each element's "type"
// and "content" members. The action list's import and the runner read the same format; where their rules
// differ, ScriptReading names the side. Never throws apart from allocation failure. Pure, any thread.

#include "script/step.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script {

// The import keeps whatever a pasted text holds, so that it reaches the list and survives the round trip
// back to script text; the run takes a step only as written, because it executes it.
enum class ScriptReading {
    // Text after the first complete value is ignored. "type": numbers rounded to the nearest (clamped to
    // 64 bits), true as 1, a string holding a whole number within 32 bits (base::parseInt32) as that
    // number, anything else 0. "content": a
    // string unchanged, null empty, anything else its compact text in the script writer's form.
    // Every element needs both members.
    List,
    // The whole text must be one JSON value. "type": a JSON integer (clamped to 64 bits) or a string
    // holding a whole number within 32 bits (base::parseInt32); anything else is a problem. "content": a string
    // unchanged, anything else its JSON
    // text. Refresh and ExitBrowser need no "content" and ignore it.
    Run,
};

// Why an element of the script array is no step.
enum class StepProblem { None, NotObject, NoType, TypeNotWholeNumber, NoContent };

// The problem's English text, as the run has always reported it ("a script entry has no \"type\"");
// empty for None.
std::string_view stepProblemText(StepProblem problem);

// One element of the script array as read: its step, and why it is no step when it is not one.
struct ReadStep {
    Step step{ActionType{-1}, {}}; // as far as it could be read: type -1 when the element has none
    StepProblem problem = StepProblem::None;
};

// The elements of a script text in order; nothing when the text is not a JSON array.
using ScriptSteps = std::optional<std::vector<ReadStep>>;
ScriptSteps ReadScriptElements(std::string_view text, ScriptReading reading);

} // namespace zelvane::script
