#include "runner/recording.h"

#include "platform/text_util.h"
#include "profileservice/local_api.h"
#include "runner/attach_rules.h"

#include <exception>

namespace zelvane::runner {

RecordingTarget StartProfileForRecording(const std::string& host, std::uint16_t port, const std::string& profileId) {
    RecordingTarget target;
    const std::string id = platform::trimBlanks(profileId);
    if (id.empty()) {
        target.error = "no profile ID";
        return target;
    }
    const auto start = profileservice::RequestProfileStart(host, port, id);
    if (!start.requestOk) {
        target.error = "the profile start request failed";
        return target;
    }
    target.startAnswer = start.answer;
    const auto& answer = start.parsed;
    if (!answer.json) {
        target.error = "the start answer is not JSON";
    } else if (!answer.ok) {
        target.error = answer.hasStatus ? "the profile was not started: status " + answer.status
                                        : "the start answer has no status";
    } else if (!answer.hasValue) {
        target.error = "the start answer has no \"value\"";
    } else {
        try {
            const std::string address = debuggerAddressFromUrl(answer.value);
            target.debuggerHost = debuggerHostFromAddress(address);
            target.debuggerPort = debuggerPortFromAddress(address);
        } catch (const std::exception&) {
            target.error = "the start answer's \"value\" is no debugger address: " + answer.value;
        }
    }
    return target;
}

} // namespace zelvane::runner
