#include "devtools/websocket_protocol.h"

#include "base/ascii_text.h"
#include "base/base64.h"
#include "platform/crypto_bytes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace zelvane::devtools {

bool parseWebSocketAddress(std::string_view url, WebSocketAddress& out) {
    WebSocketAddress result;
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    std::string_view scheme = url.substr(0, schemeEnd);
    if (base::equalsIgnoringAsciiCase(scheme, "wss"))
        result.secure = true;
    else if (!base::equalsIgnoringAsciiCase(scheme, "ws"))
        return false;
    std::string_view rest = url.substr(schemeEnd + 3);
    rest = rest.substr(0, rest.find('#'));
    auto authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // User information up to the last '@' is dropped; the search covers only the authority, so an
    // '@' in the path is kept.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    std::size_t colon = std::string_view::npos;
    // A bracketed IPv6 literal keeps its brackets, and only a ':' may follow the closing one;
    // otherwise the first ':' splits host from port.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            colon = close + 1;
        }
    } else {
        colon = authority.find(':');
        host = authority.substr(0, colon);
    }
    if (colon != std::string_view::npos) {
        port = authority.substr(colon + 1);
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    if (host.empty() || host == "[]")
        return false;

    std::string_view path = target.substr(0, target.find('?'));
    result.host = std::string(host);
    result.port = std::string(port);
    result.resource = path.empty() ? "/" : std::string(path);
    if (auto q = target.find('?'); q != std::string_view::npos && q + 1 < target.size())
        result.resource += "?" + std::string(target.substr(q + 1));
    out = std::move(result);
    return true;
}

std::string webSocketHandshakeRequest(const WebSocketAddress& address, std::string_view key) {
    std::string request;
    request += "GET " + address.resource + " HTTP/1.1\r\n";
    request += "Host: " + address.host + (address.port.empty() ? "" : ":" + address.port) + "\r\n";
    request += "User-Agent: BX WebSocket Client\r\n";
    request += "Connection: keep-alive, Upgrade\r\n";
    request += "Upgrade: WebSocket\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    request += "Sec-WebSocket-Key: " + std::string(key) + "\r\n";
    request += "\r\n";
    return request;
}

// The key is joined with the protocol's fixed GUID, hashed with SHA-1 and base64-encoded, as the
// server must compute it.
std::string webSocketAcceptFor(std::string_view key) {
    static constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::string joined = std::string(key) + std::string(kGuid);
    const platform::Sha1Digest digest = platform::sha1(joined);
    return base::base64Encode(digest.data(), digest.size());
}

base::Status checkHandshakeAnswer(std::string_view head, std::string_view key) {
    std::string_view lines(head);
    auto lineEnd = lines.find("\r\n");
    std::string_view statusLine = lines.substr(0, lineEnd);
    auto firstBlank = statusLine.find(' ');
    // Takes the three characters after the first blank. A line without a blank gives an empty
    // status, which fails before firstBlank + 4 is used. In "HTTP/1.1 101 Switching Protocols"
    // index 12 is the required blank, so "HTTP/1.1 1010" is refused.
    std::string_view status =
        firstBlank == std::string_view::npos ? std::string_view{} : statusLine.substr(firstBlank + 1, 3);
    if (statusLine.substr(0, 5) != "HTTP/" || status != "101" ||
        (statusLine.size() > firstBlank + 4 && statusLine[firstBlank + 4] != ' '))
        return base::fail(base::Failure::BadAnswer, "handshake refused: " + std::string(statusLine));

    std::string accept;
    bool haveAccept = false;
    // Each turn skips past the previous CRLF. The last line, which has none, is still examined
    // before the loop ends, and a later Sec-WebSocket-Accept overwrites an earlier one.
    while (lineEnd != std::string_view::npos) {
        lines.remove_prefix(lineEnd + 2);
        lineEnd = lines.find("\r\n");
        std::string_view line = lines.substr(0, lineEnd);
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (base::equalsIgnoringAsciiCase(base::trimSpacesAndTabs(line.substr(0, colon)),
                                              "Sec-WebSocket-Accept")) {
            accept = std::string(base::trimSpacesAndTabs(line.substr(colon + 1)));
            haveAccept = true;
        }
    }
    if (!haveAccept)
        return base::fail(base::Failure::BadAnswer, "handshake answer without Sec-WebSocket-Accept");
    if (accept != webSocketAcceptFor(key))
        return base::fail(base::Failure::BadAnswer, "handshake answer with a wrong Sec-WebSocket-Accept");
    return {};
}

FrameParse parseWebSocketFrame(std::string_view bytes, WebSocketFrame& frame) {
    if (bytes.size() < 2)
        return FrameParse::NeedMore;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    const bool masked = (b1 & 0x80) != 0;
    std::uint64_t size = b1 & 0x7F;
    std::size_t header = 2;
    // A length of 126 means a 2-byte big-endian length follows, and 127 means an 8-byte one. For
    // example, 0x81 0x7E 0x01 0x00 starts a final text frame of 256 bytes behind a 4-byte header,
    // so 260 bytes are needed.
    if (size == 126 || size == 127) {
        const std::size_t extra = size == 126 ? 2 : 8;
        if (bytes.size() < header + extra)
            return FrameParse::NeedMore;
        size = 0;
        for (std::size_t i = 0; i < extra; ++i)
            size = (size << 8) | static_cast<unsigned char>(bytes[header + i]);
        header += extra;
    }
    // The size is checked before the payload is waited for, so a frame that claims a huge size is
    // refused at once instead of buffered.
    if (size > kMaxMessage)
        return FrameParse::TooLarge;
    if (masked)
        header += 4;
    if (bytes.size() < header + size)
        return FrameParse::NeedMore;
    frame.fin = (b0 & 0x80) != 0;
    frame.opcode = b0 & 0x0F;
    frame.payload.assign(bytes.substr(header, static_cast<std::size_t>(size)));
    if (masked) {
        // The four mask bytes sit just before the payload, and payload byte i is XORed with mask
        // byte i % 4.
        const std::size_t maskAt = header - 4;
        for (std::size_t i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = static_cast<char>(static_cast<unsigned char>(frame.payload[i]) ^
                                                 static_cast<unsigned char>(bytes[maskAt + i % 4]));
    }
    frame.length = header + static_cast<std::size_t>(size);
    return FrameParse::Complete;
}

} // namespace zelvane::devtools
