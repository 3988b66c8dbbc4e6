#include "profileservice/fetch.h"

#include "base/ascii_text.h"
#include "platform/charset.h"
#include "platform/debug_output.h"
#include "platform/http_client.h"
#include "platform/port_probe.h"
#include "base/url_text.h"
#include "base/utf8.h"

#include <optional>
#include <string_view>
#include <utility>

namespace zelvane::profileservice {

namespace {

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

// The charset parameter of a Content-Type value, lower case and unquoted; empty when none.
std::string declaredCharset(std::string_view contentType) {
    const std::string lower = base::lowerAscii(contentType);
    size_t pos = lower.find("charset=");
    if (pos == std::string::npos)
        return {};
    pos += 8;
    size_t end = lower.find(';', pos);
    std::string value =
        base::trimBlanks(std::string_view(lower).substr(pos, end == std::string::npos ? end : end - pos));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The body as UTF-8: converted from a declared charset other than UTF-8 when the system knows it and the
// bytes are valid in it; kept as they came otherwise. Without a charset, or as declared UTF-8, ill-formed
// sequences become U+FFFD, so one stray byte does not make the whole answer unreadable.
std::string decodeBody(std::string body, std::string_view contentType) {
    const std::string charset = declaredCharset(contentType);
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || charset == "ascii")
        return base::wellFormedUtf8(body);
    if (body.empty())
        return body;
    if (std::optional<std::string> converted = platform::charsetToUtf8(body, charset))
        return std::move(*converted);
    return body;
}

// One request on a client of its own, so that fetches on several threads never share one.
Outcome perform(const Request& request) {
    platform::HttpRequest http;
    http.method = request.method == Method::Put ? "PUT" : "GET";
    http.url = *request.url;
    http.userAgent = request.userAgent;
    if (request.referer)
        http.referer = *request.referer;
    // A PUT goes with an empty body.
    const std::string noBody;
    if (request.method == Method::Put)
        http.body = &noBody;
    http.connectTimeoutMs = request.connectMs;
    http.idleTimeoutMs = request.idleMs;
    http.maxRedirects = kMaxRedirects;
    http.maxAnswerBytes = kMaxAnswerBytes;
    http.route = request.proxy == ProxyUse::Direct ? platform::HttpRoute::Direct : platform::HttpRoute::SystemProxy;

    Outcome outcome;
    platform::HttpClient client;
    const platform::HttpAnswer answer = client.send(http, &outcome.body);
    if (!answer.completed()) {
        outcome.body.clear();
        outcome.errorType = answer.failure == platform::HttpFailure::TooLarge      ? "AnswerTooLarge"
                            : answer.failure == platform::HttpFailure::IdleTimeout ? "ReadTimeout"
                                                                                   : answer.errorName;
        outcome.errorMessage = answer.message;
        return outcome;
    }
    outcome.completed = true;
    outcome.status = answer.status;
    outcome.contentType = answer.contentType;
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
    platform::debugOutput(base::redactQueryValue(type + " " + message + " (GET " + url + ")", "token"));
}

// Why an attempt failed, as the caller is told; a token in the text is redacted as in the debug line.
base::Error attemptFailure(const Outcome& outcome) {
    if (outcome.completed)
        return base::fail(base::Failure::BadAnswer, "HTTP status " + std::to_string(outcome.status));
    const auto kind = outcome.errorType == "AnswerTooLarge" ? base::Failure::BadAnswer : base::Failure::Network;
    return base::fail(kind, base::redactQueryValue(outcome.errorMessage, "token"));
}

base::Error requestFailed() {
    return base::fail(base::Failure::Network, "the request failed");
}

base::Result<std::string> timedRequest(Method method, const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) noexcept {
    try {
        if (attempts <= 0 || timeoutMs <= 0)
            return requestFailed();
        base::Error last = requestFailed();
        long long limit = timeoutMs;
        for (int k = 1; k <= attempts; ++k) {
            if (trace)
                trace(AttemptLimits{k, limit, limit});
            Outcome outcome = perform(Request{method, &url, kTimedUserAgent, &referer, limit, limit});
            if (outcome.completed) {
                if (outcome.body.empty()) {
                    // An empty answer: try again at once, limits unchanged.
                    last = base::fail(base::Failure::BadAnswer, "the answer was empty");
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

base::Result<std::string> HttpGetText(const std::string& url, int attempts, platform::Sleeper& sleeper,
                                          const AttemptTrace& trace, ProxyUse proxy) {
    try {
        base::Error last = requestFailed();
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

base::Result<std::string> HttpGetTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) {
    return timedRequest(Method::Get, url, attempts, timeoutMs, referer, trace);
}

base::Result<std::string> HttpPutTimed(const std::string& url, int attempts, int timeoutMs,
                                           const std::string& referer, const AttemptTrace& trace) {
    return timedRequest(Method::Put, url, attempts, timeoutMs, referer, trace);
}

bool IsLocalPortFree(std::uint16_t port) {
    return platform::canBindLoopbackPort(port);
}

} // namespace zelvane::profileservice
