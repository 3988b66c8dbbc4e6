#pragma once
// Raw loopback sockets for tests (shared from tests/support) that need a port held by "another program" or a peer that
// accepts connections and never answers.

#include "support/test_sockets.h"

#include <cstdint>
#include <stdexcept>

namespace zelvane::test {

// A TCP socket listening on 127.0.0.1 at an ephemeral port, which is stored in port; throws on failure.
inline int listenOnLoopback(std::uint16_t& port) {
    const int fd = openSocket(AF_INET, SOCK_STREAM | kCloseOnExec, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closeSocket(fd);
        throw std::runtime_error("bind/listen");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A TCP socket bound to 127.0.0.1 on an ephemeral port and listening; it never accepts, so a client
// connects (the kernel completes the handshake) and then waits for an answer that never comes.
class SilentListener {
public:
    SilentListener() { fd_ = listenOnLoopback(port_); }
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port() const { return port_; }
    void close() {
        if (fd_ >= 0)
            closeSocket(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace zelvane::test
