#pragma once
// The subcommands of zelvanetool-run. Each takes the arguments after its own name and returns the
// process exit status.

namespace zelvane::cli {

int scriptCommand(int argc, char** argv); // script export|list FILE|- [--lang en|zh]
int runCommand(int argc, char** argv);    // run --script FILE|- ...

} // namespace zelvane::cli
