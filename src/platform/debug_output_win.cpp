#include "platform/debug_output.h"

#include "platform/debug_output_system.h"
#include "platform/win_support.h"

#include <windows.h>

namespace zelvane::platform {

// The debugger output always takes the lines on Windows: a debugger or a viewer may listen at any time.
bool debugOutputEnabled() {
    return true;
}

void debug_system::toDebugger(const std::string& line) {
    std::wstring wide = win::widen(line);
    wide += L'\n';
    ::OutputDebugStringW(wide.c_str());
}

} // namespace zelvane::platform
