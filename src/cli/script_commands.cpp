#include "cli/commands.h"

#include <cstdio>

namespace zelvane::cli {

int scriptCommand(int, char**) {
    std::fputs("zelvanetool-run: script is not available in this build\n", stderr);
    return 2;
}

} // namespace zelvane::cli
