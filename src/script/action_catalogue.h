#pragma once
// The catalogue of the action types (step.h): their English and Simplified Chinese names, and the two
// look-ups between types and names. Pure functions, any thread.

#include "script/language.h"
#include "script/step.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::script {

// The action's name in language; nothing for a type that is neither in the catalogue nor a flow step.
std::optional<std::string> ActionTypeName(ActionType type, Language language);

// The type of an English or Chinese action name after stripping blanks and control characters at both
// ends; exact comparison, letter case included. Nothing when the name matches no action.
std::optional<ActionType> ActionTypeFromName(std::string_view name);

} // namespace zelvane::script
