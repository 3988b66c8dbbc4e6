/*
 * Tests the WebSocket client against a raw server on loopback and checks the bytes it puts on the
 * wire. The server records every frame the client sends, and each test reads them only after
 * waitForSession. The tests cover the exact handshake request, a new key per connection, the
 * Sec-WebSocket-Accept check, and the request and Host lines worked out from an address. They also
 * cover the frame length forms and masking, closing with a bounded wait, and text delivery across
 * fragments and pings. The last table checks the frame parser alone on byte strings.
 */
#include "devtools/websocket_client.h"
#include "support/case_name.h"

#include "platform/http_client.h"
#include "platform/port_probe.h"
#include "raw_websocket_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelvane::devtools {
namespace {

using test::RawWebSocketServer;
using test::serverFrame;
using namespace std::chrono_literals;

// Looks for the header only after a line break, so the request line never matches and names match
// case for case; gives an empty string when the header is absent.
std::string headerValue(const std::string& request, const std::string& name) {
    auto at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    // Skips the leading "\r\n" and the ": " as well as the name, for example 9 + 4 = 13 characters
    // for "Sec-WebSocket-Key"; with no line break after the value, substr clamps and the rest of
    // the text is taken.
    at += name.size() + 4;
    return request.substr(at, request.find("\r\n", at) - at);
}

// The number of bytes text stands for as padded Base64 of the standard alphabet; -1 when it is not that.
int decodedBase64Length(const std::string& text) {
    // Holds the 64 digits only; '=' is handled on its own in the loop.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return -1;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            // Allows '=' only at the last two indexes; the padding check below then rejects any
            // digit after a '=', so "AA=A" gives -1.
            if (i + 2 < text.size())
                return -1; // padding only in the last two places
            ++padding;
        } else if (padding > 0 || alphabet.find(text[i]) == std::string::npos) {
            return -1;
        }
    }
    // Every 4 characters carry 3 bytes less one per '=': a 24-character key with "==" gives 24 / 4
    // * 3 - 2 = 16, and an empty text gives 0.
    return static_cast<int>(text.size() / 4 * 3 - padding);
}

// The key is the only part of the request that changes, so it is read back, checked to be Base64
// of 16 bytes, and spliced into the expected text; any extra, missing or reordered header fails
// the comparison.
TEST(WebSocketClient, HandshakeCarriesExactlyTheFixedLines) {
    RawWebSocketServer server;
    WebSocketClient client(server.url("/devtools/page/AB12?x=1&y=2"));
    ASSERT_TRUE(client.connect()) << client.lastError();
    EXPECT_TRUE(client.connected());
    // Disconnecting first lets the server's session finish before its recorded request is read.
    client.disconnect();
    ASSERT_TRUE(server.waitForSession());

    const std::string request = server.request();
    const std::string key = headerValue(request, "Sec-WebSocket-Key");
    EXPECT_EQ(decodedBase64Length(key), 16) << key;
    const std::string expected = "GET /devtools/page/AB12?x=1&y=2 HTTP/1.1\r\n"
                                 "Host: 127.0.0.1:" +
                                 std::to_string(server.port()) +
                                 "\r\n"
                                 "User-Agent: BX WebSocket Client\r\n"
                                 "Connection: keep-alive, Upgrade\r\n"
                                 "Upgrade: WebSocket\r\n"
                                 "Sec-WebSocket-Version: 13\r\n"
                                 "Sec-WebSocket-Key: " +
                                 key +
                                 "\r\n"
                                 "\r\n";
    EXPECT_EQ(request, expected);
}

TEST(WebSocketClient, EachConnectionUsesAFreshKey) {
    std::vector<std::string> keys;
    // Each round uses its own server and client, so a key reused across connections shows as two
    // equal entries.
    for (int i = 0; i < 2; ++i) {
        RawWebSocketServer server;
        WebSocketClient client(server.url());
        ASSERT_TRUE(client.connect()) << client.lastError();
        client.disconnect();
        ASSERT_TRUE(server.waitForSession());
        keys.push_back(headerValue(server.request(), "Sec-WebSocket-Key"));
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST(WebSocketClient, AcceptValueFollowsTheProtocolExample) {
    // The worked example of the WebSocket protocol's opening handshake.
    EXPECT_EQ(webSocketAcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// One row of the answer table: name becomes the test's name, and problem is the expected message,
// empty for an answer that is accepted.
struct AnswerCase {
    const char* name;
    std::string head; // status line and headers; "<accept>" stands for the right Sec-WebSocket-Accept value
    std::string problem;
};

class HandshakeAnswerTable : public testing::TestWithParam<AnswerCase> {};

TEST_P(HandshakeAnswerTable, AcceptsOnly101WithTheRightAcceptValue) {
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    std::string head = GetParam().head;
    // Only the first "<accept>" is replaced; 8 is its length, and rows without it are used as they
    // stand.
    if (auto at = head.find("<accept>"); at != std::string::npos)
        head.replace(at, 8, webSocketAcceptFor(key));
    EXPECT_EQ(checkHandshakeAnswer(head, key).message(), GetParam().problem);
}

// The rows show the rules kept. Header names match in any case, and spaces and tabs around the
// value are dropped. The status line must start with HTTP/ and carry exactly 101, so 1010 is
// refused. The last Accept header counts and lines without a colon are skipped. An Accept in the
// status line does not count, and the value's case matters. A refusal quotes the whole status
// line.
INSTANTIATE_TEST_SUITE_P(
    Answers, HandshakeAnswerTable,
    testing::ValuesIn(std::vector<AnswerCase>{
        {"switching",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: <accept>",
         ""},
        {"lower_case_name_and_padded_value", "HTTP/1.1 101 x\r\nsec-websocket-accept: \t <accept> \t", ""},
        {"status_code_ends_the_line", "HTTP/1.0 101\r\nSEC-WEBSOCKET-ACCEPT:<accept>", ""},
        {"no_upgrade_or_connection_needed", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: <accept>", ""},
        {"last_accept_counts", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: wrong\r\nSec-WebSocket-Accept: <accept>", ""},
        {"line_without_colon_skipped", "HTTP/1.1 101 OK\r\nnonsense\r\nSec-WebSocket-Accept: <accept>", ""},
        {"not_found", "HTTP/1.1 404 Not Found\r\nSec-WebSocket-Accept: <accept>",
         "handshake refused: HTTP/1.1 404 Not Found"},
        {"ok_200", "HTTP/1.1 200 OK", "handshake refused: HTTP/1.1 200 OK"},
        {"code_1010", "HTTP/1.1 1010 x\r\nSec-WebSocket-Accept: <accept>", "handshake refused: HTTP/1.1 1010 x"},
        {"not_http", "HTTX/1.1 101 x\r\nSec-WebSocket-Accept: <accept>", "handshake refused: HTTX/1.1 101 x"},
        {"no_blank", "HTTP/1.1\r\nSec-WebSocket-Accept: <accept>", "handshake refused: HTTP/1.1"},
        {"empty", "", "handshake refused: "},
        {"missing_accept", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade",
         "handshake answer without Sec-WebSocket-Accept"},
        {"accept_only_in_status_line", "HTTP/1.1 101 Sec-WebSocket-Accept: <accept>",
         "handshake answer without Sec-WebSocket-Accept"},
        {"wrong_accept", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo",
         "handshake answer with a wrong Sec-WebSocket-Accept"},
        {"accept_value_case_matters", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: S3PPLMBITXAQ9KYGZZHZRBK+XOO=",
         "handshake answer with a wrong Sec-WebSocket-Accept"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// requestLine and hostLine are not read for rows with valid false; secure stays false unless a row
// sets it.
struct AddressCase {
    std::string url;
    bool valid;
    std::string requestLine; // "GET ... HTTP/1.1"
    std::string hostLine;    // "Host: ..."
    bool secure = false;
};

class WebSocketAddressTable : public testing::TestWithParam<AddressCase> {};

TEST_P(WebSocketAddressTable, GivesTheRequestAndHostLines) {
    const AddressCase& c = GetParam();
    WebSocketAddress address;
    ASSERT_EQ(parseWebSocketAddress(c.url, address), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(address.secure, c.secure);
    const std::string request = webSocketHandshakeRequest(address, "KEY");
    // The request line is everything before the first line break, and the Host line comes right
    // after it.
    EXPECT_EQ(request.substr(0, request.find("\r\n")), c.requestLine);
    // The 2 skips the "\r\n" that ends the request line.
    auto hostAt = request.find("\r\n") + 2;
    EXPECT_EQ(request.substr(hostAt, request.find("\r\n", hostAt) - hostAt), c.hostLine);
}

// The rows show the parsing rules. The scheme matches in any case, and an empty path becomes "/".
// A query stays and a fragment is dropped. A bracketed IPv6 host keeps its brackets, and the port
// appears in Host only when given. An empty host, a port with a letter and a scheme other than ws
// or wss are refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebSocketAddressTable,
    testing::ValuesIn(std::vector<AddressCase>{
        {"ws://127.0.0.1:9222/devtools/page/ABC", true, "GET /devtools/page/ABC HTTP/1.1", "Host: 127.0.0.1:9222"},
        {"ws://example.test/chat", true, "GET /chat HTTP/1.1", "Host: example.test"},
        {"wss://example.test:8443/a/b?q=1", true, "GET /a/b?q=1 HTTP/1.1", "Host: example.test:8443", true},
        {"WS://host", true, "GET / HTTP/1.1", "Host: host"},
        {"ws://host?only=query", true, "GET /?only=query HTTP/1.1", "Host: host"},
        {"ws://host/p#fragment", true, "GET /p HTTP/1.1", "Host: host"},
        {"ws://[::1]:9222/x", true, "GET /x HTTP/1.1", "Host: [::1]:9222"},
        {"", false, "", ""},
        {"http://127.0.0.1:9222/json", false, "", ""},
        {"ws://:9222/x", false, "", ""},
        {"ws://host:92a2/x", false, "", ""},
    }),
    [](const auto& info) { return zelvane::test::caseName(info.index, info.param.url); });

TEST(WebSocketClient, RefusesAFaultyHandshakeAnswer) {
    struct Case {
        const char* name;
        RawWebSocketServer::Handshake answer;
    };
    // Covers each faulty answer the raw server can give. After each one, connect fails, the client
    // stays disconnected, sendText refuses, and the server records no frame at all, not even a
    // close.
    for (const Case& c : {Case{"wrong accept", RawWebSocketServer::Handshake::WrongAccept},
                          Case{"no accept", RawWebSocketServer::Handshake::NoAccept},
                          Case{"status 404", RawWebSocketServer::Handshake::NotFound}}) {
        SCOPED_TRACE(c.name);
        RawWebSocketServer server(c.answer);
        WebSocketClient client(server.url());
        EXPECT_FALSE(client.connect());
        EXPECT_FALSE(client.connected());
        EXPECT_FALSE(client.sendText("never"));
        ASSERT_TRUE(server.waitForSession());
        EXPECT_TRUE(server.frames().empty());
    }
}

TEST(WebSocketClient, FailsToConnectWhereNothingListensOrTheAddressIsEmpty) {
    // A port picked as free has nothing listening on it; 0 means no port could be picked, and the
    // test stops there.
    const auto port = platform::pickFreeLoopbackPort();
    ASSERT_NE(port, 0);
    for (const std::string& url : {std::string("ws://127.0.0.1:") + std::to_string(port) + "/x", std::string()}) {
        SCOPED_TRACE(url);
        WebSocketClient client(url);
        // The read timeout bounds how long connect may take before failing.
        client.setReadTimeout(2000ms);
        EXPECT_FALSE(client.connect());
        EXPECT_FALSE(client.connected());
        EXPECT_FALSE(client.lastError().empty());
    }
}

// Each parameter pairs a payload size with the length form the frame header must use: 7, 16 or 64
// bits.
class WebSocketFrameLength : public testing::TestWithParam<std::pair<std::size_t, int>> {};

TEST_P(WebSocketFrameLength, SendsOneMaskedTextFrame) {
    // The sizes sit on the edges: 125 is the largest 7-bit length, 126 the smallest 16-bit one,
    // 65535 the largest 16-bit one, and 70000 needs 64 bits.
    const auto [size, form] = GetParam();
    std::string text;
    // Cycling through a to z makes the payload vary, so masking shows as a difference between
    // wirePayload and payload.
    for (std::size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    RawWebSocketServer server;
    WebSocketClient client(server.url());
    ASSERT_TRUE(client.connect()) << client.lastError();
    ASSERT_TRUE(client.sendText(text)) << client.lastError();
    client.disconnect();
    ASSERT_TRUE(server.waitForSession());

    const auto frames = server.frames();
    // The second frame is the close that disconnect sends.
    ASSERT_EQ(frames.size(), 2u);
    const auto& f = frames[0];
    EXPECT_EQ(f.first, 0x81); // FIN, text
    EXPECT_TRUE(f.masked());
    EXPECT_EQ(f.lengthForm, form);
    EXPECT_EQ(f.length, size);
    EXPECT_EQ(f.maskKey.size(), 4u);
    EXPECT_EQ(f.payload, text);
    EXPECT_NE(f.wirePayload, text); // the bytes on the wire are masked
    EXPECT_EQ(frames[1].opcode(), 0x8u);
}

INSTANTIATE_TEST_SUITE_P(LengthForms, WebSocketFrameLength,
                         testing::Values(std::make_pair(std::size_t{5}, 7), std::make_pair(std::size_t{125}, 7),
                                         std::make_pair(std::size_t{126}, 16), std::make_pair(std::size_t{200}, 16),
                                         std::make_pair(std::size_t{65535}, 16),
                                         std::make_pair(std::size_t{70000}, 64)),
                         [](const auto& info) {
                             return zelvane::test::caseName(info.index, std::to_string(info.param.first));
                         });

// 0x03E8 is status 1000; the payload checked below carries it in network byte order.
TEST(WebSocketClient, DisconnectSendsACloseAndWaitsForThePeers) {
    RawWebSocketServer server;
    WebSocketClient client(server.url());
    ASSERT_TRUE(client.connect()) << client.lastError();
    client.disconnect();
    EXPECT_FALSE(client.connected());
    EXPECT_FALSE(client.sendText("after close"));
    ASSERT_TRUE(server.waitForSession());
    const auto frames = server.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, 0x88); // FIN, close
    EXPECT_TRUE(frames[0].masked());
    EXPECT_EQ(frames[0].payload, std::string("\x03\xE8", 2)); // normal closure
}

TEST(WebSocketClient, DisconnectIsBoundedWhenThePeerNeverAnswersTheClose) {
    // The handler records the close, then reads for up to 3 s without answering, so only the
    // client's own 200 ms limit ends disconnect.
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto& srv) {
        if (auto f = session.readFrame())
            srv.record(*f);
        session.readFrame(3000ms); // keeps the connection open without answering
    });
    WebSocketClient client(server.url());
    ASSERT_TRUE(client.connect()) << client.lastError();
    const auto start = std::chrono::steady_clock::now();
    client.disconnect(200ms);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(client.connected());
    EXPECT_LT(elapsed, 2000ms);
    // The lower bound shows disconnect did wait for an answer, and the upper bound shows it
    // stopped long before the server's 3 s read.
    EXPECT_GE(elapsed, 150ms);
}

TEST(WebSocketClient, DeliversTextMessagesAnswersPingsAndFollowsThePeersClose) {
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto& srv) {
        // The burst holds plain text, then a text started with fin false and a ping before its
        // continuation "cd". A binary frame follows, then a 300-byte text that needs the 16-bit
        // length form.
        session.sendRaw(serverFrame(0x1, "hello") + serverFrame(0x1, "ab", false) + serverFrame(0x9, "p") +
                        serverFrame(0x0, "cd") + serverFrame(0x2, "binary") + serverFrame(0x1, std::string(300, 'z')));
        if (auto pong = session.readFrame())
            srv.record(*pong);
        // The server closes with status 1001 (0x03E9), which the client must echo in its own
        // close.
        session.sendRaw(serverFrame(0x8, std::string("\x03\xE9", 2)));
        if (auto close = session.readFrame())
            srv.record(*close);
    });
    std::vector<std::string> messages;
    WebSocketClient client(server.url());
    client.setListener([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(client.connect()) << client.lastError();
    EXPECT_FALSE(client.readMessages(5000ms)); // returns once the peer has closed
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(server.waitForSession());

    // The fragments join across the ping into "abcd", and the binary frame never reaches the
    // listener.
    EXPECT_EQ(messages, (std::vector<std::string>{"hello", "abcd", std::string(300, 'z')}));
    const auto frames = server.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].first, 0x8A); // pong
    EXPECT_TRUE(frames[0].masked());
    EXPECT_EQ(frames[0].payload, "p");
    EXPECT_EQ(frames[1].first, 0x88); // close, echoing the peer's status
    EXPECT_EQ(frames[1].payload, std::string("\x03\xE9", 2));
}

TEST(WebSocketClient, ReadsFramesThatArriveWithTheHandshakeAnswer) {
    // The handler only keeps the connection open; the frames come as a trailer written together
    // with the handshake answer.
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept,
                              [](auto& session, auto&) { session.readFrame(2000ms); });
    // These bytes arrive in the same read as the handshake answer, so the client must keep what
    // follows the header and not drop it.
    server.setHandshakeTrailer(serverFrame(0x1, "early") + serverFrame(0x8, ""));
    std::vector<std::string> messages;
    WebSocketClient client(server.url());
    client.setListener([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(client.connect()) << client.lastError();
    EXPECT_FALSE(client.readMessages(5000ms));
    EXPECT_EQ(messages, std::vector<std::string>{"early"});
}

TEST(WebSocketClient, ReadMessageWaitsForTheNextTextMessage) {
    RawWebSocketServer server(RawWebSocketServer::Handshake::Accept, [](auto& session, auto& srv) {
        // Waits for the client's request, answers in fragments with a ping in between, then closes.
        if (auto request = session.readFrame())
            srv.record(*request);
        session.sendRaw(serverFrame(0x2, "binary") + serverFrame(0x1, "{\"id\":", false) + serverFrame(0x9, "p") +
                        serverFrame(0x0, "1}") + serverFrame(0x1, "second"));
        if (auto pong = session.readFrame())
            srv.record(*pong);
        session.sendRaw(serverFrame(0x8, std::string("\x03\xE8", 2)));
        if (auto close = session.readFrame())
            srv.record(*close);
    });
    WebSocketClient client(server.url());
    // readMessage returns messages to its caller, so a call to the listener here fails the test.
    client.setListener([](const std::string& m) { ADD_FAILURE() << "listener called with " << m; });
    ASSERT_TRUE(client.connect()) << client.lastError();
    EXPECT_EQ(client.readMessage(50ms), std::nullopt); // nothing sent yet: the wait ends
    EXPECT_TRUE(client.connected());
    ASSERT_TRUE(client.sendText("ask"));
    // The binary frame before the text is skipped, and the ping between the fragments is answered
    // without ending the wait.
    EXPECT_EQ(client.readMessage(5000ms), std::optional<std::string>("{\"id\":1}"));
    EXPECT_EQ(client.readMessage(5000ms), std::optional<std::string>("second"));
    EXPECT_EQ(client.readMessage(5000ms), std::nullopt); // the peer's close
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastError(), "closed by the peer");
    EXPECT_EQ(client.readMessage(0ms), std::nullopt);
    ASSERT_TRUE(server.waitForSession());

    const auto frames = server.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, "ask");
    EXPECT_EQ(frames[1].first, 0x8A); // pong
    EXPECT_EQ(frames[1].payload, "p");
    EXPECT_EQ(frames[2].first, 0x88); // close, echoing the peer's status
}

// The frame reader on its own: every header length form, a masked frame, frames cut short and a length
// past the client's limit.
struct FrameCase {
    const char* name;
    std::string bytes;
    FrameParse expected;
    unsigned char opcode;
    bool fin;
    std::string payload;
    std::size_t length;
};

class WebSocketFrameParse : public ::testing::TestWithParam<FrameCase> {};

TEST_P(WebSocketFrameParse, TakesOneFrameFromTheFront) {
    const FrameCase& c = GetParam();
    WebSocketFrame frame;
    ASSERT_EQ(parseWebSocketFrame(c.bytes, frame), c.expected);
    if (c.expected != FrameParse::Complete)
        return;
    EXPECT_EQ(frame.opcode, c.opcode);
    EXPECT_EQ(frame.fin, c.fin);
    EXPECT_EQ(frame.payload, c.payload);
    EXPECT_EQ(frame.length, c.length);
}

// 300 needs the 16-bit form, taking 2 + 2 + 300 = 304 bytes, and 70000 needs the 64-bit form,
// taking 2 + 8 + 70000 = 70010.
const std::string k300(300, 'x');
const std::string k70000(70000, 'y');

// In "short" the frame takes 4 bytes and "next" is left over. In "masked", 0x83 sets the mask bit
// with length 3, and XOR with keys 01 02 03 turns "`af" into "ace" in 2 + 4 + 3 = 9 bytes. The cut
// rows stop inside the 16-bit length, the payload or the mask key. too_large declares 0x04000001
// bytes and is refused from its 10-byte header alone.
INSTANTIATE_TEST_SUITE_P(
    Frames, WebSocketFrameParse,
    ::testing::Values(FrameCase{"short", serverFrame(0x1, "hi") + "next", FrameParse::Complete, 0x1, true, "hi", 4},
                      FrameCase{"fragment", serverFrame(0x0, "", false), FrameParse::Complete, 0x0, false, "", 2},
                      FrameCase{"len16", serverFrame(0x1, k300), FrameParse::Complete, 0x1, true, k300, 304},
                      FrameCase{"len64", serverFrame(0x2, k70000), FrameParse::Complete, 0x2, true, k70000, 70010},
                      FrameCase{"masked", std::string("\x81\x83\x01\x02\x03\x04", 6) + "`af", FrameParse::Complete, 0x1,
                                true, "ace", 9},
                      FrameCase{"empty", "", FrameParse::NeedMore, 0, false, "", 0},
                      FrameCase{"one_byte", "\x81", FrameParse::NeedMore, 0, false, "", 0},
                      FrameCase{"len16_cut", std::string("\x81\x7E\x01", 3), FrameParse::NeedMore, 0, false, "", 0},
                      FrameCase{"payload_cut", serverFrame(0x1, "hello").substr(0, 5), FrameParse::NeedMore, 0, false,
                                "", 0},
                      FrameCase{"mask_cut", std::string("\x81\x81\x01\x02", 4), FrameParse::NeedMore, 0, false, "", 0},
                      FrameCase{"too_large", std::string("\x81\x7F\x00\x00\x00\x00\x04\x00\x00\x01", 10),
                                FrameParse::TooLarge, 0, false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelvane::devtools
