#pragma once
// The one way a run is prepared, for both hosts: a host fills RunParams from its controls or options and
// hands it to prepareRun (as qBittorrent's hosts fill one AddTorrentParams for Session::addTorrent), which
// takes the profile list, reads the data table, binds it to the profiles and checks every variable the steps
// use before anything starts. The hosts neither split the list again nor look into the table.
// A run that cannot start comes back as a data::Message, which each host shows in its language (the
// command line prints the English text). Pure apart from reading the data file; any thread.

#include "base/result.h"
#include "data/data_encoding.h"
#include "data/message.h"
#include "data/variables.h"
#include "runner/profile_plan.h"
#include "runner/run_settings.h"

#include <optional>
#include <string>

namespace zelvane::runner {

struct RunParams {
    // Everything else the run takes from its host, as the runner takes it: the script text (FactionList,
    // whose steps are checked), FUseAPiProifle and the token for the account's profiles, the local API,
    // parallel, shard and the rest. Its profile list and table are filled here.
    RunSettings settings;
    // The typed list, split by splitProfileList; nothing when none was typed. Not read with FUseAPiProifle.
    std::optional<ProfileList> profiles;
    // A data table file (CSV or JSON); nothing for a run without one.
    std::optional<std::string> dataFile;
    // The character set it is read in (data/data_encoding.h: data::charsetOf): UTF-8 unless the user asked
    // otherwise.
    std::string dataCharset = "utf-8";
    // Where ${env:NAME} takes its values.
    data::Environment environment = data::processEnvironment();
};

// The settings a runner takes, or why the run cannot start. The profiles: the account's with
// FUseAPiProifle; else the typed list, as typed; else, with a data table, the table's rows in table order
// (a blank typed list counts as none then). With a data table every variable of the steps is checked
// against the rows the run will use: each typed profile's own row, or the defaults row for a profile
// without one; every row for the table's or the account's profiles. The failures: the table cannot be
// read, it binds no profile when its rows are the list, or a variable has no value (data::variablesProblem).
// A script with flow steps is checked with or without a table (runner::flowStepsProblem): its blocks, its
// Store names, the variables it uses before storing them, its conditions and Repeat counts; the message
// names the step (data::Message::step).
base::Result<RunSettings, data::Message> prepareRun(RunParams params);

} // namespace zelvane::runner
