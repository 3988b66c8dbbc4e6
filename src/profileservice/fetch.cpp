#include "profileservice/fetch.h"

#include "platform/ascii_text.h"
#include "platform/curl_handle.h"
#include "platform/debug_output.h"
#include "platform/port_probe.h"
#include "platform/url_text.h"
#include "platform/utf8.h"
#include "profileservice/redirect_rules.h"

#include <curl/curl.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string_view>
#include <utility>

namespace zelvane::profileservice {

namespace {

using Clock = std::chrono::steady_clock;

// iconv descriptor holder.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

enum class Method { Get, Put };

struct Request {
    Method method = Method::Get;
    const std::string* url = nullptr;
    const char* userAgent = nullptr;
    const std::string* referer = nullptr; // may be null or empty: no Referer
    long long connectMs = 0;
    long long idleMs = 0;
    ProxyUse proxy = ProxyUse::Direct;
};

struct Outcome {
    bool completed = false; // an HTTP answer arrived (any status)
    long status = 0;
    std::string body;
    std::string contentType;
    std::string errorType; // set when not completed
    std::string errorMessage;
};

struct BodySink {
    std::string text;
    bool overLimit = false;
};

// libcurl callbacks: nothing may be thrown through them. Returning less than given aborts the transfer,
// a failed attempt.
size_t appendBody(char* data, size_t size, size_t count, void* userdata) noexcept {
    auto* body = static_cast<BodySink*>(userdata);
    const size_t n = size * count;
    if (n > kMaxAnswerBytes - std::min(kMaxAnswerBytes, body->text.size())) {
        body->overLimit = true;
        return 0;
    }
    try {
        body->text.append(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

size_t emptyUpload(char*, size_t, size_t, void*) noexcept {
    return 0;
}

// The read limit is an idle limit, as a socket read time-out would be: the transfer is aborted when,
// once connected, no byte has moved in either direction for idleMs. libcurl calls this at least about
// once a second while nothing moves, so the limit holds to within about a second.
struct IdleWatch {
    CURL* handle = nullptr;
    long long idleMs = 0;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = -1, lastUp = -1;
    bool timedOut = false;
};

int watchIdle(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) noexcept {
    auto* watch = static_cast<IdleWatch*>(userdata);
    const auto now = Clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(watch->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime == 0 || dlnow != watch->lastDown || ulnow != watch->lastUp) {
        // Not connected yet (the connect limit governs that phase) or bytes moved.
        watch->lastActivity = now;
        watch->lastDown = dlnow;
        watch->lastUp = ulnow;
        return 0;
    }
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - watch->lastActivity).count() >= watch->idleMs) {
        watch->timedOut = true;
        return 1;
    }
    return 0;
}

// The charset parameter of a Content-Type value, lower case and unquoted; empty when none.
std::string declaredCharset(std::string_view contentType) {
    const std::string lower = platform::lowerAscii(contentType);
    size_t pos = lower.find("charset=");
    if (pos == std::string::npos)
        return {};
    pos += 8;
    size_t end = lower.find(';', pos);
    std::string value =
        platform::trimBlanks(std::string_view(lower).substr(pos, end == std::string::npos ? end : end - pos));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The body as UTF-8: converted from a declared charset other than UTF-8 when iconv knows it and the
// bytes are valid in it; kept as they came otherwise. Without a charset, or as declared UTF-8, ill-formed
// sequences become U+FFFD, so one stray byte does not make the whole answer unreadable.
std::string decodeBody(std::string body, std::string_view contentType) {
    const std::string charset = declaredCharset(contentType);
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || charset == "ascii")
        return platform::wellFormedUtf8(body);
    if (body.empty())
        return body;
    IconvHandle cd("UTF-8", charset.c_str());
    if (!cd.valid())
        return body;
    std::string out(body.size() * 4 + 16, '\0');
    char* in = body.data();
    size_t inLeft = body.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(cd.get(), &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1))
        return body;
    out.resize(out.size() - outLeft);
    return out;
}

Outcome perform(const Request& request) {
    Outcome outcome;
    platform::CurlEasy easy; // one per request, released on every path
    if (!easy) {
        outcome.errorType = "CurlError";
        outcome.errorMessage = "cannot create a request handle";
        return outcome;
    }
    CURL* h = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    IdleWatch watch;
    watch.handle = h;
    watch.idleMs = request.idleMs;

    curl_easy_setopt(h, CURLOPT_URL, request.url->c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    detail::restrictRedirects(h, *request.url);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // An empty proxy turns off libcurl's reading of http_proxy, all_proxy and the like.
    if (request.proxy == ProxyUse::Direct)
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent);
    if (request.referer && !request.referer->empty())
        curl_easy_setopt(h, CURLOPT_REFERER, request.referer->c_str());
    // Certificate and host name checks stay on (libcurl's default): a failed check is a failed request.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // several threads fetch at once
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(request.connectMs, LONG_MAX)));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchIdle);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    BodySink body;
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (request.method == Method::Put) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &emptyUpload);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(0));
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        if (body.overLimit) {
            outcome.errorType = "AnswerTooLarge";
            outcome.errorMessage = "more than " + std::to_string(kMaxAnswerBytes) + " bytes";
        } else if (watch.timedOut) {
            outcome.errorType = "ReadTimeout";
            outcome.errorMessage = "no data for " + std::to_string(request.idleMs) + " ms";
        } else {
            outcome.errorType = "CurlError";
            outcome.errorMessage = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
            while (!outcome.errorMessage.empty() && outcome.errorMessage.back() == '\n')
                outcome.errorMessage.pop_back();
        }
        return outcome;
    }
    outcome.completed = true;
    outcome.body = std::move(body.text);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &outcome.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        outcome.contentType = contentType;
    return outcome;
}

void reportFailedAttempt(const Outcome& outcome, const std::string& url) {
    if (!platform::debugOutputEnabled())
        return;
    std::string type = outcome.errorType;
    std::string message = outcome.errorMessage;
    if (outcome.completed) {
        type = "HttpStatusError";
        message = "HTTP status " + std::to_string(outcome.status);
    }
    // The address is given for context; a token in it, or anywhere in the text, is redacted.
    platform::debugOutput(platform::redactQueryValue(type + " " + message + " (GET " + url + ")", "token"));
}

// Why an attempt failed, as the caller is told; a token in the text is redacted as in the debug line.
platform::Error attemptFailure(const Outcome& outcome) {
    if (outcome.completed)
        return platform::fail(platform::Failure::BadAnswer, "HTTP status " + std::to_string(outcome.status));
    const auto kind = outcome.errorType == "AnswerTooLarge" ? platform::Failure::BadAnswer : platform::Failure::Network;
    return platform::fail(kind, platform::redactQueryValue(outcome.errorMessage, "token"));
}

platform::Error requestFailed() {
    return platform::fail(platform::Failure::Network, "the request failed");
}

platform::Result<std::string> timedRequest(Method method, const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) noexcept {
    try {
        if (attempts <= 0 || timeoutMs <= 0)
            return requestFailed();
        platform::Error last = requestFailed();
        long long limit = timeoutMs;
        for (int k = 1; k <= attempts; ++k) {
            if (trace)
                trace(AttemptLimits{k, limit, limit});
            Outcome outcome = perform(Request{method, &url, kTimedUserAgent, &referer, limit, limit});
            if (outcome.completed) {
                if (outcome.body.empty()) {
                    // An empty answer: try again at once, limits unchanged.
                    last = platform::fail(platform::Failure::BadAnswer, "the answer was empty");
                    continue;
                }
                if (outcome.status != 200)
                    return attemptFailure(outcome);
                return decodeBody(std::move(outcome.body), outcome.contentType);
            }
            last = attemptFailure(outcome);
            // A failed attempt k lets the next one wait k times as long.
            limit = static_cast<long long>(k) * timeoutMs;
        }
        return last;
    } catch (...) {
        return requestFailed();
    }
}

} // namespace

platform::Result<std::string> HttpGetText(const std::string& url, int attempts, platform::Sleeper& sleeper,
                                          const AttemptTrace& trace, ProxyUse proxy) {
    try {
        platform::Error last = requestFailed();
        for (int k = 1; k <= attempts; ++k) {
            if (trace)
                trace(AttemptLimits{k, kHttpGetTextLimitMs, kHttpGetTextLimitMs});
            Outcome outcome = perform(Request{Method::Get, &url, kHttpGetTextUserAgent, nullptr, kHttpGetTextLimitMs,
                                              kHttpGetTextLimitMs, proxy});
            if (outcome.completed && outcome.status >= 200 && outcome.status < 300)
                return decodeBody(std::move(outcome.body), outcome.contentType);
            sleeper.sleepMs(kFailedAttemptPauseMs);
            reportFailedAttempt(outcome, url);
            last = attemptFailure(outcome);
        }
        return last;
    } catch (...) {
        return requestFailed();
    }
}

platform::Result<std::string> HttpGetTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) {
    return timedRequest(Method::Get, url, attempts, timeoutMs, referer, trace);
}

platform::Result<std::string> HttpPutTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) {
    return timedRequest(Method::Put, url, attempts, timeoutMs, referer, trace);
}

bool IsLocalPortFree(std::uint16_t port) {
    return platform::canBindLoopbackPort(port);
}

} // namespace zelvane::profileservice
