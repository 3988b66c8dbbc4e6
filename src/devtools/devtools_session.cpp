/*
 * Carries DevTools commands and messages over one Transport. parseDevToolsMessage sorts each
 * incoming text once into an answer, an event or neither. DevToolsConnection numbers commands from
 * nextId_, and call() reads until the answer with its id arrives, parking any events it meets in
 * pending_. nextEvent() empties pending_ before reading the wire, and passes each event it returns
 * through track(), which keeps attached_ in step with attach and detach events. A DevToolsSession
 * only forwards to the connection with its own id; the root's id is empty.
 */
#include "devtools/devtools_session.h"

#include "base/json_read.h"

namespace zelvane::devtools {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using base::Failure;

// Clamps at zero so that each receive() in a loop gets only the time left: a deadline 8000 ms away
// gives 10 ms after 7990 ms of reading, and 0 after 8005 ms.
std::chrono::milliseconds leftUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

// The object member name of message, moved out; {} when it is absent or no object.
json objectMember(json& message, const char* name) {
    auto it = message.find(name);
    // A member that is null, an array or a scalar becomes {}. Moving it out is harmless because
    // parsed is dropped once the message is sorted.
    return it != message.end() && it->is_object() ? std::move(*it) : json::object();
}

} // namespace

DevToolsMessage parseDevToolsMessage(std::string_view text) {
    DevToolsMessage message;
    if (!base::jsonNestingWithin(text))
        return message;
    auto parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object())
        return message;
    if (auto session = parsed.find("sessionId"); session != parsed.end() && session->is_string())
        message.sessionId = session->get<std::string>();
    if (auto id = parsed.find("id"); id != parsed.end()) {
        // An id that is not a whole number, say 1.5 or "1", makes the message Other even when it
        // has a "method". A message with any "id" is never taken as an event.
        if (!id->is_number_integer() && !id->is_number_unsigned())
            return message;
        message.kind = DevToolsMessage::Kind::Answer;
        message.id = id->get<long long>();
        message.result = objectMember(parsed, "result");
        if (auto error = parsed.find("error"); error != parsed.end()) {
            // Any "error" member marks the answer as failed. The generic text stays unless the
            // error is an object with a string message.
            message.error = "the command failed";
            if (error->is_object()) {
                if (auto text = error->find("message"); text != error->end() && text->is_string())
                    message.error = text->get<std::string>();
            }
        }
        return message;
    }
    if (auto method = parsed.find("method"); method != parsed.end() && method->is_string()) {
        message.kind = DevToolsMessage::Kind::Event;
        message.method = method->get<std::string>();
        message.params = objectMember(parsed, "params");
    }
    return message;
}

base::Result<json> DevToolsSession::call(std::string_view method, json params, std::chrono::milliseconds wait) {
    return connection_.call(id_, method, std::move(params), wait);
}

base::Status DevToolsSession::send(std::string_view method, json params) {
    return connection_.send(id_, method, std::move(params));
}

DevToolsConnection::DevToolsConnection(std::unique_ptr<Transport> transport)
    : transport_(std::move(transport)), root_(*this, {}) {}

DevToolsConnection::~DevToolsConnection() {
    transport_->close();
}

base::Result<std::unique_ptr<DevToolsConnection>> DevToolsConnection::open(const std::string& webSocketUrl) {
    auto transport = connectWebSocket(webSocketUrl);
    if (!transport)
        return transport.error();
    return std::make_unique<DevToolsConnection>(std::move(*transport));
}

DevToolsSession* DevToolsConnection::session(std::string_view sessionId) {
    if (sessionId.empty())
        return &root_;
    auto it = attached_.find(sessionId);
    return it != attached_.end() ? it->second.get() : nullptr;
}

base::Status DevToolsConnection::sendCommand(long long id, std::string_view sessionId, std::string_view method,
                                                 json params) {
    json command = {{"id", id}, {"method", std::string(method)}};
    // Only attached sessions put a sessionId in the command, so an empty id addresses the
    // connection's own target. Params is always sent as an object.
    if (!sessionId.empty())
        command["sessionId"] = std::string(sessionId);
    command["params"] = params.is_object() ? std::move(params) : json::object();
    return transport_->send(command.dump());
}

base::Status DevToolsConnection::send(std::string_view sessionId, std::string_view method, json params) {
    // The id is not remembered, so the answer to a send is later read as an unmatched answer and
    // skipped by call() or nextEvent().
    return sendCommand(nextId_++, sessionId, method, std::move(params));
}

base::Result<json> DevToolsConnection::call(std::string_view sessionId, std::string_view method, json params,
                                                std::chrono::milliseconds wait) {
    // All sessions on the connection share these ids, so answers are matched by id alone, whatever
    // their sessionId.
    const long long id = nextId_++;
    if (auto sent = sendCommand(id, sessionId, method, std::move(params)); !sent)
        return sent.error();
    // The clock starts after sending. A receive that yields nothing means wait ran out, and the
    // call fails as Network.
    const auto deadline = Clock::now() + wait;
    for (;;) {
        auto text = transport_->receive(leftUntil(deadline));
        if (!text)
            return text.error();
        if (!*text)
            return base::fail(Failure::Network, "no answer to " + std::string(method) + " in time");
        DevToolsMessage message = parseDevToolsMessage(**text);
        // Events are queued in arrival order but not tracked here, so attached_ changes only as
        // nextEvent() hands them out. Answers with other ids and Other messages are skipped.
        if (message.kind == DevToolsMessage::Kind::Event) {
            pending_.push_back({std::move(message.method), std::move(message.params), std::move(message.sessionId)});
        } else if (message.kind == DevToolsMessage::Kind::Answer && message.id == id) {
            if (!message.error.empty())
                return base::fail(Failure::BadAnswer, std::string(method) + ": " + message.error);
            return std::move(message.result);
        }
    }
}

base::Result<std::optional<DevToolsEvent>> DevToolsConnection::nextEvent(std::chrono::milliseconds wait) {
    std::optional<DevToolsEvent> event;
    if (!pending_.empty()) {
        event = std::move(pending_.front());
        pending_.pop_front();
    } else {
        const auto deadline = Clock::now() + wait;
        // Answers and Other messages are dropped here, and the loop reads again with whatever time
        // is left.
        while (!event) {
            auto text = transport_->receive(leftUntil(deadline));
            if (!text)
                return text.error();
            if (!*text)
                return std::optional<DevToolsEvent>();
            DevToolsMessage message = parseDevToolsMessage(**text);
            if (message.kind == DevToolsMessage::Kind::Event)
                event = DevToolsEvent{std::move(message.method), std::move(message.params),
                                      std::move(message.sessionId)};
        }
    }
    track(*event);
    return event;
}

void DevToolsConnection::track(const DevToolsEvent& event) {
    if (event.method == "Target.attachedToTarget") {
        // Empty ids are skipped because session("") means the root. try_emplace keeps the existing
        // object when the same attach comes twice.
        if (auto id = event.params.find("sessionId"); id != event.params.end() && id->is_string() && !id->empty())
            attached_.try_emplace(id->get<std::string>(),
                                  std::make_unique<DevToolsSession>(*this, id->get<std::string>()));
    } else if (event.method == "Target.detachedFromTarget") {
        if (auto id = event.params.find("sessionId"); id != event.params.end() && id->is_string())
            attached_.erase(id->get<std::string>());
    }
}

} // namespace zelvane::devtools
