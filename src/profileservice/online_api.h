#pragma once
// Requests to the online account API, authenticated by the account's API token: the account's profile
// list (for a run over every profile) and the token test behind the window's token test button. Both go
// through HttpGetText with three attempts. A failed request is a base::Result's Error (HttpGetText's);
// an answer that cannot be read wholly says so in what it gives. Nothing here logs. The token is
// percent-encoded into the address and never appears in debug output or an error text.
// Any thread; a call blocks until its request ends.

#include "base/result.h"
#include "platform/sleeper.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::profileservice {

inline constexpr int kOnlineApiAttempts = 3;

struct ProfileList {
    std::vector<std::string> ids; // in the answer's order, duplicates kept
    // true when the answer was read to its end: a JSON object whose "data" is an array in which every
    // element has "sid". False: ids holds what was read before reading stopped.
    bool complete = false;
    // When not complete: what the answer says, its "msg" or "message" text when it is a JSON object that
    // has one, otherwise the answer itself (cut); a token the service echoes is masked as "***".
    std::string said;
};

// Reads a profile list answer (cut first). The IDs of "data"'s elements up to the first one without
// "sid"; none when "data" is not an array. Never throws.
ProfileList ParseProfileList(std::string_view answer);

// How an answered token test came out; a request that failed after three attempts is an Error (IDS_4).
enum class TokenTestOutcome {
    Succeeded,   // the cut answer holds "data" in double quotes (IDS_3)
    AnswerShown, // the request succeeded without it: the cut answer is shown as a line
};

struct TokenTestAnswer {
    TokenTestOutcome outcome = TokenTestOutcome::AnswerShown;
    std::string answer; // the cut answer, the token in it masked as "***"
};

class OnlineApi {
public:
    // baseUrl such as "https://api.brennix.com"; one trailing "/" is dropped.
    explicit OnlineApi(std::string baseUrl, platform::Sleeper& sleeper = platform::realSleeper());

    std::string ProfileListUrl(std::string_view token) const; // "<base>/v1/profile/list?token=<encoded>"
    std::string TokenTestUrl(std::string_view token) const;   // "<base>/v1/tag/list?token=<encoded>"

    base::Result<ProfileList> ReadProfileList(const std::string& token) const;
    base::Result<TokenTestAnswer> TestToken(const std::string& token) const;

    const std::string& baseUrl() const { return baseUrl_; }

private:
    std::string baseUrl_;
    platform::Sleeper& sleeper_;
};

} // namespace zelvane::profileservice
