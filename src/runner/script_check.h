#pragma once
// The check of a script's flow steps before any profile starts (runner::prepareRun runs it): blocks that
// do not match, a Store step's name (missing, not a name, a data table column it would hide, a built-in), a
// variable used before any step stores it (in list order) that is no column, environment variable or
// built-in, an If without an operator, and a Repeat count that is not a whole number once the table's and
// the environment's values are put in. Each problem is a data::Message naming its step (Message::step).
// Pure apart from reading the environment; any thread.

#include "data/data_table.h"
#include "data/message.h"
#include "data/variables.h"
#include "script/script_reader.h"

#include <optional>
#include <vector>

namespace zelvane::runner {

// True when the script holds a flow step (Store, If, Repeat, On failure, ...).
bool hasFlowSteps(const std::vector<script::ReadStep>& steps);

// The first problem of the flow steps, or nothing; table is the run's data table (nothing for a run
// without one) and rows the rows the run will use.
std::optional<data::Message> flowStepsProblem(const std::vector<script::ReadStep>& steps, const data::DataTable* table,
                                              const std::vector<std::size_t>& rows,
                                              const data::Environment& environment);

// The variables each step has from the steps before it: what an earlier Store step stored, and
// ${repeat_index} inside a Repeat (for data::variablesProblem).
data::KnownVariable storedBefore(const std::vector<script::ReadStep>& steps);

} // namespace zelvane::runner
