#pragma once
// Ctrl-C for the commands that run until the user ends them: the platform's watch (platform/interrupt_watch.h).

#include "platform/interrupt_watch.h"

namespace zelvane::cli {

using platform::InterruptWatch;

} // namespace zelvane::cli
