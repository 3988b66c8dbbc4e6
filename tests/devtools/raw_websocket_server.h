/*
 * Stands in for a browser's WebSocket endpoint in tests. The constructor binds a loopback listener
 * and starts one thread in serve. That thread accepts a client and lets handle read the HTTP head
 * and answer it as the Handshake value says; on Accept, handle then runs the script with a Session
 * over the socket. Afterwards the socket is closed and the finished-session count is raised.
 * Session keeps one byte buffer for both the handshake read and readFrame, so frames that arrive
 * in the same read as the head are not lost. The test thread reads the recorded request, frames
 * and count through accessors that lock the same mutex the server thread writes under.
 */
#pragma once
// A WebSocket endpoint for tests on raw sockets: listens on 127.0.0.1 with an ephemeral port, takes one
// connection at a time, records the handshake request byte for byte and every frame the client sends
// (header bytes and unmasked payload), and answers the handshake as the test asks. After the handshake
// a script given by the test runs; the default one reads frames until the client's close and answers it.

#include "devtools/websocket_client.h"

#include "support/test_sockets.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test {

// One client frame as readFrame parsed it. It keeps the header bytes, length form, key and masked
// payload, so a test can check how the client encoded the frame, not only what it said.
struct WireFrame {
    unsigned char first = 0;  // FIN, reserved bits, opcode
    unsigned char second = 0; // mask bit and the 7-bit length
    std::uint64_t length = 0; // the decoded payload length
    // For example, a 200-byte payload comes with the 126 marker and a two-byte length, so 16.
    int lengthForm = 7;       // 7, 16 or 64: which length field carried it
    std::string maskKey;      // four bytes when the mask bit is set
    std::string wirePayload;  // the payload bytes as they came over the wire
    std::string payload;      // unmasked

    bool fin() const { return (first & 0x80) != 0; }
    unsigned opcode() const { return first & 0x0F; }
    bool masked() const { return (second & 0x80) != 0; }
};

// Unmasked server frame (FIN set) with the shortest length form.
inline std::string serverFrame(unsigned char opcode, const std::string& payload, bool fin = true) {
    std::string f;
    // Passing fin as false leaves the FIN bit clear, for a frame a test wants fragmented.
    f.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    // Up to 125 bytes, the length fits the second byte. Up to 65535, it is the marker 126 followed
    // by two big-endian bytes, e.g. 300 gives 126, 0x01, 0x2C. Anything longer is 127 followed by
    // eight big-endian bytes. No mask bit is set, since server frames go unmasked.
    if (payload.size() < 126) {
        f.push_back(static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        f.push_back(126);
        f.push_back(static_cast<char>(payload.size() >> 8));
        f.push_back(static_cast<char>(payload.size() & 0xFF));
    } else {
        f.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            f.push_back(static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> shift) & 0xFF));
    }
    return f + payload;
}

class RawWebSocketServer {
public:
    // NotFound answers 404 and ends. WrongAccept and NoAccept answer 101 with a wrong or missing
    // accept value, then only wait for the client to hang up. Only Accept runs the script.
    enum class Handshake { Accept, WrongAccept, NoAccept, NotFound };

    // Wraps an accepted socket without owning it; serve closes the descriptor after handle
    // returns. buffer_ holds bytes that have been read but not yet parsed.
    class Session {
    public:
        explicit Session(int fd) : fd_(fd) {}
        // Loops because send may take only part of the bytes. Returns false on any error or
        // zero-byte send, leaving the rest unsent.
        bool sendRaw(const std::string& bytes) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = ::send(fd_, bytes.data() + done, static_cast<int>(bytes.size() - done), kSendNoSignal);
                if (n <= 0)
                    return false;
                done += static_cast<std::size_t>(n);
            }
            return true;
        }
        // Reads one frame from the client, at most timeout; nothing when the connection ended or time ran out.
        std::optional<WireFrame> readFrame(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
            auto deadline = std::chrono::steady_clock::now() + timeout;
            // Reads until the buffer holds n bytes, recomputing the time left before each poll, so
            // all reads for one frame share a single deadline. Returns false on timeout, poll
            // failure or the peer's close.
            auto need = [&](std::size_t n) {
                while (buffer_.size() < n) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                      std::chrono::steady_clock::now())
                                    .count();
                    pollfd p = pollEntry(fd_, POLLIN);
                    // Checking left first keeps a spent deadline from reaching the poll as a zero
                    // or negative timeout.
                    if (left <= 0 || pollSockets(&p, 1, static_cast<int>(left)) <= 0)
                        return false;
                    char chunk[65536];
                    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
                    if (got <= 0)
                        return false;
                    buffer_.append(chunk, static_cast<std::size_t>(got));
                }
                return true;
            };
            if (!need(2))
                return std::nullopt;
            WireFrame f;
            f.first = static_cast<unsigned char>(buffer_[0]);
            f.second = static_cast<unsigned char>(buffer_[1]);
            std::size_t at = 2;
            f.length = f.second & 0x7F;
            // 126 means a 16-bit length follows, and 127 a 64-bit one, both big-endian. Until then
            // f.length held only the marker, hence the reset to 0 before decoding.
            if (f.length == 126 || f.length == 127) {
                std::size_t extra = f.length == 126 ? 2 : 8;
                f.lengthForm = f.length == 126 ? 16 : 64;
                if (!need(at + extra))
                    return std::nullopt;
                f.length = 0;
                for (std::size_t i = 0; i < extra; ++i)
                    f.length = (f.length << 8) | static_cast<unsigned char>(buffer_[at + i]);
                at += extra;
            }
            // A masked frame has its four-byte key right after the length.
            if (f.masked()) {
                if (!need(at + 4))
                    return std::nullopt;
                f.maskKey = buffer_.substr(at, 4);
                at += 4;
            }
            // A failed read at any point leaves the buffer as it was, so the next call parses the
            // same partial frame again from its start.
            if (!need(at + f.length))
                return std::nullopt;
            f.wirePayload = buffer_.substr(at, f.length);
            f.payload = f.wirePayload;
            // Unmasking XORs byte i with key byte i mod 4.
            for (std::size_t i = 0; i < f.payload.size() && f.masked(); ++i)
                f.payload[i] = static_cast<char>(f.payload[i] ^ f.maskKey[i % 4]);
            // Only this frame's bytes are dropped; any following frame stays for the next call.
            buffer_.erase(0, at + f.length);
            return f;
        }
        // handle reads the handshake into this buffer and leaves whatever follows the head in it
        // for readFrame.
        std::string& buffer() { return buffer_; }

    private:
        int fd_;
        std::string buffer_;
    };
    using Script = std::function<void(Session&, RawWebSocketServer&)>;

    // An empty script is replaced by defaultScript. Port 0 lets the system choose a free port,
    // which getsockname reads back, and any failed step throws. The thread starts only after port_
    // is set.
    explicit RawWebSocketServer(Handshake handshake = Handshake::Accept, Script script = {})
        : handshake_(handshake), script_(script ? std::move(script) : defaultScript()) {
        listenFd_ = openSocket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("raw websocket server: cannot listen");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // serve checks stop_ only between accepts, every 20 ms, so a running script delays destruction
    // until its reads time out. The listener is closed only after the join, so serve never polls a
    // closed descriptor.
    ~RawWebSocketServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        closeSocket(listenFd_);
    }
    RawWebSocketServer(const RawWebSocketServer&) = delete;
    RawWebSocketServer& operator=(const RawWebSocketServer&) = delete;

    int port() const { return port_; }
    // Bytes sent in the same write as the handshake answer (frames that come right behind it).
    void setHandshakeTrailer(std::string bytes) {
        std::lock_guard lock(mutex_);
        trailer_ = std::move(bytes);
    }
    std::string url(const std::string& resource = "/devtools/page/P1") const {
        return "ws://127.0.0.1:" + std::to_string(port_) + resource;
    }

    // Waits until a connection has been handled to its end (script done, socket closed).
    bool waitForSession(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
        std::unique_lock lock(mutex_);
        // Counts finished connections, so this returns true once any one of them has ended, and
        // false if none did within the timeout.
        return done_.wait_for(lock, timeout, [this] { return sessions_ > 0; });
    }
    int sessions() const {
        std::lock_guard lock(mutex_);
        return sessions_;
    }
    std::string request() const {
        std::lock_guard lock(mutex_);
        return request_;
    }
    std::vector<WireFrame> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    // Scripts call this for the frames they want kept. Frames accumulate across connections.
    void record(const WireFrame& f) {
        std::lock_guard lock(mutex_);
        frames_.push_back(f);
    }

    // Reads frames until the client's close (answered with a close) or the connection's end.
    static Script defaultScript() {
        return [](Session& s, RawWebSocketServer& server) {
            while (auto f = s.readFrame()) {
                server.record(*f);
                // The client's close is answered with a close that carries the same payload,
                // echoing its status code back.
                if (f->opcode() == 0x8) {
                    s.sendRaw(serverFrame(0x8, f->payload));
                    return;
                }
            }
        };
    }

private:
    // Clients are served one after another on this thread: a second connection waits in the listen
    // queue until handle returns. sessions_ is raised only after the socket is closed, so
    // waitForSession returns only once a connection is fully done.
    void serve() {
        while (!stop_) {
            pollfd p = pollEntry(listenFd_, POLLIN);
            // The 20 ms poll bound lets the loop notice stop_ while no client connects.
            if (pollSockets(&p, 1, 20) <= 0)
                continue;
            int fd = acceptClient(listenFd_);
            if (fd < 0)
                continue;
            handle(fd);
            closeSocket(fd);
            {
                std::lock_guard lock(mutex_);
                ++sessions_;
            }
            done_.notify_all();
        }
    }

    void handle(int fd) {
        Session session(fd);
        std::string& in = session.buffer();
        // The whole head must arrive within 10 s, read in polls of 100 ms; a poll that times out
        // just loops again.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos) {
            pollfd p = pollEntry(fd, POLLIN);
            // A poll error, the deadline or the peer's close ends the connection with no answer.
            if (std::chrono::steady_clock::now() > deadline || pollSockets(&p, 1, 100) < 0)
                return;
            if (!(p.revents & POLLIN))
                continue;
            char chunk[4096];
            ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            in.append(chunk, static_cast<std::size_t>(got));
        }
        // head keeps the blank line; the bytes after it stay in the buffer as the start of the
        // first frame.
        std::string head = in.substr(0, end + 4);
        in.erase(0, end + 4);
        {
            std::lock_guard lock(mutex_);
            request_ = head;
        }
        std::string key;
        const std::string keyName = "Sec-WebSocket-Key: ";
        // The key header is matched in exactly this case with one space after the colon; without a
        // match the key stays empty.
        if (auto at = head.find(keyName); at != std::string::npos)
            key = head.substr(at + keyName.size(), head.find("\r\n", at) - at - keyName.size());
        std::string accept = devtools::webSocketAcceptFor(key);
        switch (handshake_) {
        case Handshake::NotFound:
            session.sendRaw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        case Handshake::WrongAccept:
            // A well-formed accept value that does not match the request's key. Falling through
            // sends it in the same answer as Accept.
            accept = devtools::webSocketAcceptFor(key + "x");
            [[fallthrough]];
        case Handshake::Accept: {
            std::string trailer;
            {
                std::lock_guard lock(mutex_);
                trailer = trailer_;
            }
            // A client reading this answer must take the reason phrase as it comes, read Upgrade's
            // value and the accept header's name in any case, and skip the two spaces after the
            // colon. The trailer goes in the same send, right behind the blank line.
            session.sendRaw("HTTP/1.1 101 WebSocket Protocol Handshake\r\nUpgrade: WebSocket\r\n"
                            "Connection: Upgrade\r\nsec-websocket-accept:  " +
                            accept + "\r\n\r\n" + trailer);
            break;
        }
        case Handshake::NoAccept:
            // This 101 answer has no sec-websocket-accept line at all.
            session.sendRaw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
            break;
        }
        if (handshake_ == Handshake::Accept)
            script_(session, *this);
        else
            session.readFrame(std::chrono::milliseconds(2000)); // let the client hang up first
    }

    Handshake handshake_;
    Script script_;
    int listenFd_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it while the serve thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards request_, trailer_, frames_ and sessions_, which the serve thread and the test share.
    // It is mutable so the const accessors can lock it.
    mutable std::mutex mutex_;
    std::condition_variable done_;
    // Finished connections, raised under mutex_ and announced through done_.
    int sessions_ = 0;
    // The head of the latest handshake; each connection overwrites it.
    std::string request_;
    std::string trailer_;
    std::vector<WireFrame> frames_;
};

} // namespace zelvane::test
