/*
 * Reads text from other tools and turns it into this tool's script text. formatOf judges the
 * parsed JSON by its shape. importForeign trims the text, parses it leniently, and checks the
 * detected format against the requested one and against the test-name rule before dispatching.
 * Script text goes through the action list's own import and export. DevTools and Selenium IDE JSON
 * go to readers that fill steps and warnings, which are then written out as script text. Every
 * error passes through detail::fail, so the English error and its notice are always set together.
 */
#include "script/foreign_import.h"

#include "base/ascii_text.h"
#include "base/json_read.h"
#include "script/action_catalogue.h"
#include "script/action_list.h"
#include "script/detail/import_rules.h"

#include <array>

namespace zelvane::script {

using detail::Json;

namespace {

struct FormatName {
    ImportFormat format;
    std::string_view name;
};

// Serves lookups in both directions. Names match exactly, with case counting, and a format missing
// from the table is named "auto".
constexpr std::array<FormatName, 4> kFormatNames{{
    {ImportFormat::Auto, "auto"},
    {ImportFormat::Script, "script"},
    {ImportFormat::DevTools, "devtools"},
    {ImportFormat::SeleniumIde, "side"},
}};

// The order of the checks matters: an object with both a "steps" array and a "tests" array counts
// as DevTools. No JSON at all, a scalar, or an object with neither array gives Auto.
ImportFormat formatOf(const std::optional<Json>& json) {
    if (!json)
        return ImportFormat::Auto;
    if (json->is_array())
        return ImportFormat::Script;
    if (!json->is_object())
        return ImportFormat::Auto;
    auto steps = json->find("steps");
    if (steps != json->end() && steps->is_array())
        return ImportFormat::DevTools;
    auto tests = json->find("tests");
    if (tests != json->end() && tests->is_array())
        return ImportFormat::SeleniumIde;
    return ImportFormat::Auto;
}

// Gives the notice that names a format, used as an argument of WrongFormat so the message is shown
// in the asked language. Auto gets the generic "recognised file" title.
Notice formatTitle(ImportFormat format) {
    switch (format) {
    case ImportFormat::Script:
        return {NoticeId::FormatScript};
    case ImportFormat::DevTools:
        return {NoticeId::FormatDevTools};
    case ImportFormat::SeleniumIde:
        return {NoticeId::FormatSeleniumIde};
    case ImportFormat::Auto:
        break;
    }
    return {NoticeId::FormatRecognised};
}

} // namespace

// The English text is taken before `why` is moved into `failure`; the reverse order would read a
// moved-from notice.
void detail::fail(ImportResult& result, Notice why) {
    result.error = why.text();
    result.failure = std::move(why);
}

std::optional<ImportFormat> importFormatFromName(std::string_view name) {
    for (const FormatName& f : kFormatNames)
        if (f.name == name)
            return f.format;
    return std::nullopt;
}

std::string_view importFormatName(ImportFormat format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format)
            return f.name;
    return "auto";
}

// Uses the same trimming and lenient parse as importForeign, so a detected format is the one an
// Auto import reads.
ImportFormat detectImportFormat(std::string_view text) {
    return formatOf(base::readJsonLenient(base::trimBlanks(text)));
}

std::string ImportWarning::text() const {
    return "step " + std::to_string(index) + " (" + kind + "): " + why;
}

// A warning without notices shows its English `why` in every language.
std::string ImportWarning::text(Language language) const {
    // A warning made without notices has only its English reasons to show.
    const std::string reasonText = reasons.empty() ? why : joinNotices(reasons, language);
    return Notice{NoticeId::StepWarning, {std::to_string(index), kind, reasonText}}.text(language);
}

std::string_view warningKindName(WarningKind kind) {
    switch (kind) {
    case WarningKind::LeftOut:
        return "left out";
    case WarningKind::Changed:
        return "changed";
    case WarningKind::Note:
        break;
    }
    return "note";
}

// Any single listed reason makes the warning Changed, whatever its position; no reasons, or none
// of these, give Note. LeftOut is never returned here, because this only judges steps that gave
// rows.
WarningKind kindOfImported(const std::vector<Notice>& reasons) {
    // The reasons that say a kept step's rows do something else than the step did.
    static constexpr NoticeId kDifferences[] = {
        NoticeId::ReplayedAsSingleClick, NoticeId::TextSelectorOwnText, NoticeId::KeysTypedAsWritten,
        NoticeId::ClickOffsetNotKept,    NoticeId::WaitsForPresenceOnly, NoticeId::PresentNotVisible,
        NoticeId::NoMobileEmulation,     NoticeId::ResultNotStored,
        NoticeId::ConditionAsScript,     NoticeId::ComparedAsText,       NoticeId::LoopStopsAfter,
        NoticeId::VerifyStopsProfile,
    };
    for (const Notice& reason : reasons)
        for (NoticeId id : kDifferences)
            if (reason.id == id)
                return WarningKind::Changed;
    return WarningKind::Note;
}

size_t ImportResult::count(WarningKind kind) const {
    size_t n = 0;
    for (const ImportWarning& warning : warnings)
        n += warning.category == kind ? 1 : 0;
    return n;
}

// The notice is preferred because it can be shown in any language; `error` is the fallback. Both
// are empty when there was no error.
std::string ImportResult::errorText(Language language) const {
    return failure ? failure->text(language) : error;
}

ImportResult importForeign(std::string_view text, ImportFormat format, std::string_view testName,
                           const KnownVariable& known) {
    ImportResult result;
    const std::string trimmed = base::trimBlanks(text);
    const std::optional<Json> json = base::readJsonLenient(trimmed);
    const ImportFormat found = formatOf(json);
    // Auto here means one of two things: the text did not parse (NotJson), or it parsed to JSON of
    // no known shape (NotAnyFormat).
    if (found == ImportFormat::Auto) {
        detail::fail(result, {json ? NoticeId::NotAnyFormat : NoticeId::NotJson});
        return result;
    }
    // An Auto request accepts whatever was found; any other request must match it. For example,
    // asking for DevTools on a .side file fails, naming both formats.
    if (format != ImportFormat::Auto && format != found) {
        detail::fail(result, {NoticeId::WrongFormat, {formatTitle(format), formatTitle(found)}});
        return result;
    }
    // This is checked after the format, so a test name fails a DevTools or script import even when
    // the format itself was right.
    if (!testName.empty() && found != ImportFormat::SeleniumIde) {
        detail::fail(result, {NoticeId::TestNameSideOnly});
        return result;
    }
    result.format = found;
    switch (found) {
    // Script text is read into rows and written back in the action list's own form. `steps` stays
    // empty and no warnings are added.
    case ImportFormat::Script: {
        std::vector<ActionRow> rows;
        ImportJsonConfig(rows, trimmed, Language::English);
        result.scriptText = ReadListViewToJson(rows);
        return result;
    }
    case ImportFormat::DevTools:
        detail::readDevTools(*json, result);
        break;
    case ImportFormat::SeleniumIde:
        detail::readSide(*json, testName, known, result);
        // The Selenium IDE reader can fail, for example when there is no test of the asked name;
        // the result then keeps its error and gets no script text.
        if (!result.error.empty())
            return result;
        break;
    case ImportFormat::Auto:
        break;
    }
    // The DevTools path always reaches this line, with whatever steps its reader produced.
    result.scriptText = ScriptText(result.steps);
    return result;
}

} // namespace zelvane::script
