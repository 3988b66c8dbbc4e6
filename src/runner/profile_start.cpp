/*
 * Turns the local API's start answer into a ProfileStart: StartProfile sends the request and, when
 * a reply comes, it and readStartAnswer both pass the parsed answer to read(), which fills failure
 * with the first problem found.
 */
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
        // The service's own words, when its answer gives any, say why.
        const std::string said = answer.hasValue ? reasonDetail(answer.value) : std::string();
        // No status, a status alone, or a status with the service's own words choose among the
        // three reasons.
        start.failure = !answer.hasStatus ? Reason(ReasonId::StartAnswerNoStatus)
                        : said.empty()    ? Reason(ReasonId::ProfileNotStarted, {answer.status})
                                          : Reason(ReasonId::ProfileNotStartedSaying, {answer.status, said});
    } else {
        start.started = true;
        // A missing value still counts as started, but failure tells the caller the answer names
        // no debugger URL.
        if (!answer.hasValue)
            start.failure = Reason(ReasonId::StartAnswerNoValue);
        start.debuggerUrl = answer.value;
        start.chromedriver = answer.chromedriver;
    }
    return start;
}

} // namespace

ProfileStart readStartAnswer(std::string cutAnswer) {
    // Parsed before the text is moved into the result.
    const profileservice::StartAnswer answer = profileservice::ParseStartAnswer(cutAnswer);
    return read(std::move(cutAnswer), answer);
}

ProfileStart StartProfile(const std::string& host, std::uint16_t port, const std::string& profileId,
                          platform::Sleeper& sleeper) {
    auto reply = profileservice::RequestProfileStart(host, port, profileId, sleeper);
    if (!reply) {
        // answered stays false here, as no answer came back.
        ProfileStart start;
        // The address tried and the transport's own error: refused, timed out, not resolved, an HTTP status.
        start.failure = Reason(ReasonId::StartRequestFailedAt,
                               {host + ":" + std::to_string(port), reasonDetail(reply.message())});
        return start;
    }
    return read(std::move(reply->answer), reply->parsed);
}

} // namespace zelvane::runner
