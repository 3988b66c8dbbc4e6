/*
 * Gives each step outcome the lowercase name reports carry; any value outside the listed cases
 * also reads "skipped".
 */
#include "runner/run_observer.h"

namespace zelvane::runner {

const char* stepOutcomeName(StepOutcome outcome) {
    switch (outcome) {
    case StepOutcome::Ok:
        return "ok";
    case StepOutcome::NotFound:
        return "not-found";
    case StepOutcome::Failed:
        return "failed";
    case StepOutcome::Skipped:
        break;
    }
    return "skipped";
}

} // namespace zelvane::runner
