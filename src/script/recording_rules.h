#pragma once
// The rules that turn what the in-page recorder reports into script steps: which find action locates an
// element (a unique id, else a unique link text, else the recorder's unique XPath), the frame switches a
// step needs, typed values and Enter, password fields, and which top-level navigations become steps.
// Pure (no I/O); the host names the steps' actions in its language. Not thread-safe: one RecordingRules
// per recording.

#include "script/notice.h"
#include "script/step.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script {

// Steps to append, and what the user should know about them (for the log, in the host's language).
struct RecordedBatch {
    std::vector<Step> steps;
    std::vector<Notice> notes;
};

// The wait every recorded script begins with ("Implicit waiting", ms): a replay reaches each find step
// sooner than a user did, often before the page has built the element.
inline constexpr const char* kRecordedImplicitWaitMs = "10000";

class RecordingRules {
public:
    // The page the recording starts on: "Open web address" for an http(s) address, so a replay starts
    // there too; nothing for any other page (a new tab page, about:blank). The first step of a
    // recording, whatever it is, comes after an "Implicit waiting" step.
    RecordedBatch start(const std::string& url);

    // A navigation of the top document. Typed addresses (and the browser's own typed-like transitions)
    // give "Open web address", a reload gives "Refresh"; link clicks, form submissions and scripted
    // navigations are the effect of steps already recorded and give nothing. The frame context ends.
    RecordedBatch topNavigation(const std::string& url, std::string_view transition);

    // One message of the in-page recorder (JSON: kind click, change or enter, the element's locators,
    // its frame path, the value; or kind otherSiteFrame, the user's focus gone into a frame the recorder
    // cannot reach, which gives a note). A message that cannot be read gives only a note.
    RecordedBatch recorderMessage(std::string_view payload);

    // The page opened a new tab or window (at url, when already known): a note, since a script acts in
    // one tab and the steps taken in the new one are not recorded.
    RecordedBatch newTab(const std::string& url);

private:
    RecordedBatch first(RecordedBatch batch); // puts the implicit wait before the first step
    RecordedBatch messageSteps(std::string_view payload);

    bool begun_ = false;
    std::vector<std::string> frames_; // ids of the frames the script has switched into, outermost first
};

} // namespace zelvane::script
