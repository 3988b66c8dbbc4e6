#include "cli/commands.h"

#include <cstdio>

namespace zelvane::cli {

int runCommand(int, char**) {
    std::fputs("zelvanetool-run: run is not available in this build\n", stderr);
    return 2;
}

} // namespace zelvane::cli
