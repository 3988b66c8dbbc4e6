#pragma once
// A fake proxy for tests: listens on 127.0.0.1 with an ephemeral port, records the first line of every
// request that reaches it ("GET http://… HTTP/1.1", "CONNECT host:port HTTP/1.1") and refuses each with
// 502. ProxyEnvironment points every proxy variable libcurl reads at it for its lifetime, so a request
// that heeds the environment lands here and fails.

#include "support/environment.h"
#include "support/loopback_socket.h"
#include "support/test_sockets.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelvane::test {

class RecordingProxy {
public:
    RecordingProxy() {
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~RecordingProxy() {
        stop_ = true;
        thread_.join();
        closeSocket(fd_);
    }
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The first line of each request received, in order.
    std::vector<std::string> requestLines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p = pollEntry(fd_, POLLIN);
            if (pollSockets(&p, 1, 20) <= 0)
                continue;
            const int client = acceptClient(fd_);
            if (client < 0)
                continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n") == std::string::npos && head.size() < 65536) {
                pollfd c = pollEntry(client, POLLIN);
                if (pollSockets(&c, 1, 2000) <= 0)
                    break;
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(head.substr(0, head.find("\r\n")));
            }
            static const char refusal[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(client, refusal, sizeof refusal - 1, kSendNoSignal);
            closeSocket(client);
        }
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Sets http_proxy, HTTP_PROXY, https_proxy, HTTPS_PROXY, all_proxy and ALL_PROXY to proxyUrl and removes
// no_proxy and NO_PROXY; restores every one of them on destruction. libcurl reads them at each transfer.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const std::string& proxyUrl) {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            set(name, proxyUrl.c_str());
        for (const char* name : {"no_proxy", "NO_PROXY"})
            set(name, nullptr);
    }
    ~ProxyEnvironment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setEnv(name, *value);
            else
                unsetEnv(name);
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setEnv(name, value);
        else
            unsetEnv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace zelvane::test
