#pragma once
// Recording a script in a running profile browser: connects to its first page over the DevTools
// protocol, installs the recorder into every page and frame (Runtime.addBinding,
// Page.addScriptToEvaluateOnNewDocument, into every document already there, and as each frame's
// navigation commits; frames of other sites, which Chromium runs apart, are attached as targets of their
// own with Target.setAutoAttach in flattened mode and get the same) and hands the steps and notes worked out by script::RecordingRules to the caller as they
// come, with a note for every tab or window the page opens. Runs on the caller's thread until
// stop is set or the page's connection ends (the browser or the page closed); never throws apart from
// allocation failure and whatever the callbacks throw.

#include "script/recording_rules.h"

#include <atomic>
#include <functional>
#include <string>

namespace zelvane::devtools {

// The recorder script injected into pages (resources/recorder/recorder.js, compiled in).
const std::string& recorderScript();

struct RecorderCallbacks {
    std::function<void()> ready;                        // the recorder is installed; the user may start
    std::function<void(const script::RecordedBatch&)> recorded; // steps and notes, in the order they happened
};

struct RecordingEnd {
    bool started = false; // the recorder was installed (ready was called)
    bool stopped = false; // ended because stop was set, not because the connection ended
    std::string reason;   // why it could not start or why the connection ended; empty when stopped
};

// Records in the first page of the browser whose DevTools endpoint is debuggerHost:port. stop is read
// at least every 200 ms; after it, reports already on their way are still taken (for at most 2 s).
RecordingEnd RecordInBrowser(const std::string& debuggerHost, int port, const std::atomic<bool>& stop,
                             const RecorderCallbacks& callbacks);

} // namespace zelvane::devtools
