#pragma once
// Recording a script in a running profile browser over the DevTools protocol. A RecordingSession installs
// the recorder into the page of its connection (Runtime.addBinding, Page.addScriptToEvaluateOnNewDocument,
// into every document already there, and as each frame's navigation commits; frames of other sites, which
// Chromium runs apart, are attached as targets of their own with Target.setAutoAttach in flattened mode
// and get the same) and hands the steps and notes worked out by script::RecordingRules to the caller as they
// come, with a note for every tab or window the page opens. Each event goes to the handler its name has
// in the session's table, so a test can feed a scripted list of events; run() is the loop that reads
// them from the connection until stop is set or the page's connection ends (the browser or the page
// closed). Never throws apart from allocation failure and whatever the callbacks throw. One thread.

#include "devtools/devtools_session.h"
#include "base/result.h"
#include "script/recording_rules.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zelvane::devtools {

// The recorder script injected into pages (resources/recorder/recorder.js, compiled in).
const std::string& recorderScript();

struct RecorderCallbacks {
    std::function<void()> ready;                        // the recorder is installed; the user may start
    std::function<void(const script::RecordedBatch&)> recorded; // steps and notes, in the order they happened
};

// Why a recording could not start, and the value it names; the caller shows it in its language.
struct RecordingError {
    enum class Kind {
        NoPageTarget,     // the browser lists no page
        ConnectionFailed, // detail: the connection's error
        RecorderRefused,  // detail: the page's answer to installing the recorder
    };
    Kind kind = Kind::NoPageTarget;
    std::string detail;

    std::string text() const; // English
    bool operator==(const RecordingError&) const = default;
};

// How a recording that started ended.
struct RecordingEnd {
    enum class Kind {
        Stopped,         // stop was set
        PageGone,        // detail: the event that said so (Inspector.detached, Inspector.targetCrashed)
        ConnectionEnded, // detail: the connection's error
    };
    Kind kind = Kind::Stopped;
    std::string detail;

    bool stopped() const { return kind == Kind::Stopped; }
    std::string text() const; // English; empty when stopped
    bool operator==(const RecordingEnd&) const = default;
};

class RecordingSession {
public:
    RecordingSession(DevToolsConnection& connection, RecorderCallbacks callbacks);

    // Installs the recorder in the connection's page and gives the first step (the page it is on). The
    // error when the page refused the recorder.
    base::Result<void, RecordingError> start();
    // One event, handed to the handler its name has in the table; events without one are ignored.
    void handle(const DevToolsEvent& event);
    // Nothing came for a poll's time: a pending top navigation is read, and the first time the user is
    // told to begin (every document there at the start has had its recorder by then).
    void quiet();
    // Tabs whose address has not come: all of them (the recording ends), or those waited for too long.
    void noteWaitingTabs(bool all);
    // The event that said the page is gone (Inspector.detached or targetCrashed of the page); nothing while
    // it is there.
    const std::optional<std::string>& pageGone() const { return pageGone_; }

    // start(), then the connection's events until stop is set or the connection ends. stop is read at
    // least every 200 ms; after it, reports already on their way are still taken (for at most 2 s).
    base::Result<RecordingEnd, RecordingError> run(const std::atomic<bool>& stop);

private:
    using Handler = void (RecordingSession::*)(const DevToolsEvent&);
    static const std::map<std::string, Handler, std::less<>>& handlers();

    void onBindingCalled(const DevToolsEvent& event);
    void onContextCreated(const DevToolsEvent& event);
    void onContextDestroyed(const DevToolsEvent& event);
    void onContextsCleared(const DevToolsEvent& event);
    void onFrameNavigated(const DevToolsEvent& event);
    void onAttachedToTarget(const DevToolsEvent& event);
    void onDetachedFromTarget(const DevToolsEvent& event);
    void onTargetCreated(const DevToolsEvent& event);
    void onTargetInfoChanged(const DevToolsEvent& event);
    void onTargetDestroyed(const DevToolsEvent& event);
    void onPageGone(const DevToolsEvent& event);

    void deliver(const script::RecordedBatch& batch);
    void installInContext(const std::string& sessionId, long long contextId);
    void attachFramesOfOtherSites(DevToolsSession& session);
    void resolveNavigation();
    // The recorder's payload from the target of sessionId with its frame path completed; nothing when it
    // is to be dropped (see recorder_session.cpp).
    std::optional<std::string> prepared(const std::string& sessionId, const std::string& payload) const;
    nlohmann::json ownerPath(DevToolsSession& parent, const std::string& frameId);

    DevToolsConnection& connection_;
    RecorderCallbacks callbacks_;
    script::RecordingRules rules_;
    std::string ownTarget_; // the page's target id: the opener of the tabs it opens
    bool announced_ = false;
    bool navigationPending_ = false; // a top navigation whose history entry has not been read yet
    // The default context of each frame: the session it came through and its id.
    std::map<std::string, std::pair<std::string, long long>> frameContexts_;
    // Each attached frame target's session → its frame path from the top document (null: unknown).
    std::map<std::string, nlohmann::json> framePaths_;
    // New tabs whose address has not come yet → until when their note waits for it.
    std::map<std::string, std::chrono::steady_clock::time_point> waitingTabs_;
    std::optional<std::string> pageGone_;
};

// Records in the first page of the browser whose DevTools endpoint is debuggerHost:port. The error when
// the recording could not start (no page, no connection, the recorder refused).
base::Result<RecordingEnd, RecordingError> RecordInBrowser(const std::string& debuggerHost, int port,
                                                           const std::atomic<bool>& stop,
                                                           const RecorderCallbacks& callbacks);

} // namespace zelvane::devtools
