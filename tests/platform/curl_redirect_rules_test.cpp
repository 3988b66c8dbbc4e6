/*
 * Checks that detail::restrictRedirects stops a fetch that began on https from following a
 * redirect to http, while every other redirect in the table is still followed. A self-signed TLS
 * server and a plain FakeHttpServer redirect to each other. fetchFollowing sets up a curl handle
 * that trusts the TLS certificate, applies the rule with the starting URL and returns the code and
 * body. The plain server's recorded requests show whether curl reached it at all.
 */
#include "platform/curl_redirect_rules.h"

#include "support/fake_http_server.h"
#include "support/tls_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace zelvane::platform {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

// Builds a 302 answer whose Location header carries the given target.
FakeResponse redirectTo(const std::string& location) {
    FakeResponse moved;
    moved.status = 302;
    moved.headers.emplace("Location", location);
    return moved;
}

// A TLS server for 127.0.0.1 that a handle is told to trust: "/to/<url>" redirects to <url>, anything else
// answers "secure".
struct TlsServer : test::SelfSignedTlsServer {
    TlsServer()
        : SelfSignedTlsServer([](const httplib::Request& req, httplib::Response& res) {
              if (req.path.rfind("/to/", 0) == 0) {
                  res.status = 302;
                  res.set_header("Location", req.path.substr(4));
                  return;
              }
              res.set_content("secure", "text/plain");
          }) {}
};

// A curl write callback: returning fewer bytes than size * count would make curl stop the transfer
// with a write error.
size_t collect(char* data, size_t size, size_t count, void* out) noexcept {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Fetched {
    CURLcode rc;
    std::string body;
};

// A GET of url that follows redirects under the fetch helpers' rule, trusting server's certificate.
Fetched fetchFollowing(const std::string& url, const TlsServer& server) {
    CURL* h = curl_easy_init();
    // Starts at CURLE_FAILED_INIT so that a handle that cannot be created reports that code with
    // an empty body.
    Fetched out{CURLE_FAILED_INIT, {}};
    if (!h)
        return out;
    // CURL_BLOB_COPY makes curl keep its own copy of the PEM, so the local blob may go out of
    // scope.
    curl_blob ca{const_cast<char*>(server.certificatePem().data()), server.certificatePem().size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // An empty proxy string turns off any proxy taken from the environment, so requests go
    // straight to 127.0.0.1.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.body);
    // The starting URL is passed so the rule knows the fetch began on https.
    detail::restrictRedirects(h, url);
    out.rc = curl_easy_perform(h);
    curl_easy_cleanup(h);
    return out;
}

TEST(RedirectRules, HttpsNeverFollowsARedirectToHttp) {
    TlsServer tls;
    FakeHttpServer plain([&tls](const RecordedRequest& r) {
        if (r.path == "/to-http")
            return redirectTo("/plain");
        if (r.path == "/to-https")
            return redirectTo(tls.baseUrl() + "/there");
        return FakeResponse{200, "plain", "text/plain"};
    });

    struct Case {
        std::string url;
        CURLcode rc;
        std::string body;
        std::size_t plainRequests;
    };
    // The second and third cases write the schemes in capitals, so the rule must compare schemes
    // without regard to case; a plainRequests of 0 shows the refused redirect never reached the
    // plain server, and http to http makes 2 requests there.
    const Case cases[] = {
        {tls.baseUrl() + "/to/" + plain.baseUrl() + "/plain", CURLE_UNSUPPORTED_PROTOCOL, "", 0},
        {tls.baseUrl() + "/to/" + plain.baseUrl().replace(0, 4, "HTTP") + "/plain", CURLE_UNSUPPORTED_PROTOCOL, "", 0},
        {"HTTPS" + tls.baseUrl().substr(5) + "/to/" + plain.baseUrl() + "/plain", CURLE_UNSUPPORTED_PROTOCOL, "", 0},
        {tls.baseUrl() + "/to/" + tls.baseUrl() + "/there", CURLE_OK, "secure", 0},
        {plain.baseUrl() + "/to-http", CURLE_OK, "plain", 2},
        {plain.baseUrl() + "/to-https", CURLE_OK, "secure", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared before each case so that plainRequests counts only that case's requests.
        plain.clearRequests();
        const Fetched got = fetchFollowing(c.url, tls);
        EXPECT_EQ(got.rc, c.rc) << curl_easy_strerror(got.rc);
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(plain.requests().size(), c.plainRequests);
    }
}

} // namespace
} // namespace zelvane::platform
