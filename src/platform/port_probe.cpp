#include "platform/port_probe.h"

#include "platform/port_probe_system.h"

// What both systems share: the probe binds on 127.0.0.1 only, a free port is one the system hands out for
// port 0 there, and a reachable one takes a connection at one of its host's addresses within the time.

namespace zelvane::platform {

bool canBindLoopbackPort(std::uint16_t port) {
    probe_system::LoopbackSocket socket;
    return socket.valid() && socket.bind(port);
}

std::uint16_t pickFreeLoopbackPort() {
    probe_system::LoopbackSocket socket;
    if (!socket.valid() || !socket.bind(0))
        return 0;
    return socket.boundPort();
}

bool canConnect(const char* host, std::uint16_t port, int timeoutMs) {
    for (const auto& address : probe_system::resolve(host, port))
        if (probe_system::connectsWithin(address, timeoutMs))
            return true;
    return false;
}

} // namespace zelvane::platform
