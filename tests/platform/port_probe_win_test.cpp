// The Windows side of port_probe.h, on Winsock.

#include "platform/port_probe.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace zelvane::platform {
namespace {

// A TCP socket listening on the given address with a port the system picks.
class Listener {
public:
    // WSAStartup here is balanced by WSACleanup in the destructor, one pair per Listener.
    explicit Listener(unsigned long address = INADDR_LOOPBACK) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        s_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(address);
        // On any failure port_ stays 0, which each test asserts against before probing.
        if (s_ == INVALID_SOCKET || ::bind(s_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(s_, 4) != 0)
            return;
        // sin_port was zero when bound, so the system chose the port; getsockname reads back which
        // one.
        int len = sizeof addr;
        ::getsockname(s_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // Closes the socket before WSACleanup, so the port is free once the Listener is gone.
    ~Listener() {
        if (s_ != INVALID_SOCKET)
            ::closesocket(s_);
        ::WSACleanup();
    }
    std::uint16_t port() const { return port_; }

private:
    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

TEST(PortProbe, ListeningPortCannotBeBound) {
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    EXPECT_FALSE(canBindLoopbackPort(listener.port()));
    EXPECT_TRUE(canConnect("127.0.0.1", listener.port(), 1000));
}

TEST(PortProbe, APortTakenOnEveryAddressCannotBeBoundOnLoopbackEither) {
    Listener listener(INADDR_ANY);
    ASSERT_NE(listener.port(), 0);
    EXPECT_FALSE(canBindLoopbackPort(listener.port()));
}

TEST(PortProbe, PickedPortIsFreeAndProbingLeavesItFree) {
    const std::uint16_t port = pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(canBindLoopbackPort(port));
    // A second success shows the first probe released its socket.
    EXPECT_TRUE(canBindLoopbackPort(port)) << "the probe must close its socket";
    EXPECT_FALSE(canConnect("127.0.0.1", port, 200));
}

} // namespace
} // namespace zelvane::platform
