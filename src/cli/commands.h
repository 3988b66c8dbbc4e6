#pragma once
// The subcommands of zelvanetool-run. Each takes the arguments after its own name and returns the
// process exit status.

#include "script/language.h"

#include <cstddef>
#include <string>

namespace zelvane::report {
struct RunReport;
}

namespace zelvane::cli {

int scriptCommand(int argc, char** argv); // script export|list FILE|- [--lang en|zh] | import FILE|- ...
int runCommand(int argc, char** argv);    // run --script FILE|- ...
int reportCommand(
    int argc,
    char** argv); // report merge FILE... [-o FILE] [--junit FILE] | report html FILE [-o FILE] [--embed-limit BYTES] [--lang en|zh]

// The HTML report of a run to be written at htmlPath ("" for standard output: linked from the current
// folder), in language, its pictures read from disk (report::htmlReportOptions).
// embedLimit caps the pictures embedded, all together (each one is capped by the default as well).
std::string htmlReportFor(const report::RunReport& report, const std::string& htmlPath, script::Language language,
                          std::size_t embedLimit);
int recordCommand(int argc, char** argv); // record --profile ID [--host H] [--port N] [--lang en|zh]

} // namespace zelvane::cli
