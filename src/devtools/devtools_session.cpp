#include "devtools/devtools_session.h"

#include "platform/json_read.h"

#include <nlohmann/json.hpp>

namespace zelvane::devtools {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds leftUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

} // namespace

DevToolsMessage parseDevToolsMessage(std::string_view text) {
    DevToolsMessage message;
    if (!platform::jsonNestingWithin(text))
        return message;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return message;
    auto objectText = [&](const char* member) {
        auto it = json.find(member);
        return it != json.end() && it->is_object() ? it->dump() : std::string("{}");
    };
    if (auto session = json.find("sessionId"); session != json.end() && session->is_string())
        message.sessionId = session->get<std::string>();
    if (auto id = json.find("id"); id != json.end()) {
        if (!id->is_number_integer() && !id->is_number_unsigned())
            return message;
        message.kind = DevToolsMessage::Kind::Answer;
        message.id = id->get<long long>();
        message.result = objectText("result");
        if (auto error = json.find("error"); error != json.end()) {
            message.error = "the command failed";
            if (error->is_object()) {
                if (auto text = error->find("message"); text != error->end() && text->is_string())
                    message.error = text->get<std::string>();
            }
        }
        return message;
    }
    if (auto method = json.find("method"); method != json.end() && method->is_string()) {
        message.kind = DevToolsMessage::Kind::Event;
        message.method = method->get<std::string>();
        message.params = objectText("params");
    }
    return message;
}

DevToolsSession::DevToolsSession(std::string webSocketUrl) : client_(std::move(webSocketUrl)) {}

bool DevToolsSession::connect() {
    lastError_.clear();
    if (!client_.connect()) {
        lastError_ = client_.lastError();
        return false;
    }
    return true;
}

bool DevToolsSession::send(std::string_view method, std::string_view params) {
    return sendCommand(nextId_++, method, params, {});
}

bool DevToolsSession::sendIn(std::string_view sessionId, std::string_view method, std::string_view params) {
    return sendCommand(nextId_++, method, params, sessionId);
}

bool DevToolsSession::sendCommand(long long id, std::string_view method, std::string_view params,
                                  std::string_view sessionId) {
    lastError_.clear();
    nlohmann::json command = {{"id", id}, {"method", std::string(method)}};
    if (!sessionId.empty())
        command["sessionId"] = std::string(sessionId);
    const auto parsed = nlohmann::json::parse(params, nullptr, false);
    command["params"] = parsed.is_object() ? parsed : nlohmann::json::object();
    if (!client_.sendText(command.dump())) {
        lastError_ = client_.lastError();
        return false;
    }
    return true;
}

std::optional<std::string> DevToolsSession::call(std::string_view method, std::string_view params,
                                                 std::chrono::milliseconds wait) {
    return callIn({}, method, params, wait);
}

std::optional<std::string> DevToolsSession::callIn(std::string_view sessionId, std::string_view method,
                                                   std::string_view params, std::chrono::milliseconds wait) {
    const long long id = nextId_++;
    if (!sendCommand(id, method, params, sessionId))
        return std::nullopt;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        auto text = client_.readMessage(leftUntil(deadline));
        if (!text) {
            lastError_ = client_.connected() ? "no answer to " + std::string(method) + " in time" : client_.lastError();
            return std::nullopt;
        }
        DevToolsMessage message = parseDevToolsMessage(*text);
        if (message.kind == DevToolsMessage::Kind::Event) {
            pending_.push_back({std::move(message.method), std::move(message.params), std::move(message.sessionId)});
        } else if (message.kind == DevToolsMessage::Kind::Answer && message.id == id) {
            if (!message.error.empty()) {
                lastError_ = std::string(method) + ": " + message.error;
                return std::nullopt;
            }
            return message.result;
        }
    }
}

std::optional<DevToolsEvent> DevToolsSession::nextEvent(std::chrono::milliseconds wait) {
    if (!pending_.empty()) {
        DevToolsEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }
    const auto deadline = Clock::now() + wait;
    for (;;) {
        auto text = client_.readMessage(leftUntil(deadline));
        if (!text) {
            if (!client_.connected())
                lastError_ = client_.lastError();
            return std::nullopt;
        }
        DevToolsMessage message = parseDevToolsMessage(*text);
        if (message.kind == DevToolsMessage::Kind::Event)
            return DevToolsEvent{std::move(message.method), std::move(message.params), std::move(message.sessionId)};
    }
}

} // namespace zelvane::devtools
