#pragma once
// What a DevTools connection needs of the wire: whole text messages out and in, with a bounded wait for
// the next one. The real one is a WebSocket connection (WebSocketClient, whose bytes it leaves as they
// are); tests play a scripted list of messages through the same interface. One thread at a time.

#include "base/result.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::devtools {

class Transport {
public:
    virtual ~Transport() = default;

    // Sends one message. An error (Network) when it could not be sent; the connection is gone then.
    virtual base::Status send(std::string_view message) = 0;

    // The next message, or nothing when none came within wait. An error (Network, with the reason) once
    // the connection is gone.
    virtual base::Result<std::optional<std::string>> receive(std::chrono::milliseconds wait) = 0;

    // Ends the connection (a clean close where the wire has one). Does nothing when it is gone.
    virtual void close() = 0;
};

// A WebSocket connection to webSocketUrl, its opening handshake done. An error (Network) with the
// client's reason when it could not be opened.
base::Result<std::unique_ptr<Transport>> connectWebSocket(const std::string& webSocketUrl);

} // namespace zelvane::devtools
