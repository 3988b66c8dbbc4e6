#pragma once
// The DevTools protocol over one connection, after Puppeteer's Connection and CDPSession: the
// connection numbers the commands, parses each incoming message once and sorts it into an answer or an
// event; a session speaks for one target, the connection's own (root()) or one attached to it in
// flattened mode (its session id rides on its commands and events). A session object exists for every
// attached target from its Target.attachedToTarget event, as handed out by nextEvent(), until its
// Target.detachedFromTarget. Commands take and give nlohmann::json; failures come back as
// base::Error (BadAnswer: the browser refused the command; Network: no answer in time, or the
// connection is gone). Events that arrive while a command waits for its answer are kept in order for
// nextEvent(). Nothing throws apart from allocation failure. One thread at a time.

#include "devtools/devtools_transport.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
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
    nlohmann::json params; // Event: the params object ({} when absent); null otherwise
    nlohmann::json result; // Answer: the result object ({} when absent); null otherwise
    std::string error;     // Answer: the error's message when the command failed
    std::string sessionId; // the attached target's session it belongs to; empty for the connection's own
};

// Sorts one message: an object with a whole-number "id" is an answer, one with a string "method" and no
// "id" is an event, anything else (not JSON, not an object, nested too deep) is Other.
DevToolsMessage parseDevToolsMessage(std::string_view text);

struct DevToolsEvent {
    std::string method;
    nlohmann::json params; // an object
    std::string sessionId; // empty for the connection's own target
};

inline constexpr std::chrono::milliseconds kCommandWait{8000};

class DevToolsConnection;

// Commands to one target.
class DevToolsSession {
public:
    DevToolsSession(DevToolsConnection& connection, std::string id) : connection_(connection), id_(std::move(id)) {}
    DevToolsSession(const DevToolsSession&) = delete;
    DevToolsSession& operator=(const DevToolsSession&) = delete;

    const std::string& id() const { return id_; } // empty for the connection's own target

    // Sends the command and waits up to wait for its answer: the result object.
    base::Result<nlohmann::json> call(std::string_view method, nlohmann::json params = nlohmann::json::object(),
                                          std::chrono::milliseconds wait = kCommandWait);
    // Sends the command without waiting for its answer (nextEvent() drops it when it comes).
    base::Status send(std::string_view method, nlohmann::json params = nlohmann::json::object());

private:
    DevToolsConnection& connection_;
    std::string id_;
};

class DevToolsConnection {
public:
    explicit DevToolsConnection(std::unique_ptr<Transport> transport);
    ~DevToolsConnection();
    DevToolsConnection(const DevToolsConnection&) = delete;
    DevToolsConnection& operator=(const DevToolsConnection&) = delete;

    // A connection over a WebSocket to webSocketUrl; the error says why it could not be opened.
    static base::Result<std::unique_ptr<DevToolsConnection>> open(const std::string& webSocketUrl);

    DevToolsSession& root() { return root_; }
    // The session of the attached target sessionId (root() for an empty id); null when there is none.
    DevToolsSession* session(std::string_view sessionId);

    // The next event: one kept back by a command first, otherwise one read within wait; nothing when the
    // time is up, an error (Network) when the connection is gone. Answers read here are dropped.
    base::Result<std::optional<DevToolsEvent>> nextEvent(std::chrono::milliseconds wait);

    void close() { transport_->close(); }

private:
    friend class DevToolsSession;
    base::Status sendCommand(long long id, std::string_view sessionId, std::string_view method,
                                 nlohmann::json params);
    base::Result<nlohmann::json> call(std::string_view sessionId, std::string_view method, nlohmann::json params,
                                          std::chrono::milliseconds wait);
    base::Status send(std::string_view sessionId, std::string_view method, nlohmann::json params);
    // Keeps the session objects in step with the attached targets, as each event is handed out.
    void track(const DevToolsEvent& event);

    std::unique_ptr<Transport> transport_;
    DevToolsSession root_;
    std::map<std::string, std::unique_ptr<DevToolsSession>, std::less<>> attached_;
    long long nextId_ = 1;
    std::deque<DevToolsEvent> pending_;
};

} // namespace zelvane::devtools
