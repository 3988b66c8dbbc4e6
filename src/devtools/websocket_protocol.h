#pragma once
// The pure parts of the WebSocket protocol (RFC 6455) that the client speaks: ws:// addresses, the opening
// handshake request and the check of its answer, and reading one frame from received bytes. No I/O, so
// each is tested without a socket. Nothing throws apart from allocation failure. Any thread.

#include "base/result.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::devtools {

// The largest message the client takes; far above any DevTools reply we could get.
inline constexpr std::uint64_t kMaxMessage = 64ull * 1024 * 1024;

// The parts of a ws:// or wss:// address that the handshake and the connection need.
struct WebSocketAddress {
    bool secure = false;
    std::string host;     // as written in the address (an IPv6 literal keeps its brackets)
    std::string port;     // as written; empty when the address names none
    std::string resource; // path ("/" when empty) plus "?" and the query when there is one
};

// False when the text is not a ws:// or wss:// address with a host (and a numeric port, when it names one).
bool parseWebSocketAddress(std::string_view url, WebSocketAddress& out);

// The opening handshake request for address with the given Sec-WebSocket-Key: the request line, Host,
// User-Agent, Connection, Upgrade, Sec-WebSocket-Version and Sec-WebSocket-Key lines, then an empty line.
std::string webSocketHandshakeRequest(const WebSocketAddress& address, std::string_view key);

// The Sec-WebSocket-Accept value a server must answer for the given Sec-WebSocket-Key.
std::string webSocketAcceptFor(std::string_view key);

// Why the head of a handshake answer (status line and header lines, up to the empty line) refuses the
// handshake made with key (a BadAnswer error); success when it accepts it. Accepted: a status line "HTTP/... 101" (the code
// followed by a blank or the line's end) and a Sec-WebSocket-Accept header (name in any case, value
// trimmed, the last one counts) that matches key. Upgrade and Connection headers are not looked at.
base::Status checkHandshakeAnswer(std::string_view head, std::string_view key);

// One frame taken from the front of the bytes a server sent.
struct WebSocketFrame {
    unsigned char opcode = 0;
    bool fin = false;
    std::string payload;    // unmasked
    std::size_t length = 0; // bytes the frame takes, header included
};

enum class FrameParse {
    Complete, // frame is set
    NeedMore, // the bytes end inside the frame
    TooLarge, // the payload is longer than a client accepts
};

// Reads the frame at the front of bytes; pure, so the client's reading can be checked without a socket.
FrameParse parseWebSocketFrame(std::string_view bytes, WebSocketFrame& frame);

} // namespace zelvane::devtools
