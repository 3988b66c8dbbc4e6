#pragma once
// Between the shared part of debug output (debug_output.cpp) and each system's part (debug_output_posix.cpp,
// debug_output_win.cpp); included by those sources only.

#include <string>

namespace zelvane::platform::debug_system {

// True when the lines are copied to standard error (ZELVANE_DEBUG is 1; read once). Shared.
bool toStandardError();

// Hands one masked line to the system's debugger output: OutputDebugStringW on Windows; Linux has none.
void toDebugger(const std::string& line);

} // namespace zelvane::platform::debug_system
