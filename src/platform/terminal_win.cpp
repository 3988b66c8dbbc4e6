/*
 * _isatty is nonzero for any character device, so standard error sent to a file or pipe gives
 * false.
 */
#include "platform/terminal.h"

#include <cstdio>
#include <io.h>

namespace zelvane::platform {

bool standardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

} // namespace zelvane::platform
