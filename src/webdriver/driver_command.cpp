#include "webdriver/driver_command.h"

#include "platform/http_client.h"

#include <string>
#include <vector>

namespace zelvane::webdriver {

namespace {

constexpr long long kDefaultTimeoutMs = 60000;

} // namespace

// One HTTP client for the transport's whole life: it keeps the connection to the driver open between
// commands, so a command costs one request on a warm socket.
struct TTarvelCommand::Http {
    platform::HttpClient client;
    std::vector<std::string> headers;
    bool headersSet = false;
    long long responseTimeoutMs = kDefaultTimeoutMs;
    std::size_t maxAnswerBytes = kMaxDriverAnswerBytes;

    // Sends one request; true when an answer arrived (any status). text may be null when the answer is
    // not wanted; an answer over the limit leaves it empty.
    bool perform(const char* verb, const std::string& url, const std::string* data, std::string* text) {
        platform::HttpRequest request;
        request.method = verb;
        request.url = url;
        if (headersSet) {
            request.headers = headers;
            request.userAgent = "Tarvel http Client";
        }
        request.body = data;
        request.connectTimeoutMs = kDefaultTimeoutMs;
        request.timeoutMs = responseTimeoutMs;
        request.maxAnswerBytes = maxAnswerBytes;
        // The driver is reached directly; a proxy has no business on this path.
        request.route = platform::HttpRoute::Direct;
        return client.send(request, text).completed();
    }
};

TTarvelCommand::TTarvelCommand() : Fhttp(std::make_unique<Http>()) {}

TTarvelCommand::~TTarvelCommand() = default;

void TTarvelCommand::SetRequestHeaders() {
    // The settings stay for every later request, DELETE included.
    if (Fhttp->headersSet)
        return;
    Fhttp->headers = {"Content-Type: application/json", "Accept: */*"};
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
}

void TTarvelCommand::ExecuteDelete(const std::string& command) {
    Fhttp->perform("DELETE", command, nullptr, nullptr);
}

std::string TTarvelCommand::ExecuteGet(const std::string& URL) {
    SetRequestHeaders();
    Fhttp->perform("GET", URL, nullptr, &FSTM); // on failure the text received so far is the answer
    return FSTM;
}

std::string TTarvelCommand::ExecutePost(const std::string& URL, const std::string& Data) {
    SetRequestHeaders();
    if (!Fhttp->perform("POST", URL, &Data, &FSTM))
        return {};
    return FSTM;
}

std::string TTarvelCommand::ExecutePut(const std::string& URL, const std::string& Data) {
    SetRequestHeaders();
    if (!Fhttp->perform("PUT", URL, &Data, &FSTM))
        return {};
    return FSTM;
}

} // namespace zelvane::webdriver
