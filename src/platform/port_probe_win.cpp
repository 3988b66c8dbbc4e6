/*
 * Probes TCP ports on Windows through Winsock. A LoopbackSocket owns an IPv4 socket that can be
 * bound exclusively to a loopback port and asked which port it got. resolve turns a host and port
 * into raw socket addresses. connectsWithin tries one of those addresses with a bounded wait.
 * Handles travel as std::intptr_t and come back through socketOf, and every socket is created
 * non-inheritable so child processes never hold one.
 */
#include "platform/port_probe_system.h"

#include "platform/win_support.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace zelvane::platform::probe_system {

namespace {

// A TCP socket that no child process inherits.
SOCKET tcpSocket(int family) {
    // When winsockReady() reports false, no socket is made and callers see INVALID_SOCKET, as for
    // any failed creation.
    if (!win::winsockReady())
        return INVALID_SOCKET;
    return ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Closes its socket at scope end, so each early return in connectsWithin releases it.
struct Socket {
    SOCKET s;
    explicit Socket(SOCKET value) : s(value) {}
    ~Socket() {
        if (s != INVALID_SOCKET)
            ::closesocket(s);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

SOCKET socketOf(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

} // namespace

// The handle may be INVALID_SOCKET; then valid() is false, bind fails and boundPort gives 0.
LoopbackSocket::LoopbackSocket() : handle_(static_cast<std::intptr_t>(tcpSocket(AF_INET))) {}

LoopbackSocket::~LoopbackSocket() {
    if (valid())
        ::closesocket(socketOf(handle_));
}

bool LoopbackSocket::valid() const { return socketOf(handle_) != INVALID_SOCKET; }

bool LoopbackSocket::bind(std::uint16_t port) {
    // SO_EXCLUSIVEADDRUSE stops any other socket from binding this port while this one holds it;
    // bind's result alone decides success.
    BOOL exclusive = TRUE;
    ::setsockopt(socketOf(handle_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive);
    sockaddr_in addr = loopback(port);
    return ::bind(socketOf(handle_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// Gives the port actually bound, e.g. the one chosen after bind(0); 0 when getsockname fails.
std::uint16_t LoopbackSocket::boundPort() const {
    sockaddr_in addr{};
    int len = sizeof addr;
    if (::getsockname(socketOf(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

// AF_UNSPEC lets one name yield both IPv6 and IPv4 entries; each sockaddr is copied byte for byte
// so the list outlives freeaddrinfo. An empty list means resolution failed.
std::vector<ResolvedAddress> resolve(const char* host, std::uint16_t port) {
    if (!win::winsockReady())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found)
        return {};
    std::vector<ResolvedAddress> addresses;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(ai->ai_addr);
        addresses.push_back({ai->ai_family, ai->ai_socktype, ai->ai_protocol,
                             std::vector<unsigned char>(bytes, bytes + ai->ai_addrlen)});
    }
    ::freeaddrinfo(found);
    return addresses;
}

// The connect is non-blocking so select bounds the wait: e.g. 1500 ms becomes timeval {1, 500000}.
// The result is true only when the socket turns writable and SO_ERROR is 0.
bool connectsWithin(const ResolvedAddress& address, int timeoutMs) {
    Socket s(tcpSocket(address.family));
    if (s.s == INVALID_SOCKET)
        return false;
    u_long nonBlocking = 1;
    ::ioctlsocket(s.s, FIONBIO, &nonBlocking);
    const auto* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    if (::connect(s.s, peer, static_cast<int>(address.address.size())) == 0)
        return true;
    if (::WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    // A refused connection shows in the exception set on Windows, not as a writable socket.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s.s, &writable);
    FD_SET(s.s, &failed);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Zero means the time ran out and negative an error; a socket only in the failed set was
    // refused.
    if (::select(0, nullptr, &writable, &failed, &limit) <= 0 || !FD_ISSET(s.s, &writable))
        return false;
    int err = 0;
    int len = sizeof err;
    return ::getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 && err == 0;
}

} // namespace zelvane::platform::probe_system
