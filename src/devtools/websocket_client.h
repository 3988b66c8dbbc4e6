#pragma once
// A small WebSocket client (RFC 6455) for the DevTools page channel: one connection to a ws:// or wss://
// address, an opening handshake with a fixed set of header lines, masked text frames out, text messages
// in. The raw connection comes from platform::StreamConnection (libcurl's on Linux, so TLS and name
// resolution are curl's there; a plain Winsock socket on Windows, where wss:// is refused).
// Failures are reported by the results of connect() and sendText() and by lastError(); nothing throws
// apart from allocation failure and whatever the listener throws. TLS certificates are verified. One
// thread at a time uses a client; incoming frames are read on demand (readMessage(), readMessages(), and
// while closing), on the caller's thread, so there is no reader thread to stop.

#include "devtools/websocket_protocol.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::devtools {

class WebSocketClient {
public:
    using MessageListener = std::function<void(const std::string&)>;

    explicit WebSocketClient(std::string url);
    ~WebSocketClient(); // closes the connection cleanly when it is still open
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Bounds the connection set-up, the wait for the handshake answer and every blocking send or read.
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    // Called with every complete incoming text message, on the thread that reads.
    void setListener(MessageListener listener) { listener_ = std::move(listener); }

    // Opens the connection and runs the opening handshake. False (and not connected) on any failure:
    // a bad address, no connection, an answer other than 101, a missing or wrong Sec-WebSocket-Accept.
    bool connect();
    bool connected() const { return connected_; }

    // Sends text as one masked text frame. False when not connected or the bytes could not be sent
    // (the connection is then dropped).
    bool sendText(std::string_view text);

    // Reads incoming frames for up to wait: text messages go to the listener, pings are answered,
    // a close from the peer is answered and ends the connection. False once the connection is gone.
    bool readMessages(std::chrono::milliseconds wait);

    // Waits up to wait for the next complete text message and returns it (the listener is not called).
    // Pings and the peer's close are handled as in readMessages(). Nothing when the time is up or the
    // connection is gone; connected() tells which.
    std::optional<std::string> readMessage(std::chrono::milliseconds wait);

    // Sends a close frame, waits briefly (bounded by closeWait) for the peer's close, then drops the
    // connection. Does nothing when not connected.
    void disconnect(std::chrono::milliseconds closeWait = std::chrono::milliseconds(1000));

    const std::string& lastError() const { return lastError_; }

private:
    struct Connection;
    enum class ReadResult { Frame, Timeout, Gone };

    bool fail(std::string why);
    void drop();
    // The steps of connect(); each one fails through fail().
    bool openSocket(const WebSocketAddress& address);
    bool sendHandshake(const WebSocketAddress& address, std::string& key);
    bool readHandshakeAnswer(std::string& head); // the answer's head, without the empty line
    bool sendFrame(unsigned char opcode, std::string_view payload);
    bool sendAll(std::string_view bytes);
    ReadResult fillBuffer(std::chrono::steady_clock::time_point deadline); // Frame: some bytes came
    ReadResult readFrame(std::chrono::steady_clock::time_point deadline, unsigned char& opcode, bool& fin,
                         std::string& payload);
    // Data, ping and pong frames; a completed text message is put into message. False on a failure.
    bool handleFrame(unsigned char opcode, bool fin, std::string payload, std::optional<std::string>& message);
    // Reads frames until a text message is complete (Frame), the deadline passes (Timeout) or the
    // connection is gone and dropped (Gone).
    ReadResult nextMessage(std::chrono::steady_clock::time_point deadline, std::string& message);

    std::string url_;
    std::chrono::milliseconds readTimeout_{8000};
    MessageListener listener_;
    std::unique_ptr<Connection> conn_;
    bool connected_ = false;
    std::string inbox_;   // bytes received and not yet taken by a frame
    std::string partial_; // a fragmented text message being assembled
    bool partialIsText_ = false;
    std::string lastError_;
};

} // namespace zelvane::devtools
