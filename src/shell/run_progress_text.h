#pragma once
// The status bar's words for a run's progress, in the current language. Main thread only.

#include "shell/run_controller.h"

#include <QString>

namespace zelvane::shell {

// Empty when no run is going; otherwise the profiles in flight with their steps (several at once), or the
// profile and the step of the one-by-one run.
QString progressText(const RunProgress& progress);

} // namespace zelvane::shell
