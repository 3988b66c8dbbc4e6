/*
 * Turns a RunProgress into one status-bar line by trying its cases in order. No run gives an empty
 * string. Profiles in flight give a comma-joined list of them. A run that has not reached its
 * first profile gives "Running". Otherwise the line shows the profile, with its step once one has
 * begun.
 */
#include "shell/run_progress_text.h"

#include "shell/qt_text.h"

#include <QCoreApplication>
#include <QStringList>

namespace zelvane::shell {

namespace {

struct ProgressTexts {
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::RunProgress)
};

} // namespace

QString progressText(const RunProgress& progress) {
    if (!progress.running)
        return {};
    if (!progress.inFlight.empty()) {
        QStringList parts;
        // A profile whose step count is still zero shows only its id; the others show step and
        // steps as reported, without the +1 applied below.
        for (const auto& profile : progress.inFlight)
            parts << (profile.steps > 0 ? ProgressTexts::tr("%1 (step %2 of %3)")
                                              .arg(qs(profile.profileId))
                                              .arg(profile.step)
                                              .arg(profile.steps)
                                        : qs(profile.profileId));
        return ProgressTexts::tr("In flight: %1").arg(parts.join(QStringLiteral(", ")));
    }
    if (!progress.inProfile)
        return ProgressTexts::tr("Running");
    if (!progress.inStep)
        return ProgressTexts::tr("Profile %1 of %2 (%3)")
            .arg(progress.profileIndex + 1)
            .arg(progress.profileCount)
            .arg(qs(progress.profileId));
    // Indexes are zero-based and shown from one: profileIndex 2 of 5 with stepIndex 0 of 4 reads
    // "Profile 3 of 5 (id), step 1 of 4".
    return ProgressTexts::tr("Profile %1 of %2 (%3), step %4 of %5")
        .arg(progress.profileIndex + 1)
        .arg(progress.profileCount)
        .arg(qs(progress.profileId))
        .arg(progress.stepIndex + 1)
        .arg(progress.stepCount);
}

} // namespace zelvane::shell
