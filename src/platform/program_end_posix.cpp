/*
 * Flushes every C output stream, then _exit skips exit handlers and static destructors.
 */
#include "platform/program_end.h"

#include <cstdio>
#include <unistd.h>

namespace zelvane::platform {

void endProgramNow(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace zelvane::platform
