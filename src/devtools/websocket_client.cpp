/*
 * Speaks WebSocket over a platform stream connection: connect() parses the address, opens the
 * stream, sends the upgrade request with a random key and checks the answer's head. Outgoing data
 * goes out as single masked frames; incoming bytes pile up in inbox_, are cut into frames,
 * fragments are joined in partial_, pings are answered and a close is echoed. readMessages() hands
 * every text message to listener_ until its wait runs out, while readMessage() returns one. Any
 * failure goes through fail() or drop(), which clear the stream, both buffers and connected_, so
 * connect() must run again before sending; lastError_ keeps the reason.
 */
#include "devtools/websocket_client.h"

#include "base/base64.h"
#include "platform/crypto_bytes.h"
#include "platform/stream_connection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace zelvane::devtools {

namespace {

using Clock = std::chrono::steady_clock;

// Checked before each read, so inbox_ can pass this by up to one read's 16 KiB before the check
// fires.
constexpr std::size_t kMaxHandshakeAnswer = 64 * 1024;

// Milliseconds left until deadline, clamped to 0..60000 so the value fits the int that wait()
// takes; 90 s left gives 60000, a past deadline gives 0, and callers loop and ask again for longer
// waits.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 60'000)) : 0;
}

} // namespace

// Null conn_ means no open stream; sendAll() and fillBuffer() check for that before touching it.
struct WebSocketClient::Connection {
    platform::StreamConnection stream;
};

WebSocketClient::WebSocketClient(std::string url) : url_(std::move(url)) {}

// Only a connected client sends the closing handshake; otherwise nothing is sent.
WebSocketClient::~WebSocketClient() {
    if (connected_)
        disconnect();
}

// Returns false so a step can end with return fail(...); lastError_ is set before drop(), which
// leaves it alone.
bool WebSocketClient::fail(std::string why) {
    lastError_ = std::move(why);
    drop();
    return false;
}

// Clearing both buffers keeps bytes of an old connection from being read as frames of the next
// one.
void WebSocketClient::drop() {
    conn_.reset();
    connected_ = false;
    inbox_.clear();
    partial_.clear();
}

// Each step that fails has already called fail(), so a false here needs no further cleanup.
bool WebSocketClient::connect() {
    drop();
    lastError_.clear();
    WebSocketAddress address;
    if (!parseWebSocketAddress(url_, address))
        return fail("not a WebSocket address: " + url_);
    std::string key, head;
    if (!openSocket(address) || !sendHandshake(address, key) || !readHandshakeAnswer(head))
        return false;
    if (auto accepted = checkHandshakeAnswer(head, key); !accepted)
        return fail(accepted.message());
    connected_ = true;
    return true;
}

bool WebSocketClient::openSocket(const WebSocketAddress& address) {
    auto conn = std::make_unique<Connection>();
    // Only the connection (and TLS for wss) comes from the platform; the WebSocket handshake is ours.
    const long long timeoutMs = std::max<long long>(readTimeout_.count(), 1);
    if (auto opened = conn->stream.open(address.host, address.port, address.secure, timeoutMs); !opened)
        return fail(opened.message());
    conn_ = std::move(conn);
    return true;
}

bool WebSocketClient::sendHandshake(const WebSocketAddress& address, std::string& key) {
    std::array<unsigned char, 16> nonce{};
    if (!platform::randomBytes(nonce.data(), nonce.size()))
        return fail("no random bytes for the handshake key");
    // 16 random bytes encode to 24 base64 characters; the caller keeps key to check the server's
    // accept value.
    key = base::base64Encode(nonce.data(), nonce.size());
    // sendAll() only records lastError_, so the connection is dropped here.
    if (!sendAll(webSocketHandshakeRequest(address, key)))
        return fail("cannot send the handshake: " + lastError_);
    return true;
}

bool WebSocketClient::readHandshakeAnswer(std::string& head) {
    // One deadline covers the whole answer, however many reads it takes.
    const auto deadline = Clock::now() + readTimeout_;
    std::size_t headerEnd;
    while ((headerEnd = inbox_.find("\r\n\r\n")) == std::string::npos) {
        if (inbox_.size() > kMaxHandshakeAnswer)
            return fail("handshake answer too long");
        if (fillBuffer(deadline) != ReadResult::Frame)
            return fail("no handshake answer: " + lastError_);
    }
    head = inbox_.substr(0, headerEnd);
    // Removes the head and its four-byte blank line.
    inbox_.erase(0, headerEnd + 4); // frames that came right behind the answer stay for reading
    return true;
}

// Sends until every byte is out, resuming after partial sends; on "again" it waits for the stream
// to become writable, all within one readTimeout_. It never drops the connection: callers decide.
bool WebSocketClient::sendAll(std::string_view bytes) {
    if (!conn_)
        return false;
    const auto deadline = Clock::now() + readTimeout_;
    while (!bytes.empty()) {
        std::size_t sent = 0;
        std::string why;
        const auto io = conn_->stream.send(bytes.data(), bytes.size(), sent, why);
        if (io == platform::StreamConnection::Io::Done) {
            bytes.remove_prefix(sent);
            continue;
        }
        if (io == platform::StreamConnection::Io::Failed) {
            lastError_ = "send failed: " + why;
            return false;
        }
        int left = remainingMs(deadline);
        if (left == 0 || !conn_->stream.wait(true, left)) {
            lastError_ = "send timed out";
            return false;
        }
    }
    return true;
}

// Appends the bytes of one successful receive (at most 16 KiB) to inbox_; a receive of zero bytes
// means the peer closed.
WebSocketClient::ReadResult WebSocketClient::fillBuffer(Clock::time_point deadline) {
    if (!conn_)
        return ReadResult::Gone;
    char buffer[16 * 1024];
    for (;;) {
        std::size_t got = 0;
        std::string why;
        const auto io = conn_->stream.receive(buffer, sizeof buffer, got, why);
        if (io == platform::StreamConnection::Io::Done) {
            if (got == 0) {
                lastError_ = "connection closed by the peer";
                return ReadResult::Gone;
            }
            inbox_.append(buffer, got);
            return ReadResult::Frame;
        }
        if (io == platform::StreamConnection::Io::Failed) {
            lastError_ = "receive failed: " + why;
            return ReadResult::Gone;
        }
        // TLS may report "again" on a readable socket until a whole record is in: poll and retry.
        int left = remainingMs(deadline);
        if (left == 0) {
            lastError_ = "timed out";
            return ReadResult::Timeout;
        }
        // The wait's result is not needed: the loop receives again, and the deadline ends it with
        // Timeout.
        conn_->stream.wait(false, left);
    }
}

// Builds one final frame: a 7-bit length below 126, 126 plus a 16-bit big-endian length up to
// 65535, else 127 plus 64 bits. A 300-byte text gives 0x81, 0xFE, 0x01, 0x2C, then the mask. The
// reserve of 14 is the longest header, 2 + 8 + 4.
bool WebSocketClient::sendFrame(unsigned char opcode, std::string_view payload) {
    std::string frame;
    frame.reserve(payload.size() + 14);
    frame.push_back(static_cast<char>(0x80 | opcode)); // FIN: always one frame
    const std::uint64_t size = payload.size();
    if (size < 126) {
        // 0x80 is the mask bit, which every client-to-server frame carries.
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>((size >> 8) & 0xFF));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    unsigned char mask[4];
    if (!platform::randomBytes(mask, 4)) {
        lastError_ = "no random bytes for the frame mask";
        return false;
    }
    frame.append(reinterpret_cast<const char*>(mask), 4);
    const std::size_t start = frame.size();
    frame.append(payload);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame[start + i] = static_cast<char>(static_cast<unsigned char>(frame[start + i]) ^ mask[i % 4]);
    return sendAll(frame);
}

bool WebSocketClient::sendText(std::string_view text) {
    if (!connected_) {
        lastError_ = "not connected";
        return false;
    }
    // A failed send drops the connection, so connect() is needed before the next send.
    if (!sendFrame(0x1, text)) {
        std::string why = lastError_;
        return fail(why);
    }
    return true;
}

// Parses from inbox_, reading more only when a frame is incomplete; a complete frame's bytes are
// removed. Timeout and Gone pass up without dropping.
WebSocketClient::ReadResult WebSocketClient::readFrame(Clock::time_point deadline, unsigned char& opcode, bool& fin,
                                                       std::string& payload) {
    WebSocketFrame frame;
    for (;;) {
        switch (parseWebSocketFrame(inbox_, frame)) {
        case FrameParse::Complete:
            opcode = frame.opcode;
            fin = frame.fin;
            payload = std::move(frame.payload);
            inbox_.erase(0, frame.length);
            return ReadResult::Frame;
        case FrameParse::TooLarge:
            lastError_ = "incoming frame too large";
            return ReadResult::Gone;
        case FrameParse::NeedMore:
            if (auto r = fillBuffer(deadline); r != ReadResult::Frame)
                return r;
            break;
        }
    }
}

bool WebSocketClient::handleFrame(unsigned char opcode, bool fin, std::string payload,
                                  std::optional<std::string>& message) {
    switch (opcode) {
    case 0x0: // continuation
        // The size check comes before the append, so partial_ never holds more than kMaxMessage.
        if (partial_.size() + payload.size() > kMaxMessage) {
            lastError_ = "incoming message too large";
            return false;
        }
        partial_ += payload;
        if (fin) {
            std::string whole = std::move(partial_);
            partial_.clear();
            // A finished binary message is discarded here.
            if (partialIsText_)
                message = std::move(whole);
        }
        return true;
    case 0x1: // text
    case 0x2: // binary: assembled like text, never handed out
        if (fin) {
            if (opcode == 0x1)
                message = std::move(payload);
        } else {
            // A fragmented message's first frame; partialIsText_ decides whether its end is handed
            // out.
            partial_ = std::move(payload);
            partialIsText_ = opcode == 0x1;
        }
        return true;
    case 0x9:
        // The pong carries the ping's payload; if it cannot be sent, nextMessage() drops the
        // connection.
        return sendFrame(0xA, payload);
    default: // pong and reserved opcodes
        return true;
    }
}

// Reads frames until one text message is complete. A timeout leaves the connection and any
// half-joined message in place; every other end drops the connection.
WebSocketClient::ReadResult WebSocketClient::nextMessage(Clock::time_point deadline, std::string& message) {
    for (;;) {
        unsigned char opcode = 0;
        bool fin = false;
        std::string payload;
        switch (readFrame(deadline, opcode, fin, payload)) {
        case ReadResult::Timeout:
            return ReadResult::Timeout;
        case ReadResult::Gone:
            drop();
            return ReadResult::Gone;
        case ReadResult::Frame:
            break;
        }
        if (opcode == 0x8) {
            // Answer with the peer's status code, as the closing handshake asks.
            sendFrame(0x8, payload.size() >= 2 ? payload.substr(0, 2) : std::string{});
            lastError_ = "closed by the peer";
            drop();
            return ReadResult::Gone;
        }
        std::optional<std::string> complete;
        if (!handleFrame(opcode, fin, std::move(payload), complete)) {
            drop();
            return ReadResult::Gone;
        }
        if (complete) {
            message = std::move(*complete);
            return ReadResult::Frame;
        }
    }
}

// Reads until the wait runs out: true when it did with the connection still open, false when the
// connection is gone. Without a listener the messages are discarded.
bool WebSocketClient::readMessages(std::chrono::milliseconds wait) {
    if (!connected_)
        return false;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        std::string message;
        switch (nextMessage(deadline, message)) {
        case ReadResult::Timeout:
            return true;
        case ReadResult::Gone:
            return false;
        case ReadResult::Frame:
            if (listener_)
                listener_(message);
            break;
        }
    }
}

// Nothing both when the wait runs out and when the connection is gone.
std::optional<std::string> WebSocketClient::readMessage(std::chrono::milliseconds wait) {
    if (!connected_)
        return std::nullopt;
    std::string message;
    if (nextMessage(Clock::now() + wait, message) != ReadResult::Frame)
        return std::nullopt;
    return message;
}

void WebSocketClient::disconnect(std::chrono::milliseconds closeWait) {
    if (!connected_)
        return;
    // 0x03E8 is 1000 in big-endian order.
    static constexpr char kNormalClosure[] = {'\x03', '\xE8'}; // status 1000
    if (sendFrame(0x8, std::string_view(kNormalClosure, 2))) {
        const auto deadline = Clock::now() + closeWait;
        for (;;) {
            unsigned char opcode = 0;
            bool fin = false;
            std::string payload;
            // Stops at the peer's close frame, a timeout or a failure.
            if (readFrame(deadline, opcode, fin, payload) != ReadResult::Frame || opcode == 0x8)
                break;
            // Opcodes up to 0x2 are continuation, text and binary; text completed after the close
            // still reaches listener_.
            if (opcode <= 0x2) { // data still on its way; pings go unanswered once we have closed
                std::optional<std::string> message;
                handleFrame(opcode, fin, std::move(payload), message);
                if (message && listener_)
                    listener_(*message);
            }
        }
    }
    // Runs even when the close frame could not be sent.
    drop();
}

} // namespace zelvane::devtools
