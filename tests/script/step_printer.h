#pragma once
// How GoogleTest prints a step in a failed comparison: {code, "content"}.

#include "script/step.h"

#include <ostream>

namespace zelvane::script {

// In the step's own namespace, where GoogleTest looks for it.
inline void PrintTo(const Step& step, std::ostream* os) {
    *os << "{" << codeOf(step.type) << ", \"" << step.content << "\"}";
}

} // namespace zelvane::script
