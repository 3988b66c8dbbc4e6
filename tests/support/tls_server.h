#pragma once
// A TLS server on 127.0.0.1 (ephemeral port) with a certificate made fresh for each server and signed by
// itself: nothing the system trusts vouches for it, and a client given certificatePem() can trust it. The
// certificate names 127.0.0.1 (subject and IP address) and may sign (CA:TRUE), so curl accepts it as its own
// CA. Answers through the handler the test gives and counts what it served. Stops and joins in its
// destructor. Linux only: it runs on cpp-httplib's OpenSSL side, which the MinGW build does not have.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace zelvane::test {

class SelfSignedTlsServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit SelfSignedTlsServer(Handler handler) : handler_(std::move(handler)) {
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
        server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            ++served_;
            handler_(req, res);
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("TLS server: cannot bind");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 500 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~SelfSignedTlsServer() {
        server_->stop();
        thread_.join();
    }
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& certificatePem() const { return certificatePem_; }
    // GET requests answered so far (one that fails its handshake never counts).
    int served() const { return served_.load(); }

private:
    Handler handler_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::string certificatePem_;
    std::atomic<int> served_{0};
};

} // namespace zelvane::test
