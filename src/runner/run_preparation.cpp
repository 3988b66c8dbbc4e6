/*
 * Turns a host's RunParams into RunSettings. The profile list and the table are cleared first and
 * then filled again from the chosen source. The script's steps are read once and checked: without
 * a data file only scripts with flow steps are checked. With a data file the table is read, the
 * rows the run will use are chosen, profiles are bound when the table is the list, and the table
 * is kept in a shared pointer.
 */
#include "runner/run_preparation.h"

#include "data/data_encoding.h"
#include "data/data_table.h"
#include "runner/script_check.h"
#include "script/script_reader.h"

#include <memory>
#include <utility>
#include <vector>

namespace zelvane::runner {

namespace {

// The contents of the steps as the run reads them, in order.
std::vector<std::string> stepContents(const std::vector<script::ReadStep>& steps) {
    std::vector<std::string> contents;
    for (const auto& entry : steps)
        contents.push_back(entry.step.content);
    return contents;
}

// The rows the typed profiles use, each once, in list order: a profile's own row, or the defaults row.
std::vector<std::size_t> rowsOf(const data::DataTable& table, const std::vector<std::string>& ids) {
    // used keeps each row once: two ids that map to the same row add it a single time, and empty
    // ids are skipped.
    std::vector<std::size_t> rows;
    std::vector<bool> used(table.rowCount(), false);
    for (const auto& id : ids)
        if (!id.empty())
            if (const auto row = table.rowFor(id); row && !used[*row]) {
                used[*row] = true;
                rows.push_back(*row);
            }
    return rows;
}

} // namespace

base::Result<RunSettings, data::Message> prepareRun(RunParams params) {
    RunSettings settings = std::move(params.settings);
    // Cleared so that only this function decides the list and the table, whatever the host left in
    // them.
    settings.FProfileIds.clear();
    settings.typedProfileList.clear();
    settings.data.reset();
    const bool online = settings.FUseAPiProifle;
    // With a data file, a blank typed list counts as no list, so the table's profiles are used
    // instead.
    const bool typed = !online && params.profiles && !(params.dataFile && params.profiles->blank());
    if (typed) {
        settings.FProfileIds = std::move(params.profiles->ids);
        settings.typedProfileList = std::move(params.profiles->typed);
    }
    // A script that cannot be read gives no steps here, so none of the checks below find a
    // variable to check.
    const auto steps = script::ReadScriptElements(settings.FactionList, script::ScriptReading::Run)
                           .value_or(std::vector<script::ReadStep>{});
    // With flow steps every step's variables are looked up when it runs, with a data table or without.
    const bool flow = hasFlowSteps(steps);
    if (!params.dataFile) {
        if (flow) {
            if (auto why = flowStepsProblem(steps, nullptr, {}, params.environment))
                return std::move(*why);
            // Without a table, the variables are checked against an empty table and no rows, with
            // the names stored before each step passed as known.
            if (auto why = data::variablesProblem(stepContents(steps), data::DataTable{}, {}, params.environment,
                                                  storedBefore(steps)))
                return std::move(*why);
        }
        return settings;
    }

    auto table = data::readDataTableFile(*params.dataFile, params.dataCharset);
    if (!table)
        return table.error();
    std::vector<std::size_t> rows;
    if (typed) {
        // A typed list uses only the rows its profiles map to.
        rows = rowsOf(*table, settings.FProfileIds);
    } else {
        for (std::size_t row = 0; row < table->rowCount(); ++row)
            rows.push_back(row);
    }
    // When neither the account nor a typed list gives the profiles, the table's own profile ids
    // become the list.
    if (!online && !typed) {
        settings.FProfileIds = table->profileIds();
        if (settings.FProfileIds.empty())
            return data::message(data::MessageId::NoProfileBound);
    }
    if (flow)
        if (auto why = flowStepsProblem(steps, &*table, rows, params.environment))
            return std::move(*why);
    // Without flow steps, no name counts as stored before a step.
    if (auto why = data::variablesProblem(stepContents(steps), *table, rows, params.environment,
                                          flow ? storedBefore(steps) : data::KnownVariable{}))
        return std::move(*why);
    // The table is moved into shared, read-only ownership that is copied along with the settings.
    settings.data = std::make_shared<const data::DataTable>(std::move(*table));
    return settings;
}

} // namespace zelvane::runner
