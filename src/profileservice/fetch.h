#pragma once
// The plain HTTP fetches of the program outside the WebDriver client (local automation API, online API,
// the browser's version address and DevTools target list) and the local port probe. Every call uses a
// fresh libcurl handle of its own, so the helpers may run on any thread at the same time; a call blocks
// its thread until it ends. They never throw: they answer true with the answer text, or false. Failed
// attempts of HttpGetText are written to the debugger output with any "token=" value redacted.
// A process using them holds a platform::CurlGlobal.

#include "platform/sleeper.h"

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

// The limits one attempt of a request was made with; reported to a trace for tests and diagnostics.
struct AttemptLimits {
    int attempt = 0;         // 1-based
    long long connectMs = 0; // limit for establishing the connection
    long long idleMs = 0;    // longest stretch without a byte moving once connected
};
using AttemptTrace = std::function<void(const AttemptLimits&)>;

// GET url with up to `attempts` attempts (none when attempts <= 0). Success: the request completed with
// a 2xx status; the body (possibly empty) is in answer. A connection failure, a time-out or a non-2xx
// status is a failed attempt: pause 50 ms through sleeper, write one debug line, try again.
bool HttpGetText(const std::string& url, std::string& answer, int attempts,
                 platform::Sleeper& sleeper = platform::realSleeper(), const AttemptTrace& trace = {});

// GET (or PUT with an empty body) with timeoutMs as connect and idle limit; Referer sent when not empty.
// Success: status 200 with a non-empty body. A non-empty answer with another status gives false at once;
// an empty answer is retried at once; a failed attempt k sets both limits to k × timeoutMs for the next
// attempt, also without a pause.
bool HttpGetTimed(const std::string& url, std::string& answer, int attempts, int timeoutMs, const std::string& referer,
                  const AttemptTrace& trace = {});
bool HttpPutTimed(const std::string& url, std::string& answer, int attempts, int timeoutMs, const std::string& referer,
                  const AttemptTrace& trace = {});

// True when a TCP socket can be bound to 127.0.0.1:port right now; the port is not kept.
bool IsLocalPortFree(std::uint16_t port);

} // namespace zelvane::profileservice
