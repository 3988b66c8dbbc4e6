/*
 * Holds the values one profile's Store steps saved and resolves a name in a fixed order: a stored
 * value first, then repeat_index while a Repeat pass is set, and then the profile's other values.
 * expand hands that same look-up to data::expandVariables.
 */
#include "runner/step_variables.h"

#include "base/ascii_text.h"
#include "runner/reason.h"

#include <algorithm>

namespace zelvane::runner {

void StepVariables::store(const std::string& name, std::string value) {
    // The size is checked before any look-up, so an oversized value leaves the name's earlier
    // value untouched.
    if (value.size() > kMaxStoredValueBytes)
        throw ReasonError(Reason(ReasonId::ValueTooLarge, {name, kMaxStoredValueText}));
    // The linear search keeps first-stored order, and storing to an existing name again replaces
    // its value in place.
    const auto at =
        std::find_if(stored_.begin(), stored_.end(), [&](const auto& entry) { return entry.first == name; });
    if (at != stored_.end())
        at->second = std::move(value);
    else
        stored_.emplace_back(name, std::move(value));
}

std::optional<std::string> StepVariables::value(std::string_view name) {
    for (const auto& [stored, value] : stored_)
        if (stored == name)
            return value;
    // A stored value named repeat_index wins over the pass number, because stored values are
    // searched first.
    if (name == kRepeatIndexVariable && repeatIndex_)
        return std::to_string(*repeatIndex_);
    return values_.use(name);
}

base::Result<std::string, data::Message> StepVariables::expand(std::string_view content) {
    return data::expandVariables(content, [this](std::string_view name) { return value(name); });
}

std::string storedName(std::string_view content, bool withArgument) {
    // This cuts at the first "=" only when the step takes an argument. For name = x=y, the name is
    // "name" and storeArgument returns " x=y" without trimming it.
    if (withArgument)
        content = content.substr(0, content.find('='));
    return base::trimBlanks(content);
}

std::string_view storeArgument(std::string_view content) {
    const std::size_t equals = content.find('=');
    return equals == std::string_view::npos ? std::string_view{} : content.substr(equals + 1);
}

} // namespace zelvane::runner
