// The WebSocket handshake answer's head as a server sends it, checked against a fixed key, and the page
// address from the target list that the handshake is made for.

#include "fuzz_support.h"

#include "devtools/websocket_client.h"

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    static const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    devtools::checkHandshakeAnswer(text, key);

    devtools::WebSocketAddress address;
    if (devtools::parseWebSocketAddress(text, address)) {
        if (address.host.empty() || address.resource.empty())
            std::abort();
        devtools::webSocketHandshakeRequest(address, key);
    }
    return 0;
}
