#include "devtools/recorder_session.h"

#include "devtools/devtools_navigation.h"
#include "devtools/recorder_script.h"
#include "platform/debug_output.h"

namespace zelvane::devtools {

namespace {

using nlohmann::json;

constexpr const char* kBinding = "__zelvaneRecord";
constexpr std::chrono::milliseconds kPoll{200};
constexpr std::chrono::milliseconds kDrain{300};
constexpr std::chrono::milliseconds kDrainBound{2000}; // a chatty page must not hold the stop up
constexpr std::chrono::milliseconds kNewTabWait{3000};

// object's member, null when object is not an object or has no such member. A reference into the
// message: events are read, not copied.
const json& member(const json& object, const char* name) {
    static const json none;
    if (!object.is_object())
        return none;
    auto it = object.find(name);
    return it != object.end() ? *it : none;
}

std::string textAt(const json& object, const char* name) {
    const json& value = member(object, name);
    return value.is_string() ? value.get<std::string>() : std::string{};
}

// object's member name when it is an object, else an empty object.
const json& objectAt(const json& object, const char* name) {
    static const json empty = json::object();
    const json& value = member(object, name);
    return value.is_object() ? value : empty;
}

bool knownAddress(const std::string& url) {
    return !url.empty() && url != "about:blank";
}

// The current entry of the page's history: its address and how the user got there.
std::pair<std::string, std::string> currentEntry(DevToolsSession& page) {
    auto history = page.call("Page.getNavigationHistory");
    if (!history) {
        platform::debugOutput("recorder: no navigation history: " + history.message());
        return {};
    }
    const json &index = member(*history, "currentIndex"), &entries = member(*history, "entries");
    if (!index.is_number_integer() || !entries.is_array())
        return {};
    const auto i = index.get<long long>();
    if (i < 0 || static_cast<std::size_t>(i) >= entries.size())
        return {};
    const json& entry = entries[static_cast<std::size_t>(i)];
    return {textAt(entry, "url"), textAt(entry, "transitionType")};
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

} // namespace

const std::string& recorderScript() {
    static const std::string script(kRecorderScript);
    return script;
}

RecordingSession::RecordingSession(DevToolsConnection& connection, RecorderCallbacks callbacks)
    : connection_(connection), callbacks_(std::move(callbacks)) {}

const std::map<std::string, RecordingSession::Handler, std::less<>>& RecordingSession::handlers() {
    static const std::map<std::string, Handler, std::less<>> table = {
        {"Runtime.bindingCalled", &RecordingSession::onBindingCalled},
        {"Runtime.executionContextCreated", &RecordingSession::onContextCreated},
        {"Runtime.executionContextDestroyed", &RecordingSession::onContextDestroyed},
        {"Runtime.executionContextsCleared", &RecordingSession::onContextsCleared},
        {"Page.frameNavigated", &RecordingSession::onFrameNavigated},
        {"Target.attachedToTarget", &RecordingSession::onAttachedToTarget},
        {"Target.detachedFromTarget", &RecordingSession::onDetachedFromTarget},
        {"Target.targetCreated", &RecordingSession::onTargetCreated},
        {"Target.targetInfoChanged", &RecordingSession::onTargetInfoChanged},
        {"Target.targetDestroyed", &RecordingSession::onTargetDestroyed},
        {"Inspector.detached", &RecordingSession::onPageGone},
        {"Inspector.targetCrashed", &RecordingSession::onPageGone},
    };
    return table;
}

void RecordingSession::deliver(const script::RecordedBatch& batch) {
    if ((!batch.steps.empty() || !batch.notes.empty()) && callbacks_.recorded)
        callbacks_.recorded(batch);
}

std::string RecordingError::text() const {
    switch (kind) {
    case Kind::NoPageTarget:
        return "the browser has no page target";
    case Kind::ConnectionFailed:
        return "the DevTools connection failed: " + detail;
    case Kind::RecorderRefused:
        return "the recorder could not be installed: " + detail;
    }
    return {};
}

std::string RecordingEnd::text() const {
    switch (kind) {
    case Kind::Stopped:
        return {};
    case Kind::PageGone:
        return "the page is gone (" + detail + ")";
    case Kind::ConnectionEnded:
        return "the page's DevTools connection ended: " + detail;
    }
    return {};
}

base::Result<void, RecordingError> RecordingSession::start() {
    DevToolsSession& page = connection_.root();
    // The binding first, so the recorder finds it in every document it is installed into.
    const std::pair<const char*, json> installation[] = {
        {"Runtime.addBinding", {{"name", kBinding}}},
        {"Page.enable", json::object()},
        {"Page.addScriptToEvaluateOnNewDocument", {{"source", recorderScript()}}},
        {"Runtime.enable", json::object()},
    };
    for (const auto& [method, params] : installation)
        if (auto done = page.call(method, params); !done)
            return RecordingError{RecordingError::Kind::RecorderRefused, done.message()};
    // Tabs and windows this page opens are announced (Target.targetCreated with its target as opener).
    // Without that the recording goes on, only without those notes.
    std::optional<std::string> noTabNotes;
    if (auto info = page.call("Target.getTargetInfo"); !info)
        noTabNotes = info.message();
    else if (ownTarget_ = textAt(objectAt(*info, "targetInfo"), "targetId"); ownTarget_.empty())
        noTabNotes = "the page's target has no id";
    else if (auto discover = page.call("Target.setDiscoverTargets", {{"discover", true}}); !discover)
        noTabNotes = discover.message();
    if (noTabNotes)
        platform::debugOutput("recorder: new tabs will not be noted: " + *noTabNotes);
    attachFramesOfOtherSites(page);
    deliver(rules_.start(currentEntry(page).first));
    return {};
}

void RecordingSession::attachFramesOfOtherSites(DevToolsSession& session) {
    const json params = {{"autoAttach", true},
                         {"waitForDebuggerOnStart", false},
                         {"flatten", true},
                         {"filter", json::array({{{"type", "iframe"}}})}};
    if (auto attached = session.call("Target.setAutoAttach", params); !attached && session.id().empty())
        platform::debugOutput("recorder: frames of other sites will not be recorded: " + attached.message());
}

// Not waited for: an evaluation in a document that is still loading may answer late, and the user's
// steps must not wait behind it.
void RecordingSession::installInContext(const std::string& sessionId, long long contextId) {
    if (DevToolsSession* session = connection_.session(sessionId))
        (void)session->send("Runtime.evaluate", {{"expression", recorderScript()}, {"contextId", contextId}});
}

void RecordingSession::handle(const DevToolsEvent& event) {
    if (navigationPending_ && event.method != "Page.frameNavigated")
        resolveNavigation();
    if (platform::debugOutputEnabled())
        platform::debugOutput("recorder: " + event.method + " " + event.params.dump().substr(0, 300));
    if (auto handler = handlers().find(event.method); handler != handlers().end())
        (this->*handler->second)(event);
}

void RecordingSession::quiet() {
    if (navigationPending_)
        resolveNavigation();
    if (!announced_ && callbacks_.ready) {
        announced_ = true;
        callbacks_.ready();
    }
}

void RecordingSession::resolveNavigation() {
    auto [address, transition] = currentEntry(connection_.root());
    if (address.empty() && transition.empty())
        return; // still changing over: the next event tries again
    navigationPending_ = false;
    platform::debugOutput("recorder: top navigation to " + address + " (" + transition + ")");
    deliver(rules_.topNavigation(address, transition));
}

void RecordingSession::onBindingCalled(const DevToolsEvent& event) {
    if (textAt(event.params, "name") == kBinding)
        if (auto payload = prepared(event.sessionId, textAt(event.params, "payload")))
            deliver(rules_.recorderMessage(*payload));
}

// Runtime.enable announces every document already there; the recorder goes into each (it installs
// itself only once per document), and the new-document script covers the ones to come.
void RecordingSession::onContextCreated(const DevToolsEvent& event) {
    const json& context = objectAt(event.params, "context");
    const json& aux = objectAt(context, "auxData");
    const json& id = member(context, "id");
    if (member(aux, "isDefault") != json(true) || !id.is_number_integer())
        return;
    if (const std::string frameId = textAt(aux, "frameId"); !frameId.empty())
        frameContexts_[frameId] = {event.sessionId, id.get<long long>()};
    installInContext(event.sessionId, id.get<long long>());
}

void RecordingSession::onContextDestroyed(const DevToolsEvent& event) {
    const json& id = member(event.params, "executionContextId");
    std::erase_if(frameContexts_, [&](const auto& entry) {
        return entry.second.first == event.sessionId && id == entry.second.second;
    });
}

void RecordingSession::onContextsCleared(const DevToolsEvent& event) {
    std::erase_if(frameContexts_, [&](const auto& entry) { return entry.second.first == event.sessionId; });
}

// A frame's first, empty document hands its window and context on to the document that replaces it when
// both are of one origin; no new context is announced then and the new-document script does not run, so
// the recorder goes in when the frame's navigation commits.
void RecordingSession::onFrameNavigated(const DevToolsEvent& event) {
    const json& frame = member(event.params, "frame");
    if (auto context = frameContexts_.find(textAt(frame, "id")); context != frameContexts_.end())
        installInContext(context->second.first, context->second.second);
    if (event.sessionId.empty() && frame.is_object() && !frame.contains("parentId")) {
        // While the page changes renderer the history cannot be read yet; the next event of the new
        // document reads it then.
        navigationPending_ = true;
        resolveNavigation();
    }
}

// Frames of other sites, which Chromium runs as targets of their own: each is attached in flattened mode
// and gets the recorder as the page does. The recorder in there cannot see past the other site's
// boundary, so the frame's path from the top document is worked out here, on the frame's owner element
// in the parent's session, and put in front of what the recorder reports.
void RecordingSession::onAttachedToTarget(const DevToolsEvent& event) {
    const std::string child = textAt(event.params, "sessionId");
    const json& target = objectAt(event.params, "targetInfo");
    DevToolsSession* parent = connection_.session(event.sessionId);
    DevToolsSession* session = connection_.session(child);
    if (child.empty() || textAt(target, "type") != "iframe" || parent == nullptr || session == nullptr)
        return;
    json path = ownerPath(*parent, textAt(target, "targetId"));
    platform::debugOutput("recorder: frame target attached, path " + path.dump());
    framePaths_[child] = std::move(path);
    (void)session->send("Runtime.addBinding", {{"name", kBinding}});
    (void)session->send("Page.enable");
    (void)session->send("Page.addScriptToEvaluateOnNewDocument", {{"source", recorderScript()}});
    (void)session->send("Runtime.enable");
    attachFramesOfOtherSites(*session);
}

void RecordingSession::onDetachedFromTarget(const DevToolsEvent& event) {
    framePaths_.erase(textAt(event.params, "sessionId"));
}

// The owner element's path (see kOwnerPath), completed with the parent's own path when cut; null when it
// cannot be worked out.
json RecordingSession::ownerPath(DevToolsSession& parent, const std::string& frameId) {
    const auto owner = parent.call("DOM.getFrameOwner", {{"frameId", frameId}});
    const json node = owner ? member(*owner, "backendNodeId") : json();
    if (!node.is_number_integer())
        return nullptr;
    const auto resolved = parent.call("DOM.resolveNode", {{"backendNodeId", node}});
    const std::string objectId = resolved ? textAt(member(*resolved, "object"), "objectId") : std::string();
    if (objectId.empty())
        return nullptr;
    const auto answer = parent.call("Runtime.callFunctionOn",
                                    {{"objectId", objectId}, {"functionDeclaration", kOwnerPath}, {"returnByValue", true}});
    const json value = answer ? member(member(*answer, "result"), "value") : json();
    json path = member(value, "path");
    if (!path.is_array())
        return nullptr;
    if (member(value, "cut") != json(true))
        return path;
    auto outer = framePaths_.find(parent.id());
    if (outer == framePaths_.end() || !outer->second.is_array())
        return nullptr;
    json whole = outer->second;
    for (const auto& frame : path)
        whole.push_back(frame);
    return whole;
}

// The note about a frame of another site is dropped when that frame is recorded through its own target;
// a report from such a target gets the frame's path from the top document in front of its own.
std::optional<std::string> RecordingSession::prepared(const std::string& sessionId, const std::string& payload) const {
    json message = json::parse(payload, nullptr, false);
    if (!message.is_object())
        return payload;
    if (textAt(message, "kind") == "otherSiteFrame") {
        const std::string owner = textAt(message, "id");
        for (const auto& [child, path] : framePaths_)
            if (!owner.empty() && path.is_array() && !path.empty() && textAt(path.back(), "id") == owner)
                return std::nullopt;
        return payload;
    }
    auto it = framePaths_.find(sessionId);
    const json& inside = member(message, "framesInside");
    if (sessionId.empty() || it == framePaths_.end() || !it->second.is_array() || !inside.is_array() ||
        !member(message, "frames").is_null())
        return payload;
    json frames = it->second;
    for (const auto& frame : inside)
        frames.push_back(frame);
    message["frames"] = std::move(frames);
    message.erase("framesInside");
    return message.dump();
}

// Tabs and windows the page opens, each noted once with its address. A new tab usually starts empty and
// learns its address a moment later, so its note waits for that, for at most kNewTabWait.
void RecordingSession::onTargetCreated(const DevToolsEvent& event) {
    const json& target = objectAt(event.params, "targetInfo");
    if (ownTarget_.empty() || textAt(target, "type") != "page" || textAt(target, "openerId") != ownTarget_)
        return;
    if (const std::string url = textAt(target, "url"); knownAddress(url))
        deliver(rules_.newTab(url));
    else
        waitingTabs_[textAt(target, "targetId")] = std::chrono::steady_clock::now() + kNewTabWait;
}

void RecordingSession::onTargetInfoChanged(const DevToolsEvent& event) {
    const json& target = objectAt(event.params, "targetInfo");
    const std::string url = textAt(target, "url");
    if (auto it = waitingTabs_.find(textAt(target, "targetId")); it != waitingTabs_.end() && knownAddress(url)) {
        waitingTabs_.erase(it);
        deliver(rules_.newTab(url));
    }
}

void RecordingSession::onTargetDestroyed(const DevToolsEvent& event) {
    if (waitingTabs_.erase(textAt(event.params, "targetId")) > 0)
        deliver(rules_.newTab(""));
}

void RecordingSession::noteWaitingTabs(bool all) {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = waitingTabs_.begin(); it != waitingTabs_.end();) {
        if (all || it->second <= now) {
            it = waitingTabs_.erase(it);
            deliver(rules_.newTab(""));
        } else {
            ++it;
        }
    }
}

void RecordingSession::onPageGone(const DevToolsEvent& event) {
    if (event.sessionId.empty())
        pageGone_ = event.method;
}

base::Result<RecordingEnd, RecordingError> RecordingSession::run(const std::atomic<bool>& stop) {
    if (auto started = start(); !started)
        return started.error();
    // After stop, what the page reported before it still counts: read on until the connection is quiet.
    bool draining = false;
    std::chrono::steady_clock::time_point drainEnd;
    RecordingEnd end;
    for (;;) {
        if (!draining && stop.load()) {
            draining = true;
            drainEnd = std::chrono::steady_clock::now() + kDrainBound;
        }
        auto event = connection_.nextEvent(draining ? kDrain : kPoll);
        if (draining && (!event || !*event || std::chrono::steady_clock::now() > drainEnd))
            break;
        noteWaitingTabs(false);
        if (!event) {
            noteWaitingTabs(true);
            end = {RecordingEnd::Kind::ConnectionEnded, event.message()};
            return end;
        }
        if (!*event) {
            quiet();
            continue;
        }
        handle(**event);
        if (pageGone_) {
            noteWaitingTabs(true);
            end = {RecordingEnd::Kind::PageGone, *pageGone_};
            connection_.close();
            return end;
        }
    }
    noteWaitingTabs(true);
    connection_.close();
    return end;
}

base::Result<RecordingEnd, RecordingError> RecordInBrowser(const std::string& debuggerHost, int port,
                                                           const std::atomic<bool>& stop,
                                                           const RecorderCallbacks& callbacks) {
    const std::string url = FindPageWebSocketUrl(debuggerHost, port);
    if (url.empty())
        return RecordingError{RecordingError::Kind::NoPageTarget, {}};
    auto connection = DevToolsConnection::open(url);
    if (!connection)
        return RecordingError{RecordingError::Kind::ConnectionFailed, connection.message()};
    RecordingSession session(**connection, callbacks);
    return session.run(stop);
}

} // namespace zelvane::devtools
