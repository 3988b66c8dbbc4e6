#pragma once
// Imports from other tools: Chrome DevTools Recorder user flows (JSON with "title" and "steps") and
// Selenium IDE projects (.side JSON with "tests[].commands[]"), turned into this tool's action steps.
// The mapping lives in data tables (step kind and command name to action, locator kind to find step,
// key name to typed text); a source step that maps only partly or not at all gives one warning naming
// its number (counted from 1), its kind and why, so nothing is dropped silently. Reasons and errors are
// notices (notice.h), shown in English by default and in either language on request.
// A text that is not readable as the asked format is an error (`error` set, no steps). Never throws
// apart from allocation failure. Pure functions, any thread.

#include "script/notice.h"
#include "script/step.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script {

enum class ImportFormat { Auto, Script, DevTools, SeleniumIde };

// "auto", "script", "devtools", "side"; nothing for any other name.
std::optional<ImportFormat> importFormatFromName(std::string_view name);
std::string_view importFormatName(ImportFormat format);

// The format of text judged by its content: a JSON array is this tool's script text, an object with a
// "steps" array a DevTools recording, an object with a "tests" array a Selenium IDE project. Auto when
// none fits.
ImportFormat detectImportFormat(std::string_view text);

// What an import warning says about its source step: left out (it gave no row), changed (it gave rows
// that do not do quite what it did), or a note (its rows do what it did; something else is worth knowing).
enum class WarningKind { LeftOut, Changed, Note };

// "left out", "changed", "note": how a warning line starts in English.
std::string_view warningKindName(WarningKind kind);

// The kind of a warning on a step that gave rows, from its reasons: changed when one of them says the
// rows differ from the step, otherwise a note.
WarningKind kindOfImported(const std::vector<Notice>& reasons);

struct ImportWarning {
    size_t index = 0; // the source step's number, from 1 (for .side: within the chosen test)
    std::string kind; // the step type or command name as the source names it
    std::string why;  // the reasons in English, as text() shows them
    std::vector<Notice> reasons; // why, one notice a reason
    WarningKind category = WarningKind::LeftOut;
    size_t rows = 0; // the rows the step gave (none when left out)

    std::string text() const;                  // "step 3 (hover): ..."
    std::string text(Language language) const; // the same line in language
    bool operator==(const ImportWarning&) const = default;
};

struct ImportResult {
    ImportFormat format = ImportFormat::Auto; // the format read; Auto when none
    std::string error;                        // not empty: nothing was imported (in English)
    std::optional<Notice> failure;            // the error as a notice
    std::vector<Step> steps;                  // for Script: empty, see scriptText
    std::vector<ImportWarning> warnings;
    std::string scriptText; // the imported steps as script text, as the action list's Export writes it

    std::string errorText(Language language) const; // error in language; empty when there is none
    size_t count(WarningKind kind) const;             // the warnings of that kind
};

// Whether a Selenium IDE variable ${name} will have a value when the script runs (a data table's column, a
// built-in); such a variable is kept as ${name} for the run to fill, without a warning. Empty: none will.
using KnownVariable = std::function<bool(std::string_view name)>;

// Reads text as `format` (Auto: detected). testName picks a Selenium IDE test by name (empty: the first);
// naming a test for any other format is an error. A ${name} that known() does not know is typed as written
// and warned about (changed).
ImportResult importForeign(std::string_view text, ImportFormat format, std::string_view testName = {},
                           const KnownVariable& known = {});

} // namespace zelvane::script
