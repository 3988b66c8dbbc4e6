/*
 * Finds ${...} variables in step contents and fills them in. The private scan splits a content
 * into literal pieces and variable names, and stops at the first malformed ${. variablesIn,
 * expandVariables and variablesProblem are each scan driven by a different callback. ProfileValues
 * answers a name from the environment, then the built-ins, then its row. It feeds its Masker with
 * secret column values when it is built and with environment values each time one is used.
 */
#include "data/variables.h"

#include "platform/debug_output.h"

#include <algorithm>
#include <cstdlib>

namespace zelvane::data {

namespace {


// One piece of a content: a literal text, or a variable's name.
struct Piece {
    bool variable = false;
    std::string_view text;
};

// Calls piece(Piece) for each piece of content in order; why not for a malformed variable.
template <typename OnPiece> std::optional<Message> scan(std::string_view content, OnPiece&& piece) {
    // literal is where the text not yet handed out begins. i only marks where the next $ is
    // searched, and it runs ahead of literal past a lone $.
    std::size_t literal = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const std::size_t dollar = content.find('$', i);
        if (dollar == std::string_view::npos)
            break;
        const std::string_view rest = content.substr(dollar);
        // Example: "a$${b}" gives the literals "a", "${" and, at the end, "b}". The expansion is
        // therefore "a${b}", and b is no variable.
        if (rest.starts_with("$${")) {
            piece(Piece{false, content.substr(literal, dollar - literal)});
            piece(Piece{false, "${"});
            i = literal = dollar + 3;
            continue;
        }
        if (!rest.starts_with("${")) {
            i = dollar + 1;
            continue;
        }
        const std::size_t close = content.find('}', dollar + 2);
        if (close == std::string_view::npos)
            return message(MessageId::NoClosingBrace, {verbatim(std::string(rest.substr(0, 40)))});
        const std::string_view name = content.substr(dollar + 2, close - dollar - 2);
        if (name.empty())
            return message(MessageId::EmptyName);
        // find_first_of looks for either character, $ or {. Example: "${a${b}}" closes at the
        // first }, which leaves the name "a${b", and it is refused as nested.
        if (name.find_first_of("${") != std::string_view::npos)
            return message(MessageId::NestedName, {verbatim(std::string(name.substr(0, 40)))});
        if (name == kEnvPrefix)
            return message(MessageId::EmptyEnvName);
        piece(Piece{false, content.substr(literal, dollar - literal)});
        piece(Piece{true, name});
        i = literal = close + 1;
    }
    piece(Piece{false, content.substr(literal)});
    return std::nullopt;
}

bool isEnvName(std::string_view name) {
    return name.starts_with(kEnvPrefix);
}

} // namespace

bool isTableVariable(const DataTable& table, std::string_view name) {
    if (name == kProfileIdVariable || name == kRunDateVariable)
        return true;
    // "env:" alone is no variable; "env:HOME" is one whether or not HOME is set.
    if (isEnvName(name))
        return name.size() > std::char_traits<char>::length(kEnvPrefix);
    return table.column(name).has_value();
}

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name.c_str()))
            return std::string(value);
        return std::nullopt;
    };
}

base::Result<std::vector<std::string>, Message> variablesIn(std::string_view content) {
    std::vector<std::string> names;
    if (auto malformed = scan(content, [&](const Piece& p) {
            if (p.variable)
                names.emplace_back(p.text);
        }))
        return std::move(*malformed);
    return names;
}

base::Result<std::string, Message> expandVariables(
    std::string_view content, const std::function<std::optional<std::string>(std::string_view)>& lookup) {
    std::string out;
    out.reserve(content.size());
    std::string missing;
    if (auto malformed = scan(content, [&](const Piece& p) {
            if (!p.variable) {
                out.append(p.text);
            } else if (auto value = lookup(p.text)) {
                out.append(*value);
            } else if (missing.empty()) {
                missing = std::string(p.text);
            }
        }))
        return std::move(*malformed);
    if (!missing.empty())
        return message(MessageId::NoValue, {verbatim(missing)});
    return out;
}

void Masker::add(std::string_view secret) {
    // Every secret passed in goes to the debug output's hiding, empty and repeated ones included,
    // before the checks below.
    platform::hideInDebugOutput(secret);
    if (secret.empty() || std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end())
        return;
    // Inserting before the first shorter secret keeps the list longest first, with equal lengths
    // in the order they were added. Example: "abc", "a" plus "ab" gives "abc", "ab", "a".
    const auto at = std::find_if(secrets_.begin(), secrets_.end(),
                                 [&](const std::string& s) { return s.size() < secret.size(); });
    secrets_.insert(at, std::string(secret));
}

std::string Masker::mask(std::string_view text) const {
    std::string out(text);
    // Longer secrets are replaced before the shorter ones they contain. Example: with "pass123"
    // and "pass", "pass123 pass" becomes "*** ***".
    for (const auto& secret : secrets_) {
        std::size_t at = 0;
        while ((at = out.find(secret, at)) != std::string::npos) {
            out.replace(at, secret.size(), kMask);
            at += std::char_traits<char>::length(kMask);
        }
    }
    return out;
}

ProfileValues::ProfileValues(const DataTable& table, std::optional<std::size_t> row, std::string profileId,
                             std::string runDate, Environment environment)
    : table_(table), row_(row), profileId_(std::move(profileId)), runDate_(std::move(runDate)),
      environment_(std::move(environment)) {
    // Only present cells of secret_ columns join the masker. An absent cell has nothing to hide,
    // and add ignores an empty one.
    if (row_)
        for (std::size_t c = 0; c < table_.columns().size(); ++c)
            if (isSecretColumn(table_.columns()[c]))
                if (const auto value = table_.cell(*row_, c))
                    masker_.add(*value);
}

std::optional<std::string> ProfileValues::value(std::string_view name) const {
    // An env: name goes to the environment before anything else, so a column named like it is
    // never read. ${profile_id} takes profileId_ rather than the row's profile_id cell.
    if (isEnvName(name))
        return environment_(std::string(name.substr(std::char_traits<char>::length(kEnvPrefix))));
    if (name == kProfileIdVariable)
        return profileId_;
    if (name == kRunDateVariable)
        return runDate_;
    if (!row_)
        return std::nullopt;
    if (const auto cell = table_.cell(*row_, name))
        return std::string(*cell);
    return std::nullopt;
}

std::optional<std::string> ProfileValues::use(std::string_view name) {
    auto found = value(name);
    if (found && isEnvName(name))
        masker_.add(*found);
    return found;
}

base::Result<std::string, Message> ProfileValues::expand(std::string_view content) {
    // Every name goes through use(), so an environment value joins the masker as soon as it is
    // looked up. This holds even when a later variable makes the expansion fail.
    return expandVariables(content, [this](std::string_view name) { return use(name); });
}

std::vector<std::pair<std::string, std::string>> maskedRow(const DataTable& table, std::size_t row) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (std::size_t c = 0; c < table.columns().size(); ++c)
        if (const auto value = table.cell(row, c))
            cells.emplace_back(table.columns()[c], isSecretColumn(table.columns()[c]) ? kMask : std::string(*value));
    return cells;
}

std::optional<Message> variablesProblem(const std::vector<std::string>& stepContents, const DataTable& table,
                                        const std::vector<std::size_t>& rows, const Environment& environment,
                                        const KnownVariable& known) {
    for (std::size_t step = 0; step < stepContents.size(); ++step) {
        const Message stepNumber = verbatim(std::to_string(step + 1));
        auto atStep = [step](Message m) {
            m.step = step;
            return m;
        };
        std::vector<std::string> names;
        if (auto malformed = scan(stepContents[step], [&](const Piece& p) {
                if (p.variable)
                    names.emplace_back(p.text);
            }))
            return atStep(message(MessageId::InStep, {stepNumber, std::move(*malformed)}));
        for (const auto& name : names) {
            // known is empty by default, so it is called only when set. The built-ins need no
            // check at all.
            if (name == kProfileIdVariable || name == kRunDateVariable || (known && known(step, name)))
                continue;
            if (isEnvName(name)) {
                if (!environment(name.substr(std::char_traits<char>::length(kEnvPrefix))))
                    return atStep(message(MessageId::EnvNotSet, {stepNumber, verbatim(name)}));
                continue;
            }
            // Without rows the message names no row. With rows it names the first one, since the
            // column is missing from every row alike.
            if (!table.column(name))
                return atStep(rows.empty() ? message(MessageId::NoSuchColumn, {stepNumber, verbatim(name)})
                                           : message(MessageId::NoSuchColumnInRow,
                                                     {stepNumber, verbatim(name), table.rowMessage(rows.front())}));
            for (const std::size_t row : rows)
                if (!table.cell(row, name))
                    return atStep(
                        message(MessageId::RowLacksValue, {stepNumber, verbatim(name), table.rowMessage(row)}));
        }
    }
    return std::nullopt;
}

} // namespace zelvane::data
