#include "platform/port_probe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelvane::platform {
namespace {

// A TCP socket listening on 127.0.0.1 with a port the system picks.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0)
            ::close(fd_);
    }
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

TEST(PortProbe, PickedPortIsFreeAndProbingLeavesItFree) {
    const std::uint16_t port = pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(canBindLoopbackPort(port));
    EXPECT_TRUE(canBindLoopbackPort(port)) << "the probe must close its socket";
    EXPECT_FALSE(canConnect("127.0.0.1", port, 200));
}

} // namespace
} // namespace zelvane::platform
