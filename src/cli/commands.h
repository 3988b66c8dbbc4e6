#pragma once
// The subcommands of zelvanetool-run. Each takes the arguments after its own name and returns the
// process exit status.

namespace zelvane::cli {

int scriptCommand(int argc, char** argv); // script export|list FILE|- [--lang en|zh]
int runCommand(int argc, char** argv);    // run --script FILE|- ...
int reportCommand(int argc, char** argv); // report merge FILE... [-o FILE] [--junit FILE]
int recordCommand(int argc, char** argv); // record --profile ID [--host H] [--port N] [--lang en|zh]

} // namespace zelvane::cli
