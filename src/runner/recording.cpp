#include "runner/recording.h"

#include "platform/text_util.h"
#include "runner/attach_rules.h"
#include "runner/profile_start.h"

#include <exception>

namespace zelvane::runner {

RecordingTarget StartProfileForRecording(const std::string& host, std::uint16_t port, const std::string& profileId) {
    RecordingTarget target;
    const std::string id = platform::trimBlanks(profileId);
    if (id.empty()) {
        target.error = "no profile ID";
        return target;
    }
    const ProfileStart start = StartProfile(host, port, id);
    target.startAnswer = start.answer;
    if (!start.failure.empty()) {
        target.error = start.failure.english();
    } else {
        try {
            const std::string address = debuggerAddressFromUrl(start.debuggerUrl);
            target.debuggerHost = debuggerHostFromAddress(address);
            target.debuggerPort = debuggerPortFromAddress(address);
        } catch (const std::exception&) {
            target.error = "the start answer's \"value\" is no debugger address: " + start.debuggerUrl;
        }
    }
    return target;
}

} // namespace zelvane::runner
