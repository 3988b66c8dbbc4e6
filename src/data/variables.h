#pragma once
// Variables in a step's content: ${name} takes the profile's value from its data table row, ${profile_id}
// the profile's ID, ${run_date} the run's date (yyyy-mm-dd), ${env:NAME} the environment variable NAME;
// $${ stands for a literal ${. A value is put in as it is: a ${ inside a value is not looked at again.
// Secrets (the values of secret_ columns and of every ${env:...}) are masked as *** by the Masker
// wherever a text that may hold them is shown.
// Failures come back as base::Error (InvalidInput) naming the variable. Pure functions and value
// types; a ProfileValues belongs to the thread that runs its profile.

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
base::Result<std::vector<std::string>> variablesIn(std::string_view content);

// content with every variable replaced by lookup's value and $${ by ${; an error naming the first variable
// that lookup has no value for, or the first malformed one.
base::Result<std::string> expandVariables(std::string_view content,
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
    // content expanded (see expandVariables); every ${env:...} value it used joins the masker first.
    base::Result<std::string> expand(std::string_view content);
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

// Checks, before a run starts, that every variable the steps use has a value in each of rows (the rows
// the run will use) and in the environment. Empty when all do; otherwise why not, naming the variable,
// the step (from 1) and the row.
std::string checkVariables(const std::vector<std::string>& stepContents, const DataTable& table,
                           const std::vector<std::size_t>& rows, const Environment& environment = processEnvironment());

// Which profiles a run with a data table takes.
enum class ProfileSource {
    Typed,  // a typed list of IDs separated by ";"
    Table,  // no list: the table's rows, in table order
    Online, // the account's profiles, known only once the run has started
};

// The check a host makes before a run with a data table: every variable against the rows the run will
// use (the typed profiles' rows or the defaults row; every row for Table and Online). Gives the profile
// list to run: the typed list as it is, or the table's profile IDs joined by ";" for Table (an ID that
// holds ";" is refused); empty for Online. A problem is a usage error naming what is missing.
base::Result<std::string, Message> prepareDataRun(const DataTable& table, const std::vector<std::string>& stepContents,
                                                  ProfileSource source, const std::string& typedList = {},
                                                  const Environment& environment = processEnvironment());

} // namespace zelvane::data
