#pragma once
// A DevTools transport that plays a script instead of a browser: the incoming messages a test (or a fuzz
// input) lists, in order, with every command answered at once, ahead of them, by the script's answer
// function, and every command kept as sent. An empty entry is a wait in which nothing comes; past the
// last entry the connection is gone. Free of any test framework, so the fuzz harnesses use it too.

#include "devtools/devtools_transport.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::test {

struct DevToolsScript {
    // The answer to a command (its parsed text): {"result": ...} or {"error": {"message": ...}}; the id
    // and session are added. Null: no answer comes. Unset: an empty result.
    using Answer = std::function<nlohmann::json(const nlohmann::json& command)>;

    std::deque<std::string> incoming;
    std::vector<nlohmann::json> sent;
    Answer answer;
    bool closed = false;

    // An event of the target whose session is sessionId (the connection's own when empty).
    void event(const std::string& method, nlohmann::json params = nlohmann::json::object(),
               const std::string& sessionId = "") {
        nlohmann::json message = {{"method", method}, {"params", std::move(params)}};
        if (!sessionId.empty())
            message["sessionId"] = sessionId;
        incoming.push_back(message.dump());
    }
    void quiet() { incoming.emplace_back(); }

    // The methods sent to the target of sessionId, each with its params, from index from on.
    std::vector<nlohmann::json> commandsTo(const std::string& sessionId, std::size_t from = 0) const {
        std::vector<nlohmann::json> found;
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].value("sessionId", "") == sessionId)
                found.push_back({{"method", sent[i].value("method", "")}, {"params", sent[i].value("params", nlohmann::json())}});
        return found;
    }
};

class ScriptedTransport final : public devtools::Transport {
public:
    explicit ScriptedTransport(std::shared_ptr<DevToolsScript> script) : script_(std::move(script)) {}

    base::Status send(std::string_view message) override {
        if (script_->closed)
            return base::fail(base::Failure::Network, "not connected");
        nlohmann::json command = nlohmann::json::parse(message, nullptr, false);
        script_->sent.push_back(command);
        nlohmann::json answer = script_->answer ? script_->answer(command) : nlohmann::json{{"result", nlohmann::json::object()}};
        if (answer.is_object()) {
            answer["id"] = command.value("id", 0LL);
            if (command.contains("sessionId"))
                answer["sessionId"] = command["sessionId"];
            script_->incoming.push_front(answer.dump());
        }
        return {};
    }

    base::Result<std::optional<std::string>> receive(std::chrono::milliseconds) override {
        if (script_->closed || script_->incoming.empty())
            return base::fail(base::Failure::Network, "connection closed by the peer");
        std::string message = std::move(script_->incoming.front());
        script_->incoming.pop_front();
        if (message.empty())
            return std::optional<std::string>();
        return std::optional<std::string>(std::move(message));
    }

    void close() override { script_->closed = true; }

private:
    std::shared_ptr<DevToolsScript> script_;
};

} // namespace zelvane::test
