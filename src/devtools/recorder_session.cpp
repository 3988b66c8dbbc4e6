#include "devtools/recorder_session.h"

#include "devtools/devtools_navigation.h"
#include "devtools/devtools_session.h"
#include "devtools/recorder_script.h"
#include "platform/debug_output.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace zelvane::devtools {

namespace {

using nlohmann::json;
using script::RecordedBatch;
using script::RecordingRules;

constexpr const char* kBinding = "__zelvaneRecord";
constexpr std::chrono::milliseconds kPoll{200};
constexpr std::chrono::milliseconds kDrain{300};
constexpr std::chrono::milliseconds kDrainBound{2000}; // a chatty page must not hold the stop up
constexpr std::chrono::milliseconds kNewTabWait{3000};

json parsed(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// object's member, null when object is not an object or has no such member.
json member(const json& object, const char* name) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(name);
    return it != object.end() ? *it : json();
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
void installInContext(DevToolsSession& session, const std::string& sessionId, long long contextId) {
    json params = {{"expression", recorderScript()}, {"contextId", contextId}};
    session.sendIn(sessionId, "Runtime.evaluate", params.dump());
}

// Asks for the frames of other sites below the target of sessionId to be attached to this connection.
bool attachFramesOfOtherSites(DevToolsSession& session, const std::string& sessionId) {
    const json params = {{"autoAttach", true},
                         {"waitForDebuggerOnStart", false},
                         {"flatten", true},
                         {"filter", json::array({{{"type", "iframe"}}})}};
    return session.callIn(sessionId, "Target.setAutoAttach", params.dump()).has_value();
}

// Worked out on a frame's owner element: the frames from the top document down to and with it, as the
// recorder lists them. cut when a frame on the way is of another site again (the path then starts below
// it).
constexpr const char* kOwnerPath = R"JS(function () {
  function unique(e) {
    if (!e.id) return false;
    var n = 0, all = e.ownerDocument.getElementsByTagName('*');
    for (var i = 0; i < all.length && n < 2; i++) if (all[i].id === e.id) n++;
    return n === 1;
  }
  var path = [{id: this.id || '', idUnique: unique(this)}];
  try {
    for (var w = this.ownerDocument.defaultView; w !== w.parent; w = w.parent) {
      var f = w.frameElement;
      if (!f) return {path: path, cut: true};
      path.unshift({id: f.id || '', idUnique: unique(f)});
    }
  } catch (e) {
    return {path: path, cut: true};
  }
  return {path: path, cut: false};
})JS";

// Frames of other sites, which Chromium runs as targets of their own: each is attached in flattened mode
// and gets the recorder as the page does. The recorder in there cannot see past the other site's
// boundary, so the frame's path from the top document is worked out here, on the frame's owner element
// in the parent's session, and put in front of what the recorder reports.
class FrameTargets {
public:
    explicit FrameTargets(DevToolsSession& session) : session_(session) {}

    // Target.attachedToTarget, from the session parentSession.
    void attached(const std::string& parentSession, const json& params) {
        const std::string child = textAt(params, "sessionId");
        const json target = params.is_object() ? params.value("targetInfo", json::object()) : json::object();
        if (child.empty() || textAt(target, "type") != "iframe")
            return;
        json path = ownerPath(parentSession, textAt(target, "targetId"));
        platform::debugOutput("recorder: frame target attached, path " + path.dump());
        paths_[child] = std::move(path);
        const json binding = {{"name", kBinding}};
        const json onNewDocument = {{"source", recorderScript()}};
        session_.sendIn(child, "Runtime.addBinding", binding.dump());
        session_.sendIn(child, "Page.enable");
        session_.sendIn(child, "Page.addScriptToEvaluateOnNewDocument", onNewDocument.dump());
        session_.sendIn(child, "Runtime.enable");
        attachFramesOfOtherSites(session_, child);
    }
    void detached(const json& params) { paths_.erase(textAt(params, "sessionId")); }

    // The recorder's payload from the session sessionId, with the frame path completed; nothing when it
    // is to be dropped: the note about a frame of another site that is recorded through its own target.
    std::optional<std::string> prepared(const std::string& sessionId, const std::string& payload) const {
        json message = parsed(payload);
        if (!message.is_object())
            return payload;
        if (textAt(message, "kind") == "otherSiteFrame") {
            const std::string owner = textAt(message, "id");
            for (const auto& [child, path] : paths_)
                if (!owner.empty() && path.is_array() && !path.empty() && textAt(path.back(), "id") == owner)
                    return std::nullopt;
            return payload;
        }
        auto it = paths_.find(sessionId);
        auto inside = message.find("framesInside");
        if (sessionId.empty() || it == paths_.end() || !it->second.is_array() || inside == message.end() ||
            !inside->is_array() || !member(message, "frames").is_null())
            return payload;
        json frames = it->second;
        for (const auto& frame : *inside)
            frames.push_back(frame);
        message["frames"] = std::move(frames);
        message.erase("framesInside");
        return message.dump();
    }

private:
    // The owner element's path (see kOwnerPath), completed with the parent's own path when cut; null when
    // it cannot be worked out.
    json ownerPath(const std::string& parentSession, const std::string& frameId) {
        const auto owner = session_.callIn(parentSession, "DOM.getFrameOwner", json({{"frameId", frameId}}).dump());
        const json node = owner ? parsed(*owner) : json();
        if (!member(node, "backendNodeId").is_number_integer())
            return nullptr;
        const auto resolved =
            session_.callIn(parentSession, "DOM.resolveNode", json({{"backendNodeId", node["backendNodeId"]}}).dump());
        const json object = resolved ? member(parsed(*resolved), "object") : json();
        const std::string objectId = textAt(object, "objectId");
        if (objectId.empty())
            return nullptr;
        const auto answer = session_.callIn(
            parentSession, "Runtime.callFunctionOn",
            json({{"objectId", objectId}, {"functionDeclaration", kOwnerPath}, {"returnByValue", true}}).dump());
        const json value = answer ? member(member(parsed(*answer), "result"), "value") : json();
        json path = member(value, "path");
        if (!path.is_array())
            return nullptr;
        if (member(value, "cut") != json(true))
            return path;
        auto parent = paths_.find(parentSession);
        if (parent == paths_.end() || !parent->second.is_array())
            return nullptr;
        json whole = parent->second;
        for (const auto& frame : path)
            whole.push_back(frame);
        return whole;
    }

    DevToolsSession& session_;
    std::map<std::string, json> paths_; // an attached frame's session → its frame path (null: unknown)
};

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
    FrameTargets frameTargets(session);
    if (!attachFramesOfOtherSites(session, {}))
        platform::debugOutput("recorder: frames of other sites will not be recorded: " + session.lastError());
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
    std::map<std::string, std::pair<std::string, long long>> frameContexts; // frame → its session, context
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
        const std::string& from = event->sessionId; // empty for the page, else an attached frame's
        if (event->method == "Runtime.bindingCalled") {
            if (textAt(params, "name") == kBinding)
                if (auto payload = frameTargets.prepared(from, textAt(params, "payload")))
                    deliver(rules.recorderMessage(*payload));
        } else if (event->method == "Runtime.executionContextCreated") {
            const auto context = params.is_object() ? params.value("context", json::object()) : json::object();
            const auto aux = context.value("auxData", json::object());
            if (aux.is_object() && aux.value("isDefault", false) && context.contains("id") &&
                context["id"].is_number_integer()) {
                const long long id = context["id"].get<long long>();
                if (const std::string frameId = textAt(aux, "frameId"); !frameId.empty())
                    frameContexts[frameId] = {from, id};
                installInContext(session, from, id);
            }
        } else if (event->method == "Runtime.executionContextDestroyed") {
            const auto id = params.is_object() ? params.value("executionContextId", json()) : json();
            std::erase_if(frameContexts,
                          [&](const auto& entry) { return entry.second.first == from && id == entry.second.second; });
        } else if (event->method == "Runtime.executionContextsCleared") {
            std::erase_if(frameContexts, [&](const auto& entry) { return entry.second.first == from; });
        } else if (event->method == "Page.frameNavigated") {
            const auto frame = params.is_object() ? params.value("frame", json::object()) : json::object();
            if (auto context = frameContexts.find(textAt(frame, "id")); context != frameContexts.end())
                installInContext(session, context->second.first, context->second.second);
            if (from.empty() && frame.is_object() && !frame.contains("parentId")) {
                // While the page changes renderer the history cannot be read yet; the next event of
                // the new document reads it then.
                navigationPending = true;
                resolveNavigation();
            }
        } else if (event->method == "Target.attachedToTarget") {
            frameTargets.attached(from, params);
        } else if (event->method == "Target.detachedFromTarget") {
            frameTargets.detached(params);
        } else if (event->method.starts_with("Target.")) {
            newTabs.event(event->method, params);
        } else if (from.empty() &&
                   (event->method == "Inspector.detached" || event->method == "Inspector.targetCrashed")) {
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
