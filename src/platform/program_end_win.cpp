#include "platform/program_end.h"

#include <cstdio>
#include <process.h>

namespace zelvane::platform {

// The C runtime's _exit: no exit handlers, no destructors of statics, straight to ExitProcess.
void endProgramNow(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace zelvane::platform
