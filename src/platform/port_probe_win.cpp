#include "platform/port_probe.h"

#include "platform/win_support.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace zelvane::platform {

namespace {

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

// A TCP socket that no child process inherits.
SOCKET tcpSocket(int family) {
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

} // namespace

bool canBindLoopbackPort(std::uint16_t port) {
    Socket s(tcpSocket(AF_INET));
    if (s.s == INVALID_SOCKET)
        return false;
    // Without exclusive use Windows lets this bind succeed beside a listener on the wildcard address,
    // where Linux refuses it.
    BOOL exclusive = TRUE;
    ::setsockopt(s.s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in addr = loopback(port);
    return ::bind(s.s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

std::uint16_t pickFreeLoopbackPort() {
    Socket s(tcpSocket(AF_INET));
    if (s.s == INVALID_SOCKET)
        return 0;
    sockaddr_in addr = loopback(0);
    if (::bind(s.s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return 0;
    int len = sizeof addr;
    if (::getsockname(s.s, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

bool canConnect(const char* host, std::uint16_t port, int timeoutMs) {
    if (!win::winsockReady())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* ai = found; ai && !ok; ai = ai->ai_next) {
        Socket s(tcpSocket(ai->ai_family));
        if (s.s == INVALID_SOCKET)
            continue;
        u_long nonBlocking = 1;
        ::ioctlsocket(s.s, FIONBIO, &nonBlocking);
        if (::connect(s.s, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0) {
            ok = true;
            break;
        }
        if (::WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        // A refused connection shows in the exception set on Windows, not as a writable socket.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s.s, &writable);
        FD_SET(s.s, &failed);
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (::select(0, nullptr, &writable, &failed, &limit) > 0 && FD_ISSET(s.s, &writable)) {
            int err = 0;
            int len = sizeof err;
            ok = ::getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 && err == 0;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace zelvane::platform
