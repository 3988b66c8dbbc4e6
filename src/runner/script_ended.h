#pragma once
// Internal header of the runner. ScriptEnded is thrown by a step that ends its profile's script (an entry
// that cannot run); the script loop reports the step failed with what() and the rest skipped, and the
// profile loop records it as the profile's error.

#include <stdexcept>

namespace zelvane::runner {

class ScriptEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zelvane::runner
