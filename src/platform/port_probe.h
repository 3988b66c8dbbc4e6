#pragma once
// Local TCP port probe: can a stream socket be bound to 127.0.0.1 and this port right now?
// Nothing listens or connects; the socket is closed before returning. Never throws. Any thread.
// The policy is shared (port_probe.cpp); the sockets are each system's (port_probe_posix.cpp, _win.cpp).

#include <cstdint>

namespace zelvane::platform {

bool canBindLoopbackPort(std::uint16_t port);

// A port on 127.0.0.1 that the system reports free at this moment (bind to port 0). 0 on failure.
std::uint16_t pickFreeLoopbackPort();

// True when something accepts TCP connections on host:port within timeoutMs (one attempt).
bool canConnect(const char* host, std::uint16_t port, int timeoutMs);

} // namespace zelvane::platform
