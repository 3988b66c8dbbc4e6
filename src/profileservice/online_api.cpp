/*
 * Queries the online account API with the token in the address, through any proxy the environment
 * names. ParseProfileList turns a list answer into IDs and a reason text. The OnlineApi methods
 * build addresses from the stored base URL, fetch through HttpGetText with the shared sleeper, and
 * mask the token in any answer text they return.
 */
#include "profileservice/online_api.h"

#include "profileservice/fetch.h"
#include "profileservice/json_read.h"
#include "profileservice/local_api.h"

#include "base/json_read.h"
#include "base/url_text.h"

namespace zelvane::profileservice {

ProfileList ParseProfileList(std::string_view answer) {
    ProfileList result;
    const std::string cut = CutAnswer(answer);
    result.said = cut.empty() ? std::string(answer) : cut;
    auto json = base::readJsonLenient(cut);
    if (!json || !json->is_object())
        return result;
    // msg is preferred over message, and an empty text in either is passed over.
    for (const char* name : {"msg", "message"})
        if (auto text = detail::memberText(*json, name); text && !text->empty()) {
            result.said = std::move(*text);
            break;
        }
    auto data = json->find("data");
    if (data == json->end() || !data->is_array())
        return result;
    for (const auto& element : *data) {
        auto sid = detail::memberText(element, "sid");
        // For [{"sid":"a"},{"x":1},{"sid":"b"}], ids is ["a"] and complete stays false.
        if (!sid)
            return result; // reading stops here; the IDs read so far stay
        result.ids.push_back(std::move(*sid));
    }
    result.complete = true;
    // A complete list carries no message, since said only explains a reading that stopped.
    result.said.clear();
    return result;
}

namespace {

// The token as sent or percent-encoded, replaced by "***" wherever text holds it.
void maskToken(std::string& text, const std::string& token) {
    for (const std::string& shown : {token, base::percentEncode(token)}) {
        if (shown.empty())
            continue;
        // Searching resumes past the three inserted characters, so a replaced span is not searched
        // again. An empty form is skipped because it would match at every position.
        for (auto at = text.find(shown); at != std::string::npos; at = text.find(shown, at + 3))
            text.replace(at, shown.size(), "***");
    }
}

} // namespace

OnlineApi::OnlineApi(std::string baseUrl, platform::Sleeper& sleeper)
    : baseUrl_(std::move(baseUrl)), sleeper_(sleeper) {
    // Dropping one slash lets the fixed paths start with "/" without giving "//".
    if (!baseUrl_.empty() && baseUrl_.back() == '/')
        baseUrl_.pop_back();
}

std::string OnlineApi::ProfileListUrl(std::string_view token) const {
    return baseUrl_ + "/v1/profile/list?token=" + base::percentEncode(token);
}

std::string OnlineApi::TokenTestUrl(std::string_view token) const {
    return baseUrl_ + "/v1/tag/list?token=" + base::percentEncode(token);
}

base::Result<ProfileList> OnlineApi::ReadProfileList(const std::string& token) const {
    const auto answer = HttpGetText(ProfileListUrl(token), kOnlineApiAttempts, sleeper_, {}, ProxyUse::FromEnvironment);
    if (!answer)
        return answer.error();
    ProfileList list = ParseProfileList(*answer);
    // Only said is masked; ids are returned as the service gave them.
    maskToken(list.said, token);
    return list;
}

base::Result<TokenTestAnswer> OnlineApi::TestToken(const std::string& token) const {
    const auto answer = HttpGetText(TokenTestUrl(token), kOnlineApiAttempts, sleeper_, {}, ProxyUse::FromEnvironment);
    if (!answer)
        return answer.error();
    std::string cut = CutAnswer(*answer);
    // A quoted "data" anywhere in the cut answer counts as success, even inside an error message.
    const bool hasData = cut.find("\"data\"") != std::string::npos;
    // The answer is shown in the log: a token the service echoes is masked there, as sent or encoded.
    maskToken(cut, token);
    return TokenTestAnswer{hasData ? TokenTestOutcome::Succeeded : TokenTestOutcome::AnswerShown, std::move(cut)};
}

} // namespace zelvane::profileservice
