#pragma once
// The action list: the rows (ID, Action, Content) that the window shows, without any GUI, and the
// conversion between the rows, steps and the script text (a compact JSON array of {"content","type"}
// objects). A row holds its action's name, not its type: rows keep the language they were written in, and
// the type is looked up from the name (in either language) when the list becomes a script.
// Import never throws and never reports: bad text adds nothing, a bad element ends the import there.
// Not thread-safe; the owner (window or command-line tool) uses it from one thread.

#include "script/language.h"
#include "script/step.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script {

struct ActionRow {
    std::string id;      // row number as decimal text, display only
    std::string action;  // the action name in the language active when the row was written
    std::string content; // the step's argument, unchanged

    bool operator==(const ActionRow&) const = default;
};

// A step as a row, its action named in language (a type outside the catalogue as its decimal number, so
// the row writes back to the same type); id is left empty for the list to number.
ActionRow rowOf(Step step, Language language);

// The script text of steps, in the form ReadListViewToJson writes.
std::string ScriptText(const std::vector<Step>& steps);

// The script text of rows, compact, "content" before "type", escaped as the script format requires.
// "type" is the code of the row's action name in either language; an action text that is a whole number
// outside the catalogue is written as that number; any other action text gives an element without "type".
std::string ReadListViewToJson(const std::vector<ActionRow>& rows);

// Parses text as script text and appends one row per element to rows (never clears), naming the actions
// in `language`. Text after a complete first value is ignored; anything but an array adds nothing; the
// first element without "type" or "content" ends the import. A code outside the catalogue shows as its decimal
// number, so the row round-trips and the runner skips it. Returns the number of rows appended.
size_t ImportJsonConfig(std::vector<ActionRow>& rows, std::string_view text, Language language);

// True when text begins with a complete JSON array (text after it is ignored, as on import).
bool isScriptArray(std::string_view text);

// A script text of at most two characters ("[]" or nothing) is an empty script.
inline bool isEmptyScript(std::string_view scriptText) {
    return scriptText.size() <= 2;
}

} // namespace zelvane::script
