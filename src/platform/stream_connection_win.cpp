/*
 * Opens and drives a plain TCP connection on Winsock. open resolves the host and tries each
 * resolved address with a non-blocking connect, all under one shared deadline. It stores the first
 * socket that connects in Impl, whose destructor closes it. The socket stays non-blocking, so send
 * and receive report Again instead of blocking, and wait (WSAPoll) is how a caller blocks until it
 * can retry. All three expect a successful open first.
 */
#include "platform/stream_connection.h"

#include "platform/win_support.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace zelvane::platform {

namespace {

// Appends the numeric Winsock code to the message, e.g. code 10054 gives "... (Winsock error
// 10054)".
std::string socketError(const char* what, int code) {
    return std::string(what) + " (Winsock error " + std::to_string(code) + ")";
}

} // namespace

struct StreamConnection::Impl {
    // INVALID_SOCKET means not connected; open sets a real socket only once an address has
    // connected.
    SOCKET socket = INVALID_SOCKET;

    ~Impl() {
        if (socket != INVALID_SOCKET)
            closesocket(socket);
    }
};

namespace {

// Every failure of open is reported as a network failure with this text.
base::Status failed(std::string why) {
    return base::fail(base::Failure::Network, std::move(why));
}

} // namespace

StreamConnection::StreamConnection() : impl_(std::make_unique<Impl>()) {}

StreamConnection::~StreamConnection() = default;

base::Status StreamConnection::open(const std::string& host, const std::string& port, bool secure,
                                   long long timeoutMs) {
    // Only plain TCP is made here, so a secure address fails at once, before Winsock is even
    // started.
    if (secure)
        return failed("cannot connect: secure WebSocket addresses (wss://) are not supported on this system");
    if (!win::winsockReady())
        return failed("cannot connect: Winsock cannot be started");
    std::string name = host;
    // A bracketed IPv6 literal such as "[::1]" is passed to getaddrinfo as "::1", without the
    // brackets.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // An empty port falls back to 80. AF_UNSPEC lets the resolver return both IPv4 and IPv6
    // addresses, tried below in the order it gives.
    if (getaddrinfo(name.c_str(), port.empty() ? "80" : port.c_str(), &hints, &found) != 0 || !found)
        return failed("cannot connect: Could not resolve host: " + name);
    // One deadline for all addresses, so a slow first address leaves less time to the next ones; a
    // zero or negative timeout is raised to 1 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<long long>(timeoutMs, 1));
    std::string why = "cannot connect: Could not connect to server";
    for (addrinfo* a = found; a; a = a->ai_next) {
        SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // An address whose socket cannot be made is skipped, leaving why unchanged.
        if (s == INVALID_SOCKET)
            continue;
        u_long nonBlocking = 1;
        // Non-blocking, so connect returns at once and select below bounds the wait; the socket
        // keeps this mode after open.
        ioctlsocket(s, FIONBIO, &nonBlocking);
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
            impl_->socket = s;
            break;
        }
        // WSAEWOULDBLOCK means the connect is under way; any other error goes straight to closing
        // this socket and trying the next address.
        if (WSAGetLastError() == WSAEWOULDBLOCK) {
            const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count();
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            // The remaining time as seconds and microseconds, e.g. 2500 ms left gives {2, 500000};
            // once the deadline has passed, 0 makes select only poll.
            timeval limit{static_cast<long>(std::max<long long>(left, 0) / 1000),
                          static_cast<long>(std::max<long long>(left, 0) % 1000 * 1000)};
            // Winsock ignores select's first argument. A connect that succeeds marks the socket
            // writable; one that fails puts it in the exception set.
            const int ready = ::select(0, nullptr, &writable, &failed, &limit);
            if (ready > 0 && FD_ISSET(s, &writable) && !FD_ISSET(s, &failed)) {
                impl_->socket = s;
                break;
            }
            // A select that timed out gives the timeout text, a failed connect the generic one;
            // the last address tried decides the message.
            why = ready == 0 ? "cannot connect: Timeout was reached" : "cannot connect: Could not connect to server";
        }
        closesocket(s);
    }
    freeaddrinfo(found);
    // No address connected, or none could even get a socket.
    if (impl_->socket == INVALID_SOCKET)
        return failed(why);
    BOOL noDelay = TRUE;
    // Small frames go out at once instead of being held back to coalesce with later data.
    setsockopt(impl_->socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return {};
}

StreamConnection::Io StreamConnection::send(const char* data, std::size_t size, std::size_t& sent, std::string& why) {
    sent = 0;
    // Winsock takes an int length, so a larger size is capped at INT_MAX; sent tells how much went
    // out and the caller sends the rest later.
    const int n = ::send(impl_->socket, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
    // A partial send is still Done; only sent tells how much of the data left.
    if (n >= 0) {
        sent = static_cast<std::size_t>(n);
        return Io::Done;
    }
    const int code = WSAGetLastError();
    // The send buffer is full; the caller can wait(true, ...) and try again.
    if (code == WSAEWOULDBLOCK)
        return Io::Again;
    why = socketError("Failed sending data to the peer", code);
    return Io::Failed;
}

StreamConnection::Io StreamConnection::receive(char* buffer, std::size_t size, std::size_t& got, std::string& why) {
    got = 0;
    const int n = ::recv(impl_->socket, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
    // Zero bytes with Done means the peer closed the connection in order.
    if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return Io::Done;
    }
    const int code = WSAGetLastError();
    // Nothing to read yet; wait(false, ...) tells when there is.
    if (code == WSAEWOULDBLOCK)
        return Io::Again;
    why = socketError("Failure when receiving data from the peer", code);
    return Io::Failed;
}

bool StreamConnection::wait(bool forWrite, int timeoutMs) const {
    WSAPOLLFD fd{};
    fd.fd = impl_->socket;
    fd.events = forWrite ? POLLWRNORM : POLLRDNORM;
    // True only when the socket became ready within timeoutMs; a timeout (0) and an error
    // (negative) both give false.
    return WSAPoll(&fd, 1, timeoutMs) > 0;
}

} // namespace zelvane::platform
