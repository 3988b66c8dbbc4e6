#include "runner/profile_start.h"

#include "profileservice/local_api.h"

namespace zelvane::runner {

namespace {

ProfileStart read(std::string cutAnswer, const profileservice::StartAnswer& answer) {
    ProfileStart start;
    start.answered = true;
    start.answer = std::move(cutAnswer);
    if (!answer.json) {
        start.failure = Reason(ReasonId::StartAnswerNotJson);
    } else if (!answer.ok) {
        start.failure = answer.hasStatus ? Reason(ReasonId::ProfileNotStarted, {answer.status})
                                         : Reason(ReasonId::StartAnswerNoStatus);
    } else {
        start.started = true;
        if (!answer.hasValue)
            start.failure = Reason(ReasonId::StartAnswerNoValue);
        start.debuggerUrl = answer.value;
        start.chromedriver = answer.chromedriver;
    }
    return start;
}

} // namespace

ProfileStart readStartAnswer(std::string cutAnswer) {
    const profileservice::StartAnswer answer = profileservice::ParseStartAnswer(cutAnswer);
    return read(std::move(cutAnswer), answer);
}

ProfileStart StartProfile(const std::string& host, std::uint16_t port, const std::string& profileId,
                          platform::Sleeper& sleeper) {
    auto reply = profileservice::RequestProfileStart(host, port, profileId, sleeper);
    if (!reply) {
        ProfileStart start;
        start.failure = Reason(ReasonId::StartRequestFailed);
        return start;
    }
    return read(std::move(reply->answer), reply->parsed);
}

} // namespace zelvane::runner
