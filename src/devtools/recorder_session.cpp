#include "devtools/recorder_session.h"

#include "devtools/devtools_navigation.h"
#include "devtools/devtools_session.h"
#include "devtools/recorder_script.h"
#include "platform/debug_output.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>

namespace zelvane::devtools {

namespace {

using nlohmann::json;

constexpr const char* kBinding = "__zelvaneRecord";
constexpr std::chrono::milliseconds kPoll{200};
constexpr std::chrono::milliseconds kDrain{300};
constexpr std::chrono::milliseconds kDrainBound{2000}; // a chatty page must not hold the stop up
constexpr std::chrono::milliseconds kNewTabWait{3000};

json parsed(const std::string& text) {
    return json::parse(text, nullptr, false);
}

std::string textAt(const json& object, const char* member) {
    if (!object.is_object())
        return {};
    auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// The current entry of the page's history: its address and how the user got there.
std::pair<std::string, std::string> currentEntry(DevToolsSession& session) {
    auto result = session.call("Page.getNavigationHistory");
    if (!result) {
        platform::debugOutput("recorder: no navigation history: " + session.lastError());
        return {};
    }
    const json history = parsed(*result);
    if (!history.is_object())
        return {};
    auto index = history.find("currentIndex");
    auto entries = history.find("entries");
    if (index == history.end() || !index->is_number_integer() || entries == history.end() || !entries->is_array())
        return {};
    const auto i = index->get<long long>();
    if (i < 0 || static_cast<std::size_t>(i) >= entries->size())
        return {};
    const json& entry = (*entries)[static_cast<std::size_t>(i)];
    return {textAt(entry, "url"), textAt(entry, "transitionType")};
}

// Not waited for: an evaluation in a document that is still loading may answer late, and the user's
// steps must not wait behind it.
void installInContext(DevToolsSession& session, long long contextId) {
    json params = {{"expression", recorderScript()}, {"contextId", contextId}};
    session.send("Runtime.evaluate", params.dump());
}

// Tabs and windows the page opens, each noted once with its address. A new tab usually starts empty and
// learns its address a moment later, so its note waits for that, for at most kNewTabWait.
class NewTabNotes {
public:
    using Deliver = std::function<void(const RecordedBatch&)>;
    NewTabNotes(RecordingRules& rules, Deliver deliver, std::string opener)
        : rules_(rules), deliver_(std::move(deliver)), opener_(std::move(opener)) {}

    // A Target domain event (the others are ignored).
    void event(const std::string& method, const json& params) {
        const json target = params.is_object() ? params.value("targetInfo", json::object()) : json::object();
        const std::string id = textAt(target, "targetId"), url = textAt(target, "url");
        if (method == "Target.targetCreated") {
            if (opener_.empty() || textAt(target, "type") != "page" || textAt(target, "openerId") != opener_)
                return;
            if (known(url))
                deliver_(rules_.newTab(url));
            else
                waiting_[id] = std::chrono::steady_clock::now() + kNewTabWait;
        } else if (method == "Target.targetInfoChanged") {
            if (auto it = waiting_.find(id); it != waiting_.end() && known(url)) {
                waiting_.erase(it);
                deliver_(rules_.newTab(url));
            }
        } else if (method == "Target.targetDestroyed") {
            if (waiting_.erase(textAt(params, "targetId")) > 0)
                deliver_(rules_.newTab(""));
        }
    }
    // Notes the tabs whose address did not come in time; all that still wait when the recording ends.
    void flush(bool all) {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (all || it->second <= now) {
                it = waiting_.erase(it);
                deliver_(rules_.newTab(""));
            } else {
                ++it;
            }
        }
    }

private:
    static bool known(const std::string& url) { return !url.empty() && url != "about:blank"; }

    RecordingRules& rules_;
    Deliver deliver_;
    std::string opener_;
    std::map<std::string, std::chrono::steady_clock::time_point> waiting_;
};

} // namespace

const std::string& recorderScript() {
    static const std::string script(kRecorderScript);
    return script;
}

RecordingEnd RecordInBrowser(const std::string& debuggerHost, int port, const std::atomic<bool>& stop,
                             const RecorderCallbacks& callbacks) {
    RecordingEnd end;
    const std::string url = FindPageWebSocketUrl(debuggerHost, port);
    if (url.empty()) {
        end.reason = "the browser has no page target";
        return end;
    }
    DevToolsSession session(url);
    if (!session.connect()) {
        end.reason = "the DevTools connection failed: " + session.lastError();
        return end;
    }
    // The binding first, so the recorder finds it in every document it is installed into.
    const json binding = {{"name", kBinding}};
    const json onNewDocument = {{"source", recorderScript()}};
    if (!session.call("Runtime.addBinding", binding.dump()) || !session.call("Page.enable") ||
        !session.call("Page.addScriptToEvaluateOnNewDocument", onNewDocument.dump()) ||
        !session.call("Runtime.enable")) {
        end.reason = "the recorder could not be installed: " + session.lastError();
        return end;
    }
    // Tabs and windows this page opens are announced (Target.targetCreated with its target as opener).
    // Without that the recording goes on, only without those notes.
    std::string ownTarget;
    if (auto info = session.call("Target.getTargetInfo")) {
        const json answer = parsed(*info);
        ownTarget = textAt(answer.is_object() ? answer.value("targetInfo", json::object()) : json(), "targetId");
    }
    if (ownTarget.empty() || !session.call("Target.setDiscoverTargets", R"({"discover":true})"))
        platform::debugOutput("recorder: new tabs will not be noted: " + session.lastError());
    RecordingRules rules;
    const auto deliver = [&](const RecordedBatch& batch) {
        if ((!batch.steps.empty() || !batch.notes.empty()) && callbacks.recorded)
            callbacks.recorded(batch);
    };
    NewTabNotes newTabs(rules, deliver, ownTarget);
    deliver(rules.start(currentEntry(session).first));
    end.started = true;
    // Runtime.enable announces every document already there; the recorder goes into each (it installs
    // itself only once per document), and the new-document script covers the ones to come.
    bool announced = false;
    // A navigation of the top document whose history entry has not been read yet.
    bool navigationPending = false;
    const auto resolveNavigation = [&] {
        auto [address, transition] = currentEntry(session);
        if (address.empty() && transition.empty())
            return; // still changing over: the next event tries again
        navigationPending = false;
        platform::debugOutput("recorder: top navigation to " + address + " (" + transition + ")");
        deliver(rules.topNavigation(address, transition));
    };
    // The default context of each frame. A frame's first, empty document hands its window and context on
    // to the document that replaces it when both are of one origin; no new context is announced then and
    // the new-document script does not run, so the recorder goes in when the frame's navigation commits.
    std::map<std::string, long long> frameContexts;
    // After stop, what the page reported before it still counts: read on until the connection is quiet.
    bool draining = false;
    std::chrono::steady_clock::time_point drainEnd;
    while (true) {
        if (!draining && stop.load()) {
            draining = true;
            drainEnd = std::chrono::steady_clock::now() + kDrainBound;
        }
        auto event = session.nextEvent(draining ? kDrain : kPoll);
        if (draining && (!event || std::chrono::steady_clock::now() > drainEnd))
            break;
        newTabs.flush(false);
        if (!event) {
            if (!session.connected()) {
                newTabs.flush(true);
                end.reason = "the page's DevTools connection ended: " + session.lastError();
                return end;
            }
            if (navigationPending)
                resolveNavigation();
            if (!announced && callbacks.ready) {
                announced = true; // every existing document has had its recorder by now
                callbacks.ready();
            }
            continue;
        }
        if (navigationPending && event->method != "Page.frameNavigated")
            resolveNavigation();
        const json params = parsed(event->params);
        if (platform::debugOutputEnabled())
            platform::debugOutput("recorder: " + event->method + " " + event->params.substr(0, 300));
        if (event->method == "Runtime.bindingCalled") {
            if (textAt(params, "name") == kBinding)
                deliver(rules.recorderMessage(textAt(params, "payload")));
        } else if (event->method == "Runtime.executionContextCreated") {
            const auto context = params.is_object() ? params.value("context", json::object()) : json::object();
            const auto aux = context.value("auxData", json::object());
            if (aux.is_object() && aux.value("isDefault", false) && context.contains("id") &&
                context["id"].is_number_integer()) {
                const long long id = context["id"].get<long long>();
                if (const std::string frameId = textAt(aux, "frameId"); !frameId.empty())
                    frameContexts[frameId] = id;
                installInContext(session, id);
            }
        } else if (event->method == "Runtime.executionContextDestroyed") {
            const auto id = params.is_object() ? params.value("executionContextId", json()) : json();
            std::erase_if(frameContexts, [&](const auto& entry) { return id == entry.second; });
        } else if (event->method == "Runtime.executionContextsCleared") {
            frameContexts.clear();
        } else if (event->method == "Page.frameNavigated") {
            const auto frame = params.is_object() ? params.value("frame", json::object()) : json::object();
            if (auto context = frameContexts.find(textAt(frame, "id")); context != frameContexts.end())
                installInContext(session, context->second);
            if (frame.is_object() && !frame.contains("parentId")) {
                // While the page changes renderer the history cannot be read yet; the next event of
                // the new document reads it then.
                navigationPending = true;
                resolveNavigation();
            }
        } else if (event->method.starts_with("Target.")) {
            newTabs.event(event->method, params);
        } else if (event->method == "Inspector.detached" || event->method == "Inspector.targetCrashed") {
            newTabs.flush(true);
            end.reason = "the page is gone (" + event->method + ")";
            session.disconnect();
            return end;
        }
    }
    newTabs.flush(true);
    end.stopped = true;
    session.disconnect();
    return end;
}

} // namespace zelvane::devtools
