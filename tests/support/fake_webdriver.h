#pragma once
// A fake W3C WebDriver server (cpp-httplib on 127.0.0.1, ephemeral port) that records every request.
// It answers "METHOD path" (path without the query) from a table set with on() and sequence(); every
// other request goes to the fallback: {"value":null} unless given. browserAnswer is a fallback that
// plays a browser with one open session "s1", for tests that run whole scripts.

#include "support/fake_http_server.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::test {

inline constexpr const char* kOnePixelPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// One session "s1"; element searches find an element whose id is "E-" + the searched value unless the
// value holds "missing"; attributes answer "http://example.test/" + the name; the ready state is
// "complete"; a screenshot is a 1x1 PNG. Scripts holding "fail" answer an error; scripts holding "raise"
// and the attribute "raise" answer without "value".
inline FakeResponse browserAnswer(const RecordedRequest& r) {
    using Json = nlohmann::json;
    auto value = [](const Json& v) { return FakeResponse{200, Json{{"value", v}}.dump()}; };
    const std::string& p = r.path;
    auto endsWith = [&](const std::string& tail) {
        return p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (r.method == "POST" && p == "/session")
        return value(Json{{"sessionId", "s1"}, {"capabilities", Json::object()}});
    if (r.method == "GET" && p == "/sessions")
        return value(Json::array({Json{{"id", "s1"}}}));
    if (r.method == "POST" && endsWith("/element") && p.find("/element/") == std::string::npos) {
        auto body = Json::parse(r.body, nullptr, false);
        std::string wanted = body.is_object() ? body.value("value", "") : "";
        if (wanted.find("missing") != std::string::npos)
            return value(Json{{"error", "no such element"}, {"message", "no such element: " + wanted}});
        // The W3C id search arrives as the selector [id="X" ]: the element is named after X.
        if (wanted.rfind("[id=\"", 0) == 0 && wanted.size() > 7)
            wanted = wanted.substr(5, wanted.size() - 8);
        return value(Json{{"element-6066-11e4-a52e-4f735466cecf", "E-" + wanted}});
    }
    if (r.method == "GET" && endsWith("/element/active"))
        return value(Json{{"element-6066-11e4-a52e-4f735466cecf", "ACTIVE"}});
    if (r.method == "GET" && p.find("/attribute/raise") != std::string::npos)
        return FakeResponse{200, R"({"nothing":1})"};
    if (r.method == "GET" && p.find("/attribute/") != std::string::npos)
        return value("http://example.test/" + p.substr(p.rfind('/') + 1));
    if (r.method == "GET" && endsWith("/screenshot"))
        return value(kOnePixelPng);
    if (endsWith("/execute/sync") || endsWith("/execute/async")) {
        if (r.body.find("document.readyState") != std::string::npos)
            return value("complete");
        if (r.body.find("raise") != std::string::npos)
            return FakeResponse{200, R"({"nothing":1})"};
        if (r.body.find("fail") != std::string::npos)
            return value(Json{{"error", "javascript error"}, {"message", "javascript error: fail"}});
    }
    return value(nullptr);
}

class FakeWebDriver {
public:
    using Handler = FakeHttpServer::Handler;

    FakeWebDriver() : FakeWebDriver([](const RecordedRequest&) { return FakeResponse{200, R"({"value":null})"}; }) {}
    explicit FakeWebDriver(Handler fallback)
        : fallback_(std::move(fallback)), server_([this](const RecordedRequest& r) { return answer(r); }) {}

    // Answers method + path with body and status.
    void on(const std::string& method, const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        table_[method + " " + path] = {status, std::move(body)};
    }
    // Answers every request not in the table with body.
    void otherwise(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        fallback_ = [status, body = std::move(body)](const RecordedRequest&) { return FakeResponse{status, body}; };
    }
    // Answers method + path with the given bodies in turn, the last one repeating.
    void sequence(const std::string& method, const std::string& path, std::vector<std::string> bodies) {
        std::lock_guard lock(mutex_);
        sequences_[method + " " + path] = std::move(bodies);
    }

    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    void clearRequests() { server_.clearRequests(); }
    int port() const { return server_.port(); }
    std::string base() const { return server_.baseUrl(); }

private:
    FakeResponse answer(const RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        const std::string key = r.method + " " + r.path;
        if (auto s = sequences_.find(key); s != sequences_.end() && !s->second.empty()) {
            std::string body = s->second.front();
            if (s->second.size() > 1)
                s->second.erase(s->second.begin());
            return {200, body};
        }
        if (auto it = table_.find(key); it != table_.end())
            return {it->second.first, it->second.second};
        return fallback_(r);
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> table_;
    std::map<std::string, std::vector<std::string>> sequences_;
    Handler fallback_;
    FakeHttpServer server_;
};

} // namespace zelvane::test
