// Bytes a WebSocket server sends after the handshake, taken apart frame by frame as the client does.

#include "fuzz_support.h"

#include "devtools/websocket_client.h"

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = fuzz::asText(data, size);
    devtools::WebSocketFrame frame;
    while (devtools::parseWebSocketFrame(bytes, frame) == devtools::FrameParse::Complete) {
        if (frame.length < 2 || frame.length > bytes.size() || frame.payload.size() > frame.length - 2 ||
            frame.opcode > 0x0F)
            std::abort();
        bytes.remove_prefix(frame.length);
    }
    return 0;
}
