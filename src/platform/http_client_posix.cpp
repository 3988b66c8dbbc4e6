// The HTTP client over libcurl (Linux). One easy handle lives as long as the client, so libcurl keeps
// the connection open between requests. Options that never change are set once; a request sets only
// what it changes, and strings libcurl copies (user agent, referer, header list, proxy) only when they
// differ from the previous request's.

#include "base/ascii_text.h"
#include "platform/curl_handle.h"
#include "platform/curl_redirect_rules.h"
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>
#include <vector>

namespace zelvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Where an answer goes; text may be null when the answer is not wanted.
struct AnswerSink {
    std::string* text = nullptr;
    std::size_t limit = 0;
    bool overLimit = false;
};

// A libcurl callback: nothing may be thrown through it. Returning less than given aborts the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* userdata) noexcept {
    const size_t n = size * count;
    auto* sink = static_cast<AnswerSink*>(userdata);
    if (!sink->text)
        return n;
    if (n > sink->limit - std::min(sink->limit, sink->text->size())) {
        sink->overLimit = true;
        return 0;
    }
    try {
        sink->text->append(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

// The idle limit, as a socket read time-out would be: the transfer is aborted when, once connected, no
// byte has moved in either direction for idleMs. libcurl calls this at least about once a second while
// nothing moves.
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

long clampMs(long long ms) {
    return static_cast<long>(std::clamp<long long>(ms, 0, LONG_MAX));
}

bool namesContentType(std::string_view line) {
    constexpr std::string_view name = "content-type:";
    return line.size() >= name.size() && base::equalsIgnoringAsciiCase(line.substr(0, name.size()), name);
}

HttpFailure failureOf(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::Timeout;
    default:
        return HttpFailure::Other;
    }
}

} // namespace

struct HttpClient::Impl {
    // Declared before the handle so that the handle is cleaned up first: it may point at the list.
    CurlHeaderList headerList;
    CurlEasy easy;
    // What the handle holds now, so that an unchanged setting is not copied into libcurl again.
    std::vector<std::string> listLines;
    bool listSuppressesContentType = false;
    bool listSet = false;
    std::string url, userAgent, referer;
    bool userAgentSet = false, refererSet = false;
    int route = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    Impl() {
        if (!easy)
            return;
        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // several threads make requests at once
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchIdle);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        // Certificate and host name checks stay on (libcurl's default): a failed check is a failed request.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    }

    void setHeaders(const HttpRequest& request) {
        // An empty Content-Type line keeps libcurl from adding its form type to a body; an empty Expect
        // line keeps it from holding a body back for a "100 Continue".
        const bool suppressContentType =
            request.body && std::none_of(request.headers.begin(), request.headers.end(),
                                         [](const std::string& line) { return namesContentType(line); });
        if (listSet && suppressContentType == listSuppressesContentType &&
            std::equal(request.headers.begin(), request.headers.end(), listLines.begin(), listLines.end()))
            return;
        CurlHeaderList list;
        for (const std::string& line : request.headers)
            list.append(line.c_str());
        list.append("Expect:");
        if (suppressContentType)
            list.append("Content-Type:");
        curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, list.get());
        headerList = std::move(list);
        listLines.assign(request.headers.begin(), request.headers.end());
        listSuppressesContentType = suppressContentType;
        listSet = true;
    }

    static void setText(CURL* h, CURLoption option, std::string_view value, std::string& held, bool& set) {
        if (set && value == held)
            return;
        held.assign(value);
        curl_easy_setopt(h, option, held.empty() ? nullptr : held.c_str());
        set = true;
    }

    void setRoute(HttpRoute wanted) {
        if (route == static_cast<int>(wanted))
            return;
        CURL* h = easy.get();
        if (wanted == HttpRoute::Direct) {
            // An empty proxy turns off libcurl's reading of http_proxy, all_proxy and the like.
            curl_easy_setopt(h, CURLOPT_PROXY, "");
            curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        } else {
            curl_easy_setopt(h, CURLOPT_PROXY, nullptr);
            curl_easy_setopt(h, CURLOPT_NOPROXY, nullptr);
        }
        route = static_cast<int>(wanted);
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpAnswer HttpClient::send(const HttpRequest& request, std::string* body) {
    HttpAnswer answer;
    if (body)
        body->clear();
    if (!impl_->easy) {
        answer.message = "cannot create a request handle";
        return answer;
    }
    Impl& s = *impl_;
    CURL* h = s.easy.get();
    s.errorBuffer[0] = '\0';

    // A string_view need not end in a null; the text is kept for the next request's capacity.
    s.url.assign(request.url);
    curl_easy_setopt(h, CURLOPT_URL, s.url.c_str());
    s.setHeaders(request);
    Impl::setText(h, CURLOPT_USERAGENT, request.userAgent, s.userAgent, s.userAgentSet);
    Impl::setText(h, CURLOPT_REFERER, request.referer, s.referer, s.refererSet);
    s.setRoute(request.route);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, clampMs(request.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, clampMs(request.timeoutMs));
    if (request.maxRedirects > 0) {
        detail::restrictRedirects(h, request.url);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.maxRedirects);
    } else {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    }
    const std::string_view method = request.method ? request.method : "GET";
    if (request.body) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : request.method);
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : request.method);
    }
    IdleWatch watch;
    watch.handle = h;
    watch.idleMs = request.idleTimeoutMs;
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, request.idleTimeoutMs > 0 ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    AnswerSink sink{body, request.maxAnswerBytes};
    curl_easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&sink));

    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    if (rc != CURLE_OK) {
        if (sink.overLimit) {
            answer.failure = HttpFailure::TooLarge;
            answer.message = "more than " + std::to_string(request.maxAnswerBytes) + " bytes";
            if (body)
                body->clear();
        } else if (watch.timedOut) {
            answer.failure = HttpFailure::IdleTimeout;
            answer.message = "no data for " + std::to_string(request.idleTimeoutMs) + " ms";
        } else {
            answer.failure = failureOf(rc);
            answer.errorName = "CurlError";
            answer.message = s.errorBuffer[0] ? std::string(s.errorBuffer) : std::string(curl_easy_strerror(rc));
            while (!answer.message.empty() && answer.message.back() == '\n')
                answer.message.pop_back();
        }
        return answer;
    }
    answer.failure = HttpFailure::None;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        answer.contentType = contentType;
    return answer;
}

HttpGlobal::HttpGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
HttpGlobal::~HttpGlobal() { curl_global_cleanup(); }

} // namespace zelvane::platform
