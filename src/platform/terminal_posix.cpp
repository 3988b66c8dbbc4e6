#include "platform/terminal.h"

#include <unistd.h>

namespace zelvane::platform {

bool standardErrorIsTerminal() {
    // isatty returns 1 only for a terminal; anything else, an error included, gives false.
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace zelvane::platform
