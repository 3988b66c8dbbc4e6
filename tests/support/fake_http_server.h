#pragma once
// A fake HTTP server for tests: listens on 127.0.0.1 with an ephemeral port, records every request
// (method, path, query, headers, body) and answers through a handler the test sets. Stops and joins in
// its destructor.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test {

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query as sent
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::string header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (strcasecmpEqual(k, name))
                return v;
        return {};
    }
    bool hasHeader(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (strcasecmpEqual(k, name))
                return true;
        return false;
    }

private:
    static bool strcasecmpEqual(const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

struct FakeResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::chrono::milliseconds delay{0};
    std::multimap<std::string, std::string> headers{}; // extra answer headers, e.g. Location
};

class FakeHttpServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit FakeHttpServer(Handler handler = {}) : handler_(std::move(handler)) {
        auto serve = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        server_.Get(".*", serve);
        server_.Post(".*", serve);
        server_.Put(".*", serve);
        server_.Delete(".*", serve);
        // Without it, answers to POSTs wait for the client's delayed ACK (about 40 ms each).
        server_.set_tcp_nodelay(true);
#ifdef _WIN32 // Windows seam: WinHTTP keeps idle connections open for the whole process, and stop() waits out
              // the keep-alive time (5 s) of each: there every answer closes its connection.
        server_.set_keep_alive_max_count(1);
#endif
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("fake server: cannot bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FakeHttpServer() {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setHandler(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void clearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.headers)
            r.headers.emplace(k, v);
        r.body = req.body;
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
            handler = handler_;
        }
        FakeResponse answer = handler ? handler(r) : FakeResponse{404, "", "text/plain"};
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        res.status = answer.status;
        for (const auto& [k, v] : answer.headers)
            res.set_header(k, v);
        res.set_content(answer.body, answer.contentType.c_str());
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
};

} // namespace zelvane::test
