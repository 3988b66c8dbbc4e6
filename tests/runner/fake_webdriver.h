#pragma once
// A fake W3C WebDriver server for runner tests (cpp-httplib on 127.0.0.1, ephemeral port): one session
// "s1"; element searches find an element whose id is "E-" + the searched value unless the value holds
// "missing"; attributes answer "http://example.test/" + the name; the ready state is "complete"; a
// screenshot is a 1x1 PNG. Scripts holding "fail" answer an error; scripts holding "raise" and the
// attribute "raise" answer without "value". Every request is recorded by the FakeHttpServer underneath.

#include "support/fake_http_server.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zelvane::test {

inline constexpr const char* kOnePixelPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

inline FakeResponse fakeWebDriverAnswer(const RecordedRequest& r) {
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

class FakeWebDriver : public FakeHttpServer {
public:
    FakeWebDriver() : FakeHttpServer(fakeWebDriverAnswer) {}
};

} // namespace zelvane::test
