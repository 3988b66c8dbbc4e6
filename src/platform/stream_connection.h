#pragma once
// A client's raw byte stream to host:port, for protocols of our own on top (the WebSocket client): plain
// TCP, or TLS with the peer's certificate checked when secure. Never through a proxy. On Linux the
// connection (and TLS) comes from libcurl's connect-only mode; on Windows it is a plain Winsock socket,
// which has no TLS: a secure connection is refused there with a clear reason. Sends and receives never
// block: they give Again, and wait() waits for the socket. One thread at a time uses a connection.

#include "base/result.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zelvane::platform {

class StreamConnection {
public:
    enum class Io { Done, Again, Failed };

    StreamConnection();
    ~StreamConnection(); // closes the connection
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // Connects within timeoutMs (at least 1); host as written in an address (an IPv6 literal in
    // brackets), port empty for the scheme's own. The error (Network) says why not.
    base::Status open(const std::string& host, const std::string& port, bool secure, long long timeoutMs);

    // Done: sent bytes went out (some, maybe not all). Failed: why says why.
    Io send(const char* data, std::size_t size, std::size_t& sent, std::string& why);
    // Done: got bytes came, 0 when the peer closed the connection. Failed: why says why.
    Io receive(char* buffer, std::size_t size, std::size_t& got, std::string& why);
    // Waits until the socket can be read (or written) or timeoutMs has passed; true when it can.
    bool wait(bool forWrite, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvane::platform
