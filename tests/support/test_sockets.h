#pragma once
// The few socket calls the tests' own raw peers (listeners, proxies, bare servers) make, on BSD sockets
// or on Winsock. Sockets are held as int on both systems: a Winsock handle fits, and INVALID_SOCKET
// reads as -1 like a failed socket() on Linux.

#ifdef _WIN32 // Windows seam: Winsock, started once for the process
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zelvane::test {

#ifdef _WIN32
inline constexpr int kSendNoSignal = 0; // Winsock raises no signal on a closed peer
inline constexpr int kShutBoth = SD_BOTH;
inline constexpr int kCloseOnExec = 0; // Winsock handles are not inherited by processes started without them

inline void startSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
inline int openSocket(int family, int type, int protocol) {
    startSockets();
    return static_cast<int>(::socket(family, type, protocol));
}
inline void closeSocket(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }
inline int acceptClient(int fd) { return static_cast<int>(::accept(static_cast<SOCKET>(fd), nullptr, nullptr)); }
inline int pollSockets(pollfd* fds, unsigned long count, int timeoutMs) { return ::WSAPoll(fds, count, timeoutMs); }
inline pollfd pollEntry(int fd, short events) { return pollfd{static_cast<SOCKET>(fd), events, 0}; }
#else
inline constexpr int kSendNoSignal = MSG_NOSIGNAL;
inline constexpr int kShutBoth = SHUT_RDWR;
inline constexpr int kCloseOnExec = SOCK_CLOEXEC;

inline int openSocket(int family, int type, int protocol) { return ::socket(family, type, protocol); }
inline void closeSocket(int fd) { ::close(fd); }
inline int acceptClient(int fd) { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
inline int pollSockets(pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); }
inline pollfd pollEntry(int fd, short events) { return pollfd{fd, events, 0}; }
#endif

} // namespace zelvane::test
