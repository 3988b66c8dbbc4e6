#pragma once
// Internal header of the runner: the reason of a failure caught as an exception. The WebDriver client's
// errors speak for the driver and its answers and stay as written; any other exception's text is one of
// the runner's own reasons in its stored (English) form, or a library's text kept as written.

#include "runner/reason.h"
#include "webdriver/errors.h"

#include <exception>

namespace zelvane::runner {

inline Reason reasonOf(const std::exception& e) {
    if (dynamic_cast<const webdriver::WebDriverError*>(&e))
        return Reason::verbatim(e.what());
    return Reason::fromText(e.what());
}

} // namespace zelvane::runner
