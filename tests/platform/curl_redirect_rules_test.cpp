#include "platform/curl_redirect_rules.h"

#include "support/fake_http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <thread>

namespace zelvane::platform {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

FakeResponse redirectTo(const std::string& location) {
    FakeResponse moved;
    moved.status = 302;
    moved.headers.emplace("Location", location);
    return moved;
}

// A TLS server for 127.0.0.1 with a fresh self-signed certificate, which a handle can be told to trust:
// "/to/<url>" redirects to <url>, anything else answers "secure".
class TlsServer {
public:
    TlsServer() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert, key, EVP_sha256());
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* pem = nullptr;
        const long size = BIO_get_mem_data(bio, &pem);
        certificatePem_.assign(pem, static_cast<std::size_t>(size));
        BIO_free(bio);
        server_ = std::make_unique<httplib::SSLServer>(cert, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        server_->Get(".*", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path.rfind("/to/", 0) == 0) {
                res.status = 302;
                res.set_header("Location", req.path.substr(4));
                return;
            }
            res.set_content("secure", "text/plain");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 500 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~TlsServer() {
        server_->stop();
        thread_.join();
    }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& certificatePem() const { return certificatePem_; }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::string certificatePem_;
};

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
    Fetched out{CURLE_FAILED_INIT, {}};
    if (!h)
        return out;
    curl_blob ca{const_cast<char*>(server.certificatePem().data()), server.certificatePem().size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.body);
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
        plain.clearRequests();
        const Fetched got = fetchFollowing(c.url, tls);
        EXPECT_EQ(got.rc, c.rc) << curl_easy_strerror(got.rc);
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(plain.requests().size(), c.plainRequests);
    }
}

} // namespace
} // namespace zelvane::platform
