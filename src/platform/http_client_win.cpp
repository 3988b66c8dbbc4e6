// The HTTP client over WinHTTP (Windows). A client holds one WinHTTP session and the connection handle
// of the last host it spoke to; WinHTTP keeps the socket open between requests on them. Requests are
// synchronous. The whole-request limit is kept by giving every blocking step only the time that is
// left; the idle limit is WinHTTP's own send and receive time-out, which counts from the last byte.

#include "base/ascii_text.h"
#include "platform/http_client.h"
#include "platform/win_support.h"

#include <winsock2.h>

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

class Handle {
public:
    Handle() = default;
    explicit Handle(HINTERNET h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset() {
        if (h_)
            WinHttpCloseHandle(h_);
        h_ = nullptr;
    }
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_ = nullptr;
};

// The system's text for a WinHTTP error, or plain words for the common ones when it has none.
std::string errorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                       FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<LPWSTR>(&text), 0,
                                   nullptr);
    std::string message;
    if (n && text)
        message = win::narrow(std::wstring_view(text, n));
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (!message.empty())
        return message;
    switch (code) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "Could not connect to server";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "Could not resolve host name";
    case ERROR_WINHTTP_TIMEOUT:
        return "Timeout was reached";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "Connection reset";
    case ERROR_WINHTTP_SECURE_FAILURE:
        return "The server certificate could not be verified";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return "Weird server reply";
    case ERROR_WINHTTP_REDIRECT_FAILED:
        return "Redirect refused";
    default:
        return "WinHTTP error " + std::to_string(code);
    }
}

HttpFailure failureOf(DWORD code) {
    switch (code) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return HttpFailure::Connect;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: // the socket's own code, which Wine's WinHTTP passes on for a read that timed out
        return HttpFailure::Timeout;
    default:
        return HttpFailure::Other;
    }
}

bool startsWithName(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':')
        return false;
    return base::equalsIgnoringAsciiCase(line.substr(0, name.size()), name);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether host is named by a no_proxy list (comma-separated host names or domain suffixes, "*" for all),
// as libcurl reads it.
bool bypassedByNoProxy(const std::string& list, std::string_view host) {
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t end = list.find(',', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string_view entry(list.data() + pos, end - pos);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (!entry.empty() && entry.front() == '.')
            entry.remove_prefix(1);
        if (entry == "*")
            return true;
        if (!entry.empty() && host.size() >= entry.size() &&
            std::equal(entry.rbegin(), entry.rend(), host.rbegin(),
                       [](char a, char b) { return (a | 0x20) == (b | 0x20); }) &&
            (host.size() == entry.size() || host[host.size() - entry.size() - 1] == '.'))
            return true;
        pos = end + 1;
    }
    return false;
}

// The proxy a SystemProxy request goes through, in WinHTTP's "host:port" form; empty: none. The
// environment's variables come first (as libcurl reads them on Linux), then the user's system setting.
std::wstring systemProxyFor(bool secure, std::string_view host, std::wstring& bypass) {
    std::string noProxy = environment("no_proxy");
    if (noProxy.empty())
        noProxy = environment("NO_PROXY");
    if (!noProxy.empty() && bypassedByNoProxy(noProxy, host))
        return {};
    std::string named = secure ? environment("https_proxy") : environment("http_proxy");
    if (named.empty() && secure)
        named = environment("HTTPS_PROXY");
    if (named.empty())
        named = environment("all_proxy");
    if (named.empty())
        named = environment("ALL_PROXY");
    if (!named.empty()) {
        const std::size_t scheme = named.find("://");
        if (scheme != std::string::npos)
            named.erase(0, scheme + 3);
        while (!named.empty() && named.back() == '/')
            named.pop_back();
        return win::widen(named);
    }
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    std::wstring proxy;
    if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        if (config.lpszProxy)
            proxy = config.lpszProxy;
        if (config.lpszProxyBypass)
            bypass = config.lpszProxyBypass;
        for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
            if (text)
                GlobalFree(text);
    }
    return proxy;
}

// The time left before deadline for one blocking step, in WinHTTP's terms (0: no limit), bounded by
// the idle limit.
int stepLimitMs(Clock::time_point deadline, bool hasDeadline, long long idleMs) {
    long long limit = idleMs > 0 ? idleMs : 0;
    if (hasDeadline) {
        const long long left =
            std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        limit = limit > 0 ? std::min(limit, left) : left;
    }
    return static_cast<int>(std::min<long long>(limit, INT_MAX));
}

} // namespace

struct HttpClient::Impl {
    Handle session;
    Handle connection;
    std::wstring connectedHost;
    INTERNET_PORT connectedPort = 0;
    std::vector<char> chunk = std::vector<char>(64 * 1024);

    Impl() {
        // No user agent of the session's own: a request names its own, or none.
        session = Handle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
        if (session) {
            DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
#ifdef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
            protocols |= WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
#endif
            WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
        }
    }

    HINTERNET connectTo(const std::wstring& host, INTERNET_PORT port) {
        if (connection && host == connectedHost && port == connectedPort)
            return connection.get();
        connection = Handle(WinHttpConnect(session.get(), host.c_str(), port, 0));
        connectedHost = host;
        connectedPort = port;
        return connection.get();
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpAnswer HttpClient::send(const HttpRequest& request, std::string* body) {
    HttpAnswer answer;
    if (body)
        body->clear();
    const auto started = Clock::now();
    const bool hasDeadline = request.timeoutMs > 0;
    const auto deadline = started + std::chrono::milliseconds(hasDeadline ? request.timeoutMs : 0);
    auto fail = [&](DWORD code) {
        answer.failure = failureOf(code);
        if (answer.failure == HttpFailure::Timeout && request.idleTimeoutMs > 0 &&
            (!hasDeadline || Clock::now() < deadline)) {
            answer.failure = HttpFailure::IdleTimeout;
            answer.message = "no data for " + std::to_string(request.idleTimeoutMs) + " ms";
            return answer;
        }
        answer.errorName = "WinHttpError";
        answer.message = errorText(code);
        return answer;
    };
    if (!impl_->session)
        return fail(GetLastError());

    const std::wstring url = win::widen(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
        static_cast<DWORD>(-1);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        answer.failure = HttpFailure::Other;
        answer.errorName = "WinHttpError";
        answer.message = "not an http or https address";
        return answer;
    }
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";

    HINTERNET connection = impl_->connectTo(host, parts.nPort);
    if (!connection)
        return fail(GetLastError());

    const bool acceptGiven = std::any_of(request.headers.begin(), request.headers.end(),
                                         [](const std::string& line) { return startsWithName(line, "Accept"); });
    LPCWSTR anyType[] = {L"*/*", nullptr};
    const std::wstring verb = win::widen(request.method ? request.method : "GET");
    Handle req(WinHttpOpenRequest(connection, verb.c_str(), path.c_str(), nullptr,
                                  WINHTTP_NO_REFERER,
                                  acceptGiven ? WINHTTP_DEFAULT_ACCEPT_TYPES : anyType,
                                  secure ? WINHTTP_FLAG_SECURE : 0));
    if (!req)
        return fail(GetLastError());

    // The route: never a proxy for Direct; the environment's or the system's for SystemProxy.
    WINHTTP_PROXY_INFO proxy{};
    std::wstring proxyName, proxyBypass;
    proxy.dwAccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    if (request.route == HttpRoute::SystemProxy) {
        proxyName = systemProxyFor(secure, win::narrow(host), proxyBypass);
        if (!proxyName.empty()) {
            proxy.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
            proxy.lpszProxy = proxyName.data();
            proxy.lpszProxyBypass = proxyBypass.empty() ? nullptr : proxyBypass.data();
        }
    }
    WinHttpSetOption(req.get(), WINHTTP_OPTION_PROXY, &proxy, sizeof proxy);

    // Redirects: none, or up to maxRedirects and never from https to http (WinHTTP's own rule).
    if (request.maxRedirects > 0) {
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
        WinHttpSetOption(req.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        DWORD most = static_cast<DWORD>(std::min<long>(request.maxRedirects, LONG_MAX));
        WinHttpSetOption(req.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
    } else {
        DWORD disable = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(req.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);
    }

    const int connectMs = static_cast<int>(std::clamp<long long>(request.connectTimeoutMs, 0, INT_MAX));
    const int firstStep = stepLimitMs(deadline, hasDeadline, request.idleTimeoutMs);
    WinHttpSetTimeouts(req.get(), connectMs, connectMs, firstStep, firstStep);
    // The wait for the answer's headers has a limit of its own (90 s by default on Windows, none under
    // Wine, which already waits for them inside WinHttpSendRequest): the same as every other step.
    auto limitAnswerWait = [&req](int step) {
        DWORD limit = step > 0 ? static_cast<DWORD>(step) : INFINITE;
        WinHttpSetOption(req.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &limit, sizeof limit);
    };
    limitAnswerWait(firstStep);

    std::wstring headers;
    for (const std::string& line : request.headers) {
        headers += win::widen(line);
        headers += L"\r\n";
    }
    if (!request.userAgent.empty()) {
        headers += L"User-Agent: ";
        headers += win::widen(request.userAgent);
        headers += L"\r\n";
    }
    // Sent as a line of its own: not every WinHTTP sends the referrer given when the request is opened.
    if (!request.referer.empty()) {
        headers += L"Referer: ";
        headers += win::widen(request.referer);
        headers += L"\r\n";
    }
    if (!headers.empty() &&
        !WinHttpAddRequestHeaders(req.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
        return fail(GetLastError());

    const std::string* data = request.body;
    if (data && data->size() > ULONG_MAX) {
        answer.failure = HttpFailure::Other;
        answer.errorName = "WinHttpError";
        answer.message = "the body is too large";
        return answer;
    }
    const DWORD dataSize = data ? static_cast<DWORD>(data->size()) : 0;
    if (!WinHttpSendRequest(req.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            data && !data->empty() ? const_cast<char*>(data->data()) : WINHTTP_NO_REQUEST_DATA,
                            dataSize, dataSize, 0))
        return fail(GetLastError());
    {
        const int step = stepLimitMs(deadline, hasDeadline, request.idleTimeoutMs);
        WinHttpSetTimeouts(req.get(), connectMs, connectMs, step, step);
        limitAnswerWait(step);
    }
    if (!WinHttpReceiveResponse(req.get(), nullptr))
        return fail(GetLastError());

    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    // A redirect that was asked to be followed but stands as the answer was refused (https to http, or
    // too many): a failed request, as it is over libcurl.
    if (request.maxRedirects > 0 && status >= 300 && status < 400) {
        DWORD locationSize = 0;
        WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                            &locationSize, WINHTTP_NO_HEADER_INDEX);
        if (locationSize > 0) {
            answer.failure = HttpFailure::Other;
            answer.errorName = "WinHttpError";
            answer.message = "redirect refused (status " + std::to_string(status) + ")";
            return answer;
        }
    }

    std::size_t total = 0;
    for (;;) {
        const int step = stepLimitMs(deadline, hasDeadline, request.idleTimeoutMs);
        WinHttpSetOption(req.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<int*>(&step), sizeof step);
        DWORD got = 0;
        if (!WinHttpReadData(req.get(), impl_->chunk.data(), static_cast<DWORD>(impl_->chunk.size()), &got))
            return fail(GetLastError());
        if (got == 0)
            break;
        if (got > request.maxAnswerBytes - std::min(request.maxAnswerBytes, total)) {
            answer.failure = HttpFailure::TooLarge;
            answer.message = "more than " + std::to_string(request.maxAnswerBytes) + " bytes";
            if (body)
                body->clear();
            // The rest of the answer is not read: the connection cannot be reused.
            impl_->connection.reset();
            return answer;
        }
        total += got;
        if (body) {
            try {
                body->append(impl_->chunk.data(), got);
            } catch (...) {
                answer.failure = HttpFailure::Other;
                answer.errorName = "WinHttpError";
                answer.message = "out of memory";
                return answer;
            }
        }
    }

    answer.failure = HttpFailure::None;
    answer.status = static_cast<long>(status);
    DWORD typeSize = 0;
    WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &typeSize, WINHTTP_NO_HEADER_INDEX);
    if (typeSize > 0) {
        std::wstring type(typeSize / sizeof(wchar_t) + 1, L'\0');
        if (WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, type.data(),
                                &typeSize, WINHTTP_NO_HEADER_INDEX))
            answer.contentType = win::narrow(std::wstring_view(type.data(), typeSize / sizeof(wchar_t)));
    }
    return answer;
}

// WinHTTP needs no set-up of its own; Winsock, for the plain sockets beside it, is started here, before
// any thread, and runs until the process ends (win_support.h).
HttpGlobal::HttpGlobal() {
    win::winsockReady();
}

HttpGlobal::~HttpGlobal() = default;

} // namespace zelvane::platform
