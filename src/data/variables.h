#pragma once
// Variables in a step's content: ${name} takes the profile's value from its data table row, ${profile_id}
// the profile's ID, ${run_date} the run's date (yyyy-mm-dd), ${env:NAME} the environment variable NAME;
// $${ stands for a literal ${. A value is put in as it is: a ${ inside a value is not looked at again.
// Secrets (the values of secret_ columns and of every ${env:...}) are masked as *** by the Masker
// wherever a text that may hold them is shown.
// Failures come back as base::Error (InvalidInput) naming the variable, the check before a run as a
// Message. Pure functions and value types; a ProfileValues belongs to the thread that runs its profile.

#include "data/data_table.h"
#include "data/message.h"
#include "base/result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::data {

inline constexpr const char* kProfileIdVariable = "profile_id";
inline constexpr const char* kRunDateVariable = "run_date";
inline constexpr const char* kEnvPrefix = "env:";
inline constexpr const char* kMask = "***";

// Whether a run with this table gives the variable name a value in some row: a column, ${profile_id},
// ${run_date} or an ${env:NAME} (whether NAME is set is checked when the run starts).
bool isTableVariable(const DataTable& table, std::string_view name);

// Reads the environment: the variable's value, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment processEnvironment();

// The names of the variables content uses, in order, as written inside ${...} ("email", "env:PASS").
// An error for a ${ that opens no well-formed variable: no closing }, an empty name, or a name that holds
// $ or { (a nested ${).
base::Result<std::vector<std::string>, Message> variablesIn(std::string_view content);

// content with every variable replaced by lookup's value and $${ by ${; an error naming the first variable
// that lookup has no value for, or the first malformed one.
base::Result<std::string, Message> expandVariables(std::string_view content,
                                              const std::function<std::optional<std::string>(std::string_view)>& lookup);

// Replaces every occurrence of a secret by ***. Secrets are matched longest first, so one that holds
// another is masked whole. A secret added here is hidden in the debug output too, for the process's life.
class Masker {
public:
    void add(std::string_view secret); // an empty one is ignored
    bool empty() const { return secrets_.empty(); }
    std::string mask(std::string_view text) const;

private:
    std::vector<std::string> secrets_; // longest first
};

// The values one profile's steps see: its row (or none: then only the built-ins and the environment).
// Collects the secrets it hands out in its Masker.
class ProfileValues {
public:
    ProfileValues(const DataTable& table, std::optional<std::size_t> row, std::string profileId, std::string runDate,
                  Environment environment = processEnvironment());

    // The value of a variable name as variablesIn gives it, or nothing.
    std::optional<std::string> value(std::string_view name) const;
    // The value of a name as a step uses it: like value(), and an ${env:...} value joins the masker.
    std::optional<std::string> use(std::string_view name);
    // content expanded (see expandVariables); every ${env:...} value it used joins the masker first.
    base::Result<std::string, Message> expand(std::string_view content);
    const Masker& masker() const { return masker_; }

private:
    const DataTable& table_;
    std::optional<std::size_t> row_;
    std::string profileId_;
    std::string runDate_;
    Environment environment_;
    Masker masker_;
};

// The row as reports carry it: each present cell in column order, secret columns as ***.
std::vector<std::pair<std::string, std::string>> maskedRow(const DataTable& table, std::size_t row);

// Whether a variable a step uses has its value from elsewhere than the table (what an earlier step
// stored): variablesProblem does not look for it in the table then.
using KnownVariable = std::function<bool(std::size_t step, std::string_view name)>;

// Why the steps cannot run with rows (the rows a run will use), before it starts: the first variable of
// stepContents (in step order) that is malformed, names no column, lacks a value in one of rows, or names an
// environment variable that is not set; naming the step (from 1; Message::step from 0), the variable and
// the row. Names that known accepts are not checked. Nothing when every variable has its values.
// runner::prepareRun decides the rows.
std::optional<Message> variablesProblem(const std::vector<std::string>& stepContents, const DataTable& table,
                                        const std::vector<std::size_t>& rows,
                                        const Environment& environment = processEnvironment(),
                                        const KnownVariable& known = {});

} // namespace zelvane::data
