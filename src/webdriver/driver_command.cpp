#include "webdriver/driver_command.h"

#include "platform/curl_handle.h"

#include <curl/curl.h>

#include <utility>

namespace zelvane::webdriver {

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* sink) {
    const size_t n = size * count;
    if (sink)
        static_cast<std::string*>(sink)->append(data, n);
    return n;
}

constexpr long kDefaultTimeoutMs = 60000;

} // namespace

// One easy handle for the transport's whole life: libcurl keeps the connection to the driver open
// between commands, so a command costs one request on a warm socket. Options that never change are set
// once here; a request only sets its URL, verb, body and sink.
struct TTarvelCommand::Http {
    // Declared before the handle so that the handle is cleaned up first: it may point at the list.
    platform::CurlHeaderList headers;
    platform::CurlEasy easy;
    bool headersSet = false;
    long responseTimeoutMs = kDefaultTimeoutMs;

    Http() {
        if (!easy)
            return;
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, kDefaultTimeoutMs);
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, responseTimeoutMs);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &appendBody);
        // The driver is reached directly; a proxy from the environment has no business on this path.
        curl_easy_setopt(easy.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy.get(), CURLOPT_TCP_KEEPALIVE, 1L);
    }

    // Performs the request prepared on the handle; true when libcurl reports success.
    bool perform(const std::string& url, std::string* sink) {
        if (!easy)
            return false;
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, static_cast<void*>(sink));
        return curl_easy_perform(easy.get()) == CURLE_OK;
    }

    void prepareBody(const char* verb, const std::string& data) {
        curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, data.data());
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, verb);
    }

    void prepareNoBody(const char* verb) {
        curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, verb);
    }
};

TTarvelCommand::TTarvelCommand() : Fhttp(std::make_unique<Http>()) {}

TTarvelCommand::~TTarvelCommand() = default;

void TTarvelCommand::SetRequestHeaders() {
    // The settings stay on the handle for every later request, DELETE included.
    if (Fhttp->headersSet || !Fhttp->easy)
        return;
    platform::CurlHeaderList list;
    list.append("Content-Type: application/json");
    list.append("Accept: */*");
    // libcurl would otherwise hold back bodies over 1 KiB for a "100 Continue" the driver never sends.
    list.append("Expect:");
    Fhttp->headers = std::move(list);
    curl_easy_setopt(Fhttp->easy.get(), CURLOPT_HTTPHEADER, Fhttp->headers.get());
    curl_easy_setopt(Fhttp->easy.get(), CURLOPT_USERAGENT, "Tarvel http Client");
    Fhttp->headersSet = true;
}

int TTarvelCommand::GetTimeout() const {
    return static_cast<int>(Fhttp->responseTimeoutMs);
}

void TTarvelCommand::SetTimeout(int value) {
    Fhttp->responseTimeoutMs = value;
    if (Fhttp->easy)
        curl_easy_setopt(Fhttp->easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(value < 0 ? 0 : value));
}

void TTarvelCommand::ExecuteDelete(const std::string& command) {
    if (!Fhttp->easy)
        return;
    Fhttp->prepareNoBody("DELETE");
    Fhttp->perform(command, nullptr);
}

std::string TTarvelCommand::ExecuteGet(const std::string& URL) {
    SetRequestHeaders();
    FSTM.clear();
    if (!Fhttp->easy)
        return {};
    Fhttp->prepareNoBody(nullptr);
    Fhttp->perform(URL, &FSTM); // on failure the text received so far is the answer
    return FSTM;
}

std::string TTarvelCommand::ExecutePost(const std::string& URL, const std::string& Data) {
    SetRequestHeaders();
    FSTM.clear();
    if (!Fhttp->easy)
        return {};
    Fhttp->prepareBody(nullptr, Data);
    if (!Fhttp->perform(URL, &FSTM))
        return {};
    return FSTM;
}

std::string TTarvelCommand::ExecutePut(const std::string& URL, const std::string& Data) {
    SetRequestHeaders();
    FSTM.clear();
    if (!Fhttp->easy)
        return {};
    Fhttp->prepareBody("PUT", Data);
    if (!Fhttp->perform(URL, &FSTM))
        return {};
    return FSTM;
}

} // namespace zelvane::webdriver
