#pragma once
// The profile service for tests, on 127.0.0.1 with an ephemeral port. Its local API answers a start
// request (/api/v1/profile/start?profileId=ID...) through the test's start handler, which gets the ID as
// sent (still percent-encoded), and a stop request (/api/v1/profile/stop) with the stop answer; its online
// API, at the same address, answers the profile list (/v1/profile/list) with the list answer. Any other
// request gets "[]", so the same server can stand for a browser's debugger endpoint without pages.
// Without a handler or an answer set, a request gets what a FakeHttpServer without a handler gives (404).
// Every request is recorded. Handlers run on the server's threads; set them before the run.

#include "support/fake_http_server.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::test {

// The value of name in the request's query as sent, or "<none>" when it has none.
inline std::string queryValue(const RecordedRequest& request, const std::string& name) {
    for (auto pos = request.target.find('?'); pos != std::string::npos; pos = request.target.find('&', pos)) {
        ++pos;
        if (request.target.compare(pos, name.size() + 1, name + "=") == 0) {
            const auto begin = pos + name.size() + 1;
            const auto end = request.target.find('&', begin);
            return request.target.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        }
    }
    return "<none>";
}

class FakeProfileService {
public:
    using StartHandler = std::function<FakeResponse(const std::string& profileId)>;

    explicit FakeProfileService(StartHandler start = {}) : start_(std::move(start)) {}

    void onStart(StartHandler start) {
        std::lock_guard lock(mutex_);
        start_ = std::move(start);
    }
    // Every start answered alike.
    void onStart(FakeResponse answer) {
        onStart([answer = std::move(answer)](const std::string&) { return answer; });
    }
    void onStop(FakeResponse answer) {
        std::lock_guard lock(mutex_);
        stop_ = std::move(answer);
    }
    void onList(FakeResponse answer) {
        std::lock_guard lock(mutex_);
        list_ = std::move(answer);
    }

    int port() const { return server_.port(); }
    std::string baseUrl() const { return server_.baseUrl(); }
    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    void clearRequests() { server_.clearRequests(); }

private:
    FakeResponse answer(const RecordedRequest& r) {
        StartHandler start;
        {
            std::lock_guard lock(mutex_);
            if (r.path == "/api/v1/profile/stop")
                return stop_;
            if (r.path == "/v1/profile/list")
                return list_;
            if (r.path != "/api/v1/profile/start")
                return FakeResponse{200, "[]"};
            start = start_;
        }
        // Outside the lock: a handler may wait (a slow start) while other starts are answered.
        return start ? start(queryValue(r, "profileId")) : kNotFound;
    }

    static inline const FakeResponse kNotFound{404, "", "text/plain"};
    std::mutex mutex_;
    StartHandler start_;
    FakeResponse stop_ = kNotFound;
    FakeResponse list_ = kNotFound;
    FakeHttpServer server_{[this](const RecordedRequest& r) { return answer(r); }};
};

} // namespace zelvane::test
