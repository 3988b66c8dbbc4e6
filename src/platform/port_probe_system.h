#pragma once
// Between the shared part of the port probe (port_probe.cpp: which address, what counts as free or
// reachable) and each system's sockets (port_probe_posix.cpp, port_probe_win.cpp); included by those
// sources only.

#include <cstdint>
#include <vector>

namespace zelvane::platform::probe_system {

// A TCP socket for 127.0.0.1 that no child process inherits, closed on destruction.
class LoopbackSocket {
public:
    LoopbackSocket();
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool valid() const;
    // Binds to 127.0.0.1 and port (0: one the system picks). Exclusively: Windows would otherwise let it
    // succeed beside a listener on the wildcard address, where Linux refuses it.
    bool bind(std::uint16_t port);
    // The port bound to; 0 when it cannot be read.
    std::uint16_t boundPort() const;

private:
    std::intptr_t handle_;
};

// One address a host name resolves to, in the system's own form (a sockaddr and what a socket for it needs).
struct ResolvedAddress {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::vector<unsigned char> address;
};

// The stream addresses of host and port, in the resolver's order; empty when there are none.
std::vector<ResolvedAddress> resolve(const char* host, std::uint16_t port);

// One connection attempt that waits at most timeoutMs: true when the peer accepted it.
bool connectsWithin(const ResolvedAddress& address, int timeoutMs);

} // namespace zelvane::platform::probe_system
