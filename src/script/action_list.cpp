#include "script/action_list.h"

#include "base/ascii_text.h"
#include "base/json_escape.h"
#include "base/json_read.h"
#include "base/number_text.h"
#include "script/action_catalogue.h"
#include "script/script_reader.h"

#include <optional>

namespace zelvane::script {

namespace {

// The code to write for a row's action text: the catalogue's, or a whole number outside the catalogue.
std::optional<long long> codeOfAction(std::string_view action) {
    if (auto type = ActionTypeFromName(action))
        return codeOf(*type);
    auto number = base::parseWholeNumber(base::trimBlanks(action));
    if (number && !isKnownType(ActionType{*number}))
        return number;
    return std::nullopt;
}

// The script array of items, each written by element(out, item) after its separator.
template <typename Item, typename Write> std::string scriptArray(const std::vector<Item>& items, Write element) {
    std::string out;
    out.reserve(2 + items.size() * 32);
    out += '[';
    for (const Item& item : items) {
        if (out.size() > 1)
            out += ',';
        element(out, item);
    }
    out += ']';
    return out;
}

// One element, "content" before "type"; no "type" when there is no code.
void appendElement(std::string& out, const std::string& content, std::optional<long long> code) {
    out += "{\"content\":";
    base::appendJsonString(out, content);
    if (code) {
        out += ",\"type\":";
        out += std::to_string(*code);
    }
    out += '}';
}

} // namespace

ActionRow rowOf(Step step, Language language) {
    return {"", ActionTypeName(step.type, language).value_or(std::to_string(codeOf(step.type))), std::move(step.content)};
}

std::string ScriptText(const std::vector<Step>& steps) {
    return scriptArray(steps, [](std::string& out, const Step& step) { appendElement(out, step.content, codeOf(step.type)); });
}

std::string ReadListViewToJson(const std::vector<ActionRow>& rows) {
    return scriptArray(rows, [](std::string& out, const ActionRow& row) {
        appendElement(out, row.content, codeOfAction(row.action));
    });
}

size_t ImportJsonConfig(std::vector<ActionRow>& rows, std::string_view text, Language language) {
    auto elements = ReadScriptElements(text, ScriptReading::List);
    if (!elements)
        return 0;
    rows.reserve(rows.size() + elements->size());
    size_t added = 0;
    for (ReadStep& element : *elements) {
        // Unlike the run, which reports a bad element as its step's failure, the import ends there.
        if (element.problem != StepProblem::None)
            break;
        ActionRow row = rowOf(std::move(element.step), language);
        row.id = std::to_string(rows.size() + 1);
        rows.push_back(std::move(row));
        ++added;
    }
    return added;
}

bool isScriptArray(std::string_view text) {
    auto parsed = base::readJsonLenient(text);
    return parsed && parsed->is_array();
}

} // namespace zelvane::script
