#include "webdriver/driver_command.h"

#include "platform/curl_handle.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace zelvane::webdriver {

namespace {

// Where an answer goes; text may be null when the answer is not wanted.
struct AnswerSink {
    std::string* text = nullptr;
    std::size_t limit = kMaxDriverAnswerBytes;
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
    std::size_t maxAnswerBytes = kMaxDriverAnswerBytes;

    Http() {
        if (!easy)
            return;
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, kDefaultTimeoutMs);
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, responseTimeoutMs);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &appendBody);
        // The driver is reached directly; a proxy from the environment has no business on this path.
        curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
        curl_easy_setopt(easy.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy.get(), CURLOPT_TCP_KEEPALIVE, 1L);
    }

    // Performs the request prepared on the handle; true when libcurl reports success. An answer over the
    // limit is dropped from text.
    bool perform(const std::string& url, std::string* text) {
        if (!easy)
            return false;
        AnswerSink sink{text, maxAnswerBytes};
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, static_cast<void*>(&sink));
        const bool done = curl_easy_perform(easy.get()) == CURLE_OK;
        if (sink.overLimit)
            text->clear();
        return done;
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

void TTarvelCommand::SetMaxAnswerBytes(std::size_t bytes) {
    Fhttp->maxAnswerBytes = bytes;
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
