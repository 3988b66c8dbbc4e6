#include "script/action_list.h"

#include "platform/json_escape.h"
#include "platform/json_read.h"
#include "platform/text_util.h"
#include "script/action_catalogue.h"
#include "script/script_reader.h"

#include <optional>

namespace zelvane::script {

namespace {

// The action name of a code; a code outside the catalogue shows as its decimal number, which the writer
// turns back into that code, so such rows survive a round trip and the runner ignores them.
std::string actionText(long long code, Language language) {
    if (code >= 0 && code < kActionTypeCount)
        return *ActionTypeName(static_cast<int>(code), language);
    return std::to_string(code);
}

// The code to write for a row's action text: the catalogue's, or a whole number outside the catalogue.
std::optional<long long> codeOfAction(std::string_view action) {
    if (auto code = ActionTypeFromName(action))
        return *code;
    auto number = platform::parseWholeNumber(platform::trimBlanks(action));
    if (number && (*number < 0 || *number >= kActionTypeCount))
        return number;
    return std::nullopt;
}

} // namespace

std::string ReadListViewToJson(const std::vector<ActionRow>& rows) {
    std::string out;
    out.reserve(2 + rows.size() * 32);
    out += '[';
    bool first = true;
    for (const ActionRow& row : rows) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"content\":";
        platform::appendJsonString(out, row.content);
        if (auto code = codeOfAction(row.action)) {
            out += ",\"type\":";
            out += std::to_string(*code);
        }
        out += '}';
    }
    out += ']';
    return out;
}

size_t ImportJsonConfig(std::vector<ActionRow>& rows, std::string_view text, Language language) {
    auto elements = ReadScriptElements(text, ScriptReading::List);
    if (!elements)
        return 0;
    rows.reserve(rows.size() + elements->size());
    size_t added = 0;
    for (ScriptElement& element : *elements) {
        // Unlike the run, which reports a bad element as its step's failure, the import ends there.
        if (!element.problem.empty())
            break;
        ActionRow row;
        row.action = actionText(element.type, language);
        row.content = std::move(element.content);
        row.id = std::to_string(rows.size() + 1);
        rows.push_back(std::move(row));
        ++added;
    }
    return added;
}

bool isScriptArray(std::string_view text) {
    auto parsed = platform::readJsonLenient(text);
    return parsed && parsed->is_array();
}

} // namespace zelvane::script
