#pragma once
// The runner tests' profile lists: a typed ";" list, taken into settings as a host hands one over (through
// prepareRun, without a data table).

#include "runner/run_preparation.h"

#include <string>
#include <utility>

namespace zelvane::test {

inline void useTypedList(runner::RunSettings& settings, const std::string& text) {
    runner::RunParams params;
    params.settings = settings;
    params.profiles = runner::splitProfileList(text);
    settings = std::move(*runner::prepareRun(std::move(params)));
}

} // namespace zelvane::test
