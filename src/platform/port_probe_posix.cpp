/*
 * Linux sockets behind the shared port probe. LoopbackSocket holds one TCP descriptor to bind on
 * 127.0.0.1. resolve turns a host and port into copied socket addresses, and connectsWithin tries
 * one of them with a non-blocking connect bounded by poll. Descriptors are opened close-on-exec
 * and closed on every return.
 */
#include "platform/port_probe_system.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace zelvane::platform::probe_system {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

struct Socket {
    int fd;
    explicit Socket(int f) : fd(f) {}
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

} // namespace

// On failure socket returns -1. That value is kept in handle_, so valid() reports false and the
// destructor closes nothing.
LoopbackSocket::LoopbackSocket() : handle_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)) {}

LoopbackSocket::~LoopbackSocket() {
    if (valid())
        ::close(static_cast<int>(handle_));
}

bool LoopbackSocket::valid() const { return handle_ >= 0; }

// No SO_REUSEADDR is set, so Linux refuses this bind while the port is taken.
bool LoopbackSocket::bind(std::uint16_t port) {
    sockaddr_in addr = loopback(port);
    return ::bind(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// After bind(0), this is how the port the system chose is learned.
std::uint16_t LoopbackSocket::boundPort() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

std::vector<ResolvedAddress> resolve(const char* host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // AF_UNSPEC asks for IPv4 and IPv6 alike. A resolver error gives an empty list rather than a
    // failure.
    if (::getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found)
        return {};
    std::vector<ResolvedAddress> addresses;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        // Each sockaddr is copied byte for byte, so the list stays valid after freeaddrinfo.
        const auto* bytes = reinterpret_cast<const unsigned char*>(ai->ai_addr);
        addresses.push_back({ai->ai_family, ai->ai_socktype, ai->ai_protocol,
                             std::vector<unsigned char>(bytes, bytes + ai->ai_addrlen)});
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool connectsWithin(const ResolvedAddress& address, int timeoutMs) {
    Socket s(::socket(address.family, address.type | SOCK_CLOEXEC | SOCK_NONBLOCK, address.protocol));
    if (s.fd < 0)
        return false;
    const auto* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    // A non-blocking connect can finish at once; EINPROGRESS means it is still pending.
    if (::connect(s.fd, peer, static_cast<socklen_t>(address.address.size())) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{s.fd, POLLOUT, 0};
    // poll returns 0 on timeout and -1 on error, and both count as not reachable.
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    int err = 0;
    socklen_t len = sizeof err;
    // A failed connection also makes the socket writable, so SO_ERROR decides. The Socket closes
    // the descriptor either way.
    return ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

} // namespace zelvane::platform::probe_system
