#pragma once
// The plain HTTP fetches of the program outside the WebDriver client (local automation API, online API,
// the browser's version address and DevTools target list) and the local port probe. Every call uses a
// fresh HTTP client of its own (platform/http_client.h), so the helpers may run on any thread at the
// same time; a call blocks its thread until it ends. They never throw: a fetch gives a base::Result<std::string>, the answer
// text, or an Error saying why the last attempt failed (Network: no connection, a time-out; BadAnswer: a
// refused status, an empty or oversized answer), with any "token=" value redacted. Text in a
// declared charset the system knows is converted to UTF-8; text without a charset or declared as UTF-8 has
// each ill-formed sequence read as U+FFFD. An https request never follows a redirect to plain http.
// Failed attempts of HttpGetText are written to the debugger output with any "token=" value redacted.
// A process using them holds a platform::HttpGlobal.

#include "base/result.h"
#include "platform/sleeper.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelvane::profileservice {

// User-Agent of HttpGetText (the local automation API and the online API expect this older one).
inline constexpr const char* kHttpGetTextUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/43.0.2357.132 "
    "Safari/537.36";
// User-Agent of HttpGetTimed and HttpPutTimed.
inline constexpr const char* kTimedUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/103.0.0.0 "
    "Safari/537.36";

inline constexpr int kHttpGetTextLimitMs = 15000;      // connect limit and idle (read) limit of HttpGetText
inline constexpr long long kFailedAttemptPauseMs = 50; // HttpGetText's pause after each failed attempt
inline constexpr long kMaxRedirects = 15;
// Largest answer read; a longer one (or one that never ends) is a failed attempt.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{8} << 20;

// Whether a request may go through the proxy the environment names (http_proxy, https_proxy, all_proxy,
// no_proxy). Requests to the local automation API and to a browser's debugger address never do: a proxy
// cannot reach 127.0.0.1 of this machine, and the browser is addressed as the client application gave it.
enum class ProxyUse { Direct, FromEnvironment };

// The limits one attempt of a request was made with; reported to a trace for tests and diagnostics.
struct AttemptLimits {
    int attempt = 0;         // 1-based
    long long connectMs = 0; // limit for establishing the connection
    long long idleMs = 0;    // longest stretch without a byte moving once connected
};
using AttemptTrace = std::function<void(const AttemptLimits&)>;

// GET url with up to `attempts` attempts (none when attempts <= 0). Success: the request completed with
// a 2xx status; the answer is the body (possibly empty). A connection failure, a time-out, an answer over
// kMaxAnswerBytes or a non-2xx status is a failed attempt: pause 50 ms through sleeper, write one debug
// line, try again.
base::Result<std::string> HttpGetText(const std::string& url, int attempts,
                                          platform::Sleeper& sleeper = platform::realSleeper(),
                                          const AttemptTrace& trace = {}, ProxyUse proxy = ProxyUse::Direct);

// GET (or PUT with an empty body) with timeoutMs as connect and idle limit; Referer sent when not empty.
// These serve the browser's DevTools endpoint only and always go direct.
// Success: status 200 with a non-empty body. A non-empty answer with another status fails at once;
// an empty answer is retried at once; a failed attempt (an answer over kMaxAnswerBytes included) k sets both limits to
// k × timeoutMs for the next attempt, also without a pause.
base::Result<std::string> HttpGetTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace = {});
base::Result<std::string> HttpPutTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace = {});

// True when a TCP socket can be bound to 127.0.0.1:port right now; the port is not kept.
bool IsLocalPortFree(std::uint16_t port);

} // namespace zelvane::profileservice
