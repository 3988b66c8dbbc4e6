/*
 * Builds the local automation API addresses, fetches them through HttpGetText and reads the
 * answers. Each answer is first cut to its first "{", so text in front of the JSON object is
 * dropped. Start answers are then read member by member, while the port test only searches the cut
 * text for a quoted "status". Typed host and port texts are screened by fitsAuthority; the profile
 * ID is percent-encoded instead.
 */
#include "profileservice/local_api.h"

#include "profileservice/fetch.h"
#include "profileservice/json_read.h"

#include "base/json_read.h"
#include "base/url_text.h"

namespace zelvane::profileservice {

namespace {

// Host and port texts go into the address as typed; one holding a character that would move the rest
// of the address into another part (path, query, fragment, user info) or break it is refused.
bool fitsAuthority(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
            return false;
    }
    return true;
}

std::string localUrl(const std::string& host, std::uint16_t port, const char* path, const std::string& profileId) {
    // The path ends in "profileId=", so the encoded ID becomes that parameter's value.
    return "http://" + host + ":" + std::to_string(port) + path + base::percentEncode(profileId);
}

} // namespace

std::string CutAnswer(std::string_view answer) {
    const size_t brace = answer.find('{');
    if (brace == std::string_view::npos)
        return std::string(answer);
    return std::string(answer.substr(brace));
}

std::string ProfileStartUrl(const std::string& host, std::uint16_t port, const std::string& profileId) {
    return localUrl(host, port, "/api/v1/profile/start?profileId=", profileId) + "&skiplock=true";
}

std::string ProfileStopUrl(const std::string& host, std::uint16_t port, const std::string& profileId) {
    return localUrl(host, port, "/api/v1/profile/stop?profileId=", profileId);
}

std::optional<std::string> PortTestUrl(const std::string& hostText, const std::string& portText) {
    if (!fitsAuthority(hostText) || !fitsAuthority(portText))
        return std::nullopt;
    // This address carries no profileId; TestLocalPort judges only the shape of the answer.
    return "http://" + hostText + ":" + portText + "/api/v1/profile/start";
}

StartAnswer ParseStartAnswer(std::string_view cutAnswer) {
    StartAnswer parsed;
    auto json = base::readJsonLenient(cutAnswer);
    // An answer that is not a JSON object gives the default StartAnswer, with json false and every
    // other field unset.
    if (!json || !json->is_object())
        return parsed;
    parsed.json = true;
    if (auto status = detail::memberText(*json, "status")) {
        parsed.hasStatus = true;
        parsed.status = *status;
        // ok needs a JSON string. A status of another type is still recorded in status but never
        // counts as OK.
        parsed.ok = (*json)["status"].is_string() && *status == "OK";
    }
    if (auto value = detail::memberText(*json, "value")) {
        parsed.hasValue = true;
        parsed.value = *value;
    }
    parsed.chromedriver = detail::memberText(*json, "chromedriver");
    return parsed;
}

base::Result<StartReply> RequestProfileStart(const std::string& host, std::uint16_t port,
                                                 const std::string& profileId, platform::Sleeper& sleeper) {
    auto answer = HttpGetText(ProfileStartUrl(host, port, profileId), kLocalApiAttempts, sleeper);
    if (!answer)
        return answer.error();
    StartReply reply;
    reply.answer = CutAnswer(*answer);
    reply.parsed = ParseStartAnswer(reply.answer);
    return reply;
}

base::Result<std::string> RequestProfileStop(const std::string& host, std::uint16_t port,
                                                 const std::string& profileId, platform::Sleeper& sleeper) {
    return HttpGetText(ProfileStopUrl(host, port, profileId), kLocalApiAttempts, sleeper);
}

PortTestResult TestLocalPort(const std::string& hostText, const std::string& portText, platform::Sleeper& sleeper) {
    const auto url = PortTestUrl(hostText, portText);
    if (!url)
        return PortTestResult::CannotConnect;
    const auto answer = HttpGetText(*url, kLocalApiAttempts, sleeper);
    if (!answer)
        return PortTestResult::CannotConnect;
    // A cut answer that mentions "status" anywhere counts as Open, even an error object; whether a
    // start would succeed is not checked.
    return CutAnswer(*answer).find("\"status\"") != std::string::npos ? PortTestResult::Open
                                                                      : PortTestResult::CannotConnect;
}

} // namespace zelvane::profileservice
