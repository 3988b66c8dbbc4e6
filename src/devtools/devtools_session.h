#pragma once
// A DevTools protocol session over one WebSocket connection: commands with numbered ids and their
// answers, and events (messages without "id": a method and its params) read with a bounded wait. Events
// that arrive while a command waits for its answer are kept in order for nextEvent(). Commands can go to
// a target attached to this one in flattened mode (its session id), whose events then carry that id, on
// the same connection. Failures show as
// empty results and lastError(); nothing throws apart from allocation failure. One thread at a time.

#include "devtools/websocket_client.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::devtools {

// One message from the browser, sorted by its shape.
struct DevToolsMessage {
    enum class Kind { Answer, Event, Other };
    Kind kind = Kind::Other;
    long long id = 0;      // Answer: the command's id
    std::string method;    // Event: its name
    std::string params;    // Event: the params object as compact JSON ("{}" when absent)
    std::string result;    // Answer: the result object as compact JSON ("{}" when absent)
    std::string error;     // Answer: the error's message when the command failed
    std::string sessionId; // the attached target's session it belongs to; empty for the connection's own
};

// Sorts one message: an object with a whole-number "id" is an answer, one with a string "method" and no
// "id" is an event, anything else (not JSON, not an object) is Other.
DevToolsMessage parseDevToolsMessage(std::string_view text);

struct DevToolsEvent {
    std::string method;
    std::string params;    // compact JSON object
    std::string sessionId; // empty for the connection's own target
};

class DevToolsSession {
public:
    explicit DevToolsSession(std::string webSocketUrl);

    bool connect();
    bool connected() const { return client_.connected(); }
    const std::string& lastError() const { return lastError_; }

    // Sends the command (params a JSON object text, "{}" when empty) and waits up to wait for its answer.
    // The result object's compact JSON text, or nothing when the command failed (the browser's error is
    // in lastError()), the time ran out or the connection is gone.
    std::optional<std::string> call(std::string_view method, std::string_view params = "{}",
                                    std::chrono::milliseconds wait = std::chrono::milliseconds(8000));

    // Sends the command without waiting for its answer (nextEvent() drops it when it comes). False when
    // it could not be sent.
    bool send(std::string_view method, std::string_view params = "{}");

    // The same, for the attached target whose session is sessionId.
    std::optional<std::string> callIn(std::string_view sessionId, std::string_view method,
                                      std::string_view params = "{}",
                                      std::chrono::milliseconds wait = std::chrono::milliseconds(8000));
    bool sendIn(std::string_view sessionId, std::string_view method, std::string_view params = "{}");

    // The next event: one kept back by call() first, otherwise one read within wait. Nothing when the
    // time is up or the connection is gone; connected() tells which. Answers read here are dropped.
    std::optional<DevToolsEvent> nextEvent(std::chrono::milliseconds wait);

    void disconnect() { client_.disconnect(); }

private:
    bool sendCommand(long long id, std::string_view method, std::string_view params, std::string_view sessionId);

    WebSocketClient client_;
    long long nextId_ = 1;
    std::deque<DevToolsEvent> pending_;
    std::string lastError_;
};

} // namespace zelvane::devtools
