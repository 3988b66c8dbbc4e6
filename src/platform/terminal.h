#pragma once
// Whether a standard stream is a terminal, for output that only a person watching can use (a status line
// rewritten in place). Linux: isatty. Windows: the C runtime's _isatty (a console or another character
// device). Any thread.

namespace zelvane::platform {

bool standardErrorIsTerminal();

} // namespace zelvane::platform
