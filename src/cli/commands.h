#pragma once
// The subcommands of zelvanetool-run. Each takes the arguments after its own name and returns the
// process exit status.

namespace zelvane::cli {

int scriptCommand(int argc, char** argv); // script export|list FILE|- [--lang en|zh] | import FILE|- ...
int runCommand(int argc, char** argv);    // run --script FILE|- ...
int reportCommand(int argc, char** argv); // report merge FILE... [-o FILE] [--junit FILE]

} // namespace zelvane::cli
