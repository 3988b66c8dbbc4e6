/*
 * Tests the HTTP transport TTarvelCommand against servers on the loopback address. Most tests use
 * FakeHttpServer, whose callback builds each answer and whose requests() lists what arrived, and
 * check that every verb carries the expected headers and body. They also check that error-status
 * bodies come back unchanged, and that an unreachable port, a timeout or an answer over the size
 * limit all give empty text. ConnectionCountingServer is written on raw sockets so one test can
 * count accepted connections. Its accept loop runs on its own thread and starts one talker thread
 * per connection. Its destructor stops the loop, wakes the talkers, joins them and closes every
 * socket.
 */
#include "platform/port_probe.h"
#include "support/fake_webdriver.h"
#include "support/recording_proxy.h"
#include "support/test_sockets.h"
#include "webdriver/driver_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace zelvane;
using zelvane::test::FakeHttpServer;
using zelvane::test::FakeResponse;
using zelvane::test::RecordedRequest;
using zelvane::webdriver::TTarvelCommand;

namespace {

// Answers 200 with "answer to " plus the method, so a test can tell from the returned text which
// verb reached the server.
FakeHttpServer echoServer() {
    return FakeHttpServer([](const RecordedRequest& r) { return FakeResponse{200, "answer to " + r.method}; });
}

// Nothing binds the port between the probe and the request, so the connection is refused and the
// transport's failure path is taken.
std::string deadUrl() {
    // A port that was free a moment ago: nothing listens there.
    return "http://127.0.0.1:" + std::to_string(platform::pickFreeLoopbackPort()) + "/status";
}

} // namespace

// The three client headers are expected on both GET and POST. The GET goes with an empty body.
TEST(Transport, GetAndPostCarryTheClientHeadersAndReturnTheBody) {
    FakeHttpServer server = echoServer();
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/status"), "answer to GET");
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/session", R"({"a":1})"), "answer to POST");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    for (const auto& r : reqs) {
        SCOPED_TRACE(r.method);
        EXPECT_EQ(r.header("User-Agent"), "Tarvel http Client");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Accept"), "*/*");
    }
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].body, "");
    EXPECT_EQ(reqs[1].method, "POST");
    EXPECT_EQ(reqs[1].body, R"({"a":1})");
    // Seven is the byte count of {"a":1}: two braces, two quotes, the key, the colon and the
    // digit.
    EXPECT_EQ(reqs[1].header("Content-Length"), "7");
}

TEST(Transport, ErrorStatusBodiesAreReturnedUnchanged) {
    const std::string error = R"({"value":{"error":"no such element","message":"gone"}})";
    FakeHttpServer server([&](const RecordedRequest&) { return FakeResponse{404, error}; });
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/x"), error);
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/x", "{}"), error);
    EXPECT_EQ(cmd.ExecutePut(server.baseUrl() + "/x", "{}"), error);
}

// Each verb must fail quietly with empty text. ExecuteDelete returns nothing, so for it only the
// absence of an exception is checked.
TEST(Transport, NothingListeningGivesEmptyTextAndNoException) {
    TTarvelCommand cmd;
    const std::string url = deadUrl();
    EXPECT_EQ(cmd.ExecuteGet(url), "");
    EXPECT_EQ(cmd.ExecutePost(url, "{}"), "");
    EXPECT_EQ(cmd.ExecutePut(url, "{}"), "");
    EXPECT_NO_THROW(cmd.ExecuteDelete(url));
}

TEST(Transport, Utf8TravelsUnchangedBothWays) {
    // The literal holds raw UTF-8 bytes of two, three and four bytes per character, so the echo
    // tests multi-byte sequences of every length.
    const std::string text = "\xC5\xBE"
                             "elva \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x90\xA2"; // želva 中文 🐢
    FakeHttpServer server([&](const RecordedRequest& r) { return FakeResponse{200, r.body + "|" + text}; });
    TTarvelCommand cmd;
    const std::string body = "{\"t\":\"" + text + "\"}";
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/x", body), body + "|" + text);
    // The stored request body must begin with the JSON itself, so nothing such as a byte-order
    // mark is put in front of it.
    EXPECT_EQ(server.requests().at(0).body.substr(0, 3), "{\"t") << "no byte-order mark";
}

// A 5000-byte answer is followed by a 6-byte one. The second result must not keep any bytes left
// over from the first.
TEST(Transport, EachAnswerHoldsOnlyItsOwnBody) {
    int n = 0;
    FakeHttpServer server([&](const RecordedRequest&) {
        return FakeResponse{200, ++n == 1 ? std::string(5000, 'a') : std::string("second")};
    });
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/1"), std::string(5000, 'a'));
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/2"), "second");
}

// A DELETE on a fresh command goes without User-Agent and Content-Type. After the GET has set
// them, the later DELETE carries them too.
TEST(Transport, DeleteBeforeAnyGetOrPostGoesWithoutTheClientHeaders) {
    FakeHttpServer server = echoServer();
    TTarvelCommand cmd;
    cmd.ExecuteDelete(server.baseUrl() + "/session/a");
    cmd.ExecuteGet(server.baseUrl() + "/status");
    cmd.ExecuteDelete(server.baseUrl() + "/session/b");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "DELETE");
    EXPECT_FALSE(reqs[0].hasHeader("User-Agent"));
    EXPECT_FALSE(reqs[0].hasHeader("Content-Type"));
    // Once set, the headers stay for every later request.
    EXPECT_EQ(reqs[2].method, "DELETE");
    EXPECT_EQ(reqs[2].path, "/session/b");
    EXPECT_EQ(reqs[2].header("User-Agent"), "Tarvel http Client");
    EXPECT_EQ(reqs[2].header("Content-Type"), "application/json");
}

// PUT goes out with its own method, body and JSON content type. The POST after it must be answered
// as a POST, showing that the PUT verb is not kept.
TEST(Transport, PutIsSentLikeAPost) {
    FakeHttpServer server = echoServer();
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.ExecutePut(server.baseUrl() + "/json/list", "{}"), "answer to PUT");
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/x", "[]"), "answer to POST") << "the verb does not stick";
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "PUT");
    EXPECT_EQ(reqs[0].body, "{}");
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/json");
}

// The body is 100002 bytes. No Expect header may be sent, so the body follows the headers without
// waiting for a 100 Continue reply.
TEST(Transport, LargeBodiesAreNotHeldBackForAContinue) {
    FakeHttpServer server = echoServer();
    TTarvelCommand cmd;
    const std::string body = "\"" + std::string(100000, 'k') + "\"";
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/x", body), "answer to POST");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, body);
    EXPECT_FALSE(reqs[0].hasHeader("Expect"));
}

// The server waits 400 ms before answering. With the timeout set to 50 ms, both GET and POST give
// up and return empty text.
TEST(Transport, TimeoutStartsAt60000AndIsAppliedToTheAnswer) {
    FakeHttpServer server([](const RecordedRequest&) {
        return FakeResponse{200, "late", "text/plain", std::chrono::milliseconds(400)};
    });
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.Timeout(), 60000);
    cmd.SetTimeout(5000);
    EXPECT_EQ(cmd.Timeout(), 5000);
    cmd.SetTimeout(50);
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/slow"), "");
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/slow", "{}"), "");
}

// A bare HTTP/1.1 server that counts accepted connections, which cpp-httplib cannot tell.
class ConnectionCountingServer {
public:
    // The address is zero-filled, so the port is 0 and the system picks a free one; getsockname
    // reads it back. The thread starts last, so fd_ and port_ are set before serve() uses them.
    ConnectionCountingServer() {
        fd_ = test::openSocket(AF_INET, SOCK_STREAM | test::kCloseOnExec, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // stop_ ends serve() within one 20 ms poll, and it is joined before fd_ closes. shutdown makes
    // a talker's blocked recv return 0 so its join can finish. The connection sockets are closed
    // only after every talker has ended.
    ~ConnectionCountingServer() {
        stop_ = true;
        thread_.join();
        test::closeSocket(fd_);
        std::lock_guard lock(mutex_);
        for (int c : connections_)
            ::shutdown(c, test::kShutBoth);
        for (auto& t : talkers_)
            t.join();
        for (int c : connections_)
            test::closeSocket(c);
    }
    int port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    int requests() const { return requests_.load(); }

private:
    // A poll that times out or fails returns at most 0, and the loop checks stop_ again. A failed
    // accept ends the loop for good. accepted_ is raised for every connection, counting each one
    // once.
    void serve() {
        // Waits in short polls rather than in accept(), which a socket closed by another thread does not
        // end on every system (under Wine it did not).
        while (!stop_) {
            pollfd p = test::pollEntry(fd_, POLLIN);
            if (test::pollSockets(&p, 1, 20) <= 0)
                continue;
            int c = test::acceptClient(fd_);
            if (c < 0)
                return;
            ++accepted_;
            std::lock_guard lock(mutex_);
            connections_.push_back(c);
            talkers_.emplace_back([this, c] { talk(c); });
        }
    }
    // Serves one connection until the peer closes or is shut down (recv returns at most 0). It
    // loops per request, so answers on a kept-alive connection keep coming.
    void talk(int c) {
        std::string in;
        char buf[4096];
        while (true) {
            // Reads until the blank line that ends the headers. Bytes after it stay in `in` as the
            // start of the body or of the next request.
            size_t end = in.find("\r\n\r\n");
            while (end == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                in.append(buf, n);
                end = in.find("\r\n\r\n");
            }
            size_t length = 0;
            // The 16 skips "Content-Length: ". The match is case-sensitive and counts only when it
            // lies inside the headers, so body text is never read as a header.
            if (auto p = in.find("Content-Length: "); p != std::string::npos && p < end)
                length = std::stoul(in.substr(p + 16));
            // Example: headers ending at offset 100 with Content-Length 11 need 115 bytes buffered
            // before the request counts as whole.
            while (in.size() < end + 4 + length) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                in.append(buf, n);
            }
            // Only the finished request is erased, so any bytes of a following request stay for
            // the next pass.
            in.erase(0, end + 4 + length);
            ++requests_;
            // The fixed body {"value":null} is 14 bytes. With no Connection: close header, the
            // client may keep the connection for later requests.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"value\":null}";
            ::send(c, reply.data(), static_cast<int>(reply.size()), test::kSendNoSignal);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> requests_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<int> connections_; // closed by the talkers' owner after they end
    std::vector<std::thread> talkers_;
};

// Five rounds of three commands make 15 requests. A single accepted connection shows that GET,
// POST and DELETE all share one kept-alive connection.
TEST(Transport, ConsecutiveCommandsReuseOneConnection) {
    ConnectionCountingServer server;
    TTarvelCommand cmd;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cmd.ExecuteGet(base + "/session/s/url"), R"({"value":null})");
        EXPECT_EQ(cmd.ExecutePost(base + "/session/s/url", R"({"url":"x"})"), R"({"value":null})");
        cmd.ExecuteDelete(base + "/session/s/cookie");
    }
    EXPECT_EQ(server.requests(), 15);
    EXPECT_EQ(server.accepted(), 1);
}

// The environment names the recording proxy, yet the four requests must reach the server directly
// and the proxy must log no request line.
TEST(Transport, TheDriverIsReachedDirectlyWhateverProxyTheEnvironmentNames) {
    test::RecordingProxy proxy;
    FakeHttpServer server = echoServer();
    test::ProxyEnvironment environment(proxy.url());
    TTarvelCommand cmd;
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/status"), "answer to GET");
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/session", "{}"), "answer to POST");
    EXPECT_EQ(cmd.ExecutePut(server.baseUrl() + "/session", "{}"), "answer to PUT");
    cmd.ExecuteDelete(server.baseUrl() + "/session/s");
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_TRUE(proxy.requestLines().empty());
}

TEST(Transport, AnAnswerOverTheSizeLimitIsAFailedRequestWithEmptyText) {
    // The default limit is 256 MiB. Set to 1000, an answer of exactly 1000 bytes passes and one of
    // 1001 gives empty text. All seven requests still arrive (2 + 3 + 1 + 1), so a refused answer
    // does not break the connection.
    EXPECT_EQ(webdriver::kMaxDriverAnswerBytes, std::size_t{256} * 1024 * 1024);
    std::string body(1000, 'x');
    FakeHttpServer server([&body](const RecordedRequest&) { return FakeResponse{200, body}; });
    TTarvelCommand cmd;
    cmd.SetMaxAnswerBytes(1000);
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/a"), body);
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/a", "{}"), body);
    body += 'y';
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/a"), "");
    EXPECT_EQ(cmd.ExecutePost(server.baseUrl() + "/a", "{}"), "");
    EXPECT_EQ(cmd.ExecutePut(server.baseUrl() + "/a", "{}"), "");
    cmd.ExecuteDelete(server.baseUrl() + "/a"); // an unread answer is not limited
    // The transport works on after a refused answer.
    body.resize(10);
    EXPECT_EQ(cmd.ExecuteGet(server.baseUrl() + "/a"), body);
    EXPECT_EQ(server.requests().size(), 7u);
}
