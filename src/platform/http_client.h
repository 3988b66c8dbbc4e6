#pragma once
// The one HTTP/1.1 client every request of the program goes through: the WebDriver transport, the
// fetches from the local automation API, the online API and a browser's debugger address. It is built
// over libcurl on Linux and over WinHTTP on Windows; both keep the same rules:
// - the answer is read up to request.maxAnswerBytes; a longer one is a failed request (TooLarge);
// - a Direct request never goes through a proxy, whatever the environment or the system names (a proxy
//   cannot reach 127.0.0.1 of this machine); a SystemProxy request uses the proxy the environment
//   (http_proxy, https_proxy, all_proxy, no_proxy) or the system settings name;
// - certificates and host names are checked against the system's trusted roots; a failed check is a
//   failed request;
// - redirects are followed only when asked, up to maxRedirects, and an https request never to plain http;
// - only http and https are spoken;
// - one client keeps its connection open between requests, so consecutive requests to one host reuse it;
// - "Expect: 100-continue" is never sent (a driver never answers it).
// Nothing is thrown: every outcome is an HttpAnswer. A client serves one thread at a time; separate
// clients may run on separate threads at once. A process using clients holds an HttpGlobal.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zelvane::platform {

enum class HttpRoute { Direct, SystemProxy };

struct HttpRequest {
    const char* method = "GET"; // GET, POST, PUT or DELETE
    std::string_view url;
    // Extra header lines ("Name: value"), sent as given; the client adds Host, Accept: */* (unless given
    // here), Content-Length with a body, and its own keep-alive line where its platform does.
    std::span<const std::string> headers;
    std::string_view userAgent; // empty: no User-Agent line
    std::string_view referer;   // empty: no Referer line
    // The body, sent with its Content-Length even when empty; null: none (GET, DELETE). A body carries no
    // Content-Type but one given in headers.
    const std::string* body = nullptr;
    long long connectTimeoutMs = 60000; // to establish the connection
    long long timeoutMs = 0;            // the whole request; 0 or less: no limit
    // Once connected, the longest stretch without a byte moving either way; 0 or less: no limit. Checked
    // about once a second, so it holds to within about a second.
    long long idleTimeoutMs = 0;
    long maxRedirects = 0; // redirects followed; 0: a redirect is the answer
    std::size_t maxAnswerBytes = std::size_t{8} << 20;
    HttpRoute route = HttpRoute::Direct;
};

enum class HttpFailure {
    None,        // an answer arrived, whatever its status
    Connect,     // no connection (nothing listening, name not resolved, proxy refused)
    Timeout,     // timeoutMs or connectTimeoutMs ran out
    IdleTimeout, // idleTimeoutMs ran out
    TooLarge,    // the answer was longer than maxAnswerBytes
    Other,       // anything else: TLS, protocol, a refused redirect
};

struct HttpAnswer {
    HttpFailure failure = HttpFailure::Other;
    long status = 0;         // with failure None
    std::string contentType; // the Content-Type value, empty when none
    std::string message;     // why it failed, in the client's own words; empty with failure None
    // The client's name for a Connect, Timeout or Other failure, as debug lines give it ("CurlError" over
    // libcurl, "WinHttpError" over WinHTTP).
    const char* errorName = "";

    bool completed() const { return failure == HttpFailure::None; }
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends request and waits for the answer. Its body replaces the text of *body (the string's capacity
    // is kept); body may be null when the answer is not wanted. After a failure *body holds what arrived
    // before it, and nothing after TooLarge.
    HttpAnswer send(const HttpRequest& request, std::string* body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The HTTP client's process-wide set-up, made before any thread starts: every main (and test main) holds
// one for its whole life. Not copyable.
class HttpGlobal {
public:
    HttpGlobal();
    ~HttpGlobal();
    HttpGlobal(const HttpGlobal&) = delete;
    HttpGlobal& operator=(const HttpGlobal&) = delete;
};

} // namespace zelvane::platform
