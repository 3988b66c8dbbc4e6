// zelvanetool-run script export|list FILE|- [--lang en|zh]: reads a script text the way the window's Import
// button does and prints what the action list then holds, as script text or as one line per row.
// zelvanetool-run script import FILE|- [--format auto|devtools|side] [--test NAME] [--data TABLE]: reads a
// DevTools Recorder recording or a Selenium IDE project (or a script file) and prints it as script text, as
// export does; what was left out, changed or is worth a note goes to standard error, one line a source step
// that starts with its kind, then one line counting them; any of them makes the exit status 1. With a data
// table, a Selenium IDE ${name} that the table gives a value is kept as a variable without a warning.
#include "cli/commands.h"
#include "cli/command_io.h"
#include "cli/option_table.h"

#include "data/data_table.h"
#include "data/variables.h"
#include "base/ascii_text.h"
#include "script/action_catalogue.h"
#include "script/action_list.h"
#include "script/foreign_import.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::cli {

namespace {

// Bad usage: one line on standard error, exit status 2.
int usageError(const std::string& why, std::string_view mode = "export") {
    return cli::usageError(command("script " + std::string(mode)), why);
}

// Backslash, CR, LF and tab written as escapes so every row stays on one line.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int importCommand(const std::string& source, script::ImportFormat format, const std::string& testName,
                  const std::optional<std::string>& dataFile) {
    std::optional<data::DataTable> table;
    if (dataFile) {
        auto read = data::readDataTableFile(*dataFile);
        if (!read) {
            std::fprintf(stderr, "zelvanetool-run script import: %s\n", read.message().c_str());
            return 2;
        }
        table = std::move(*read);
    }
    script::KnownVariable known;
    if (table)
        known = [&table](std::string_view name) { return data::isTableVariable(*table, name); };
    const auto read = readScriptInput(source);
    if (!read) {
        std::fprintf(stderr, "zelvanetool-run script import: %s\n", read.message().c_str());
        return 2;
    }
    const std::string& text = *read;
    const script::ImportResult result = script::importForeign(text, format, testName, known);
    if (!result.error.empty()) {
        std::fprintf(stderr, "zelvanetool-run script import: %s: %s\n",
                     source == "-" ? "standard input" : source.c_str(), result.error.c_str());
        return 2;
    }
    if (writeStandardOutput(result.scriptText + '\n', "script") != 0)
        return 2;
    for (const script::ImportWarning& warning : result.warnings)
        std::fprintf(stderr, "%s: %s\n", std::string(script::warningKindName(warning.category)).c_str(),
                     warning.text().c_str());
    if (result.warnings.empty())
        return 0;
    // The counts of the lines above, by kind.
    std::fprintf(stderr, "imported with warnings: %zu left out, %zu changed, %zu notes\n",
                 result.count(script::WarningKind::LeftOut), result.count(script::WarningKind::Changed),
                 result.count(script::WarningKind::Note));
    return 1;
}

} // namespace

int scriptCommand(int argc, char** argv) {
    if (argc < 1)
        return cli::usageError(std::string_view("script"), "missing export or list");
    const std::string_view mode = argv[0];
    if (mode == "--help" || mode == "-h") {
        const std::string text = helpOf("script");
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (mode != "export" && mode != "list" && mode != "import")
        return cli::usageError(std::string_view("script"), "unknown script command '" + std::string(mode) + "'");
    const bool importing = mode == "import";
    const CommandSpec& spec = command("script " + std::string(mode));
    const ParseOutcome parsed = parseOptions(spec, argumentsOf(argc - 1, argv + 1));
    if (auto status = helpOrUsageError(spec, parsed))
        return *status;
    const ParsedOptions& options = parsed.options;

    script::Language language = script::Language::English;
    script::ImportFormat format = script::ImportFormat::Auto;
    std::string testName;
    if (const auto value = options.value("--format")) {
        auto chosen = script::importFormatFromName(*value);
        if (!chosen || *chosen == script::ImportFormat::Script)
            return usageError("--format needs auto, devtools or side, not '" + *value + "'", mode);
        format = *chosen;
    }
    if (const auto value = options.value("--test")) {
        if (value->empty())
            return usageError("--test needs a test name", mode);
        testName = *value;
    }
    if (const auto value = options.value("--lang")) {
        auto chosen = script::languageFromCode(*value);
        if (!chosen)
            return usageError("--lang needs en or zh, not '" + *value + "'", mode);
        language = *chosen;
    }
    const std::optional<std::string> dataFile = options.value("--data");
    if (dataFile && dataFile->empty())
        return usageError("--data needs a file", mode);
    if (options.operands.empty())
        return usageError("missing FILE or -", mode);
    const std::string& source = options.operands.front();
    if (importing)
        return importCommand(source, format, testName, dataFile);

    const auto read = readScriptInput(source);
    if (!read) {
        std::fprintf(stderr, "zelvanetool-run script: %s\n", read.message().c_str());
        return 2;
    }
    const std::string& text = *read;

    std::vector<script::ActionRow> rows;
    script::ImportJsonConfig(rows, base::trimBlanks(text), language);

    std::string out;
    if (mode == "export") {
        out = script::ReadListViewToJson(rows);
        out += '\n';
    } else {
        for (const script::ActionRow& row : rows) {
            out += row.id;
            out += '\t';
            out += row.action;
            out += '\t';
            out += oneLine(row.content);
            out += '\n';
        }
    }
    return writeStandardOutput(out, "script");
}

} // namespace zelvane::cli
