#pragma once
// Internal header of the runner: the reason of a failure caught as an exception. The WebDriver client's
// errors speak for the driver and its answers and stay as written, and so does any other library's text;
// the runner's own failures carry their typed reason (ReasonError).

#include "runner/reason.h"

#include <exception>

namespace zelvane::runner {

inline Reason reasonOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const ReasonError*>(&e))
        return own->reason();
    return Reason::verbatim(e.what());
}

} // namespace zelvane::runner
