#pragma once
// Internal header of the runner. ScriptEnded is thrown by a step that ends its profile's script (an entry
// that cannot run); the script loop reports the step failed with its reason and the rest skipped, and the
// profile loop records it as the profile's error.

#include "runner/reason.h"

namespace zelvane::runner {

class ScriptEnded : public ReasonError {
public:
    using ReasonError::ReasonError;
};

} // namespace zelvane::runner
