#include "platform/debug_output.h"

#include "platform/debug_output_system.h"

namespace zelvane::platform {

// Linux has no debugger output of its own: the lines exist only when standard error takes them.
bool debugOutputEnabled() {
    return debug_system::toStandardError();
}

void debug_system::toDebugger(const std::string&) {}

} // namespace zelvane::platform
