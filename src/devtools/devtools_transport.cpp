/*
 * Adapts WebSocketClient to the Transport interface. connectWebSocket builds the transport and
 * performs the opening handshake, and each failure becomes a Network error carrying the client's
 * lastError().
 */
#include "devtools/devtools_transport.h"

#include "devtools/websocket_client.h"

namespace zelvane::devtools {

namespace {

using base::Failure;

class WebSocketTransport final : public Transport {
public:
    explicit WebSocketTransport(std::string url) : client_(std::move(url)) {}

    base::Status connect() {
        if (!client_.connect())
            return base::fail(Failure::Network, client_.lastError());
        return {};
    }

    base::Status send(std::string_view message) override {
        if (!client_.sendText(message))
            return base::fail(Failure::Network, client_.lastError());
        return {};
    }

    base::Result<std::optional<std::string>> receive(std::chrono::milliseconds wait) override {
        auto message = client_.readMessage(wait);
        // A missing message counts as a timeout while the client is still connected. Only a lost
        // connection becomes an error, so callers can tell the two apart.
        if (!message && !client_.connected())
            return base::fail(Failure::Network, client_.lastError());
        return message;
    }

    void close() override { client_.disconnect(); }

private:
    WebSocketClient client_;
};

} // namespace

base::Result<std::unique_ptr<Transport>> connectWebSocket(const std::string& webSocketUrl) {
    auto transport = std::make_unique<WebSocketTransport>(webSocketUrl);
    // A transport that could not connect is discarded here, so each one returned has completed its
    // handshake.
    if (auto connected = transport->connect(); !connected)
        return connected.error();
    return std::unique_ptr<Transport>(std::move(transport));
}

} // namespace zelvane::devtools
