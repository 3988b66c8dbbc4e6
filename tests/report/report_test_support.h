#pragma once
// Small builders and counters the HTML report tests share.
#include "runner/run_observer.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::report::testing {

inline runner::ProfileResult profile(const std::string& id, bool started, std::vector<runner::StepResult> steps) {
    runner::ProfileResult p;
    p.profileId = id;
    p.started = started;
    p.steps = std::move(steps);
    return p;
}

// How often part stands in text, overlapping ones counted.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace zelvane::report::testing
