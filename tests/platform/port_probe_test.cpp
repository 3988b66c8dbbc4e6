#include "platform/port_probe.h"

#include "support/test_sockets.h"

#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

// A TCP socket listening on the given address with a port the system picks.
class Listener {
public:
    explicit Listener(std::uint32_t address = INADDR_LOOPBACK) {
        fd_ = test::openSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(address);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0)
            test::closeSocket(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST(PortProbe, ListeningPortCannotBeBound) {
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    EXPECT_FALSE(canBindLoopbackPort(listener.port()));
    EXPECT_TRUE(canConnect("127.0.0.1", listener.port(), 1000));
}

// Linux refuses this bind by itself; Windows only with exclusive use of the address, which the probe asks for.
TEST(PortProbe, APortTakenOnEveryAddressCannotBeBoundOnLoopbackEither) {
    Listener listener(INADDR_ANY);
    ASSERT_NE(listener.port(), 0);
    EXPECT_FALSE(canBindLoopbackPort(listener.port()));
}

TEST(PortProbe, PickedPortIsFreeAndProbingLeavesItFree) {
    const std::uint16_t port = pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(canBindLoopbackPort(port));
    EXPECT_TRUE(canBindLoopbackPort(port)) << "the probe must close its socket";
    EXPECT_FALSE(canConnect("127.0.0.1", port, 200));
}

} // namespace
} // namespace zelvane::platform
