/*
 * Turns the in-page recorder's reports and the browser's navigation events into script steps and
 * notes, each call returning one RecordedBatch for the host to append. start, topNavigation and
 * recorderMessage pass their batch through first, which puts the Implicit waiting step before the
 * first step of the recording, so begun_ is set once per RecordingRules; newTab gives only a note
 * and does not pass through first. frames_ holds the frame path of the recorded steps: start and
 * topNavigation empty it, and each element message whose frames all have unique ids replaces it.
 */
#include "script/recording_rules.h"

#include "base/json_read.h"
#include "script/detail/find_step.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace zelvane::script {

namespace {

using nlohmann::json;
using enum ActionType;
using detail::Locator;
using detail::LocatorKind;

// Empty when the member is missing or not a string, so callers test a missing value with empty().
std::string text(const json& object, const char* member) {
    auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// False unless the member exists and is the JSON boolean true; a string "true" or the number 1
// counts as false.
bool flag(const json& object, const char* member) {
    auto it = object.find(member);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// rfind at position 0 only tests the prefix, case as written; about:blank, a new tab page or any
// other scheme is not a web address.
bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// An element's id unique in its document, else the unique text of a link, else the recorder's XPath
// (unique in the document by construction).
constexpr std::array<detail::LocatorRank, 3> kRecorderPreference{{
    {LocatorKind::Id, 0},
    {LocatorKind::LinkText, 1},
    {LocatorKind::XPath, 2},
}};

// The find step for an element the recorder reported, of the locators it found unique.
Step findStep(const json& element) {
    // Locators are gathered in the order of preference: an id only when the recorder found it
    // unique, a link text only for an a element whose text is unique.
    std::vector<Locator> locators;
    const std::string id = text(element, "id");
    if (!id.empty() && flag(element, "idUnique"))
        locators.push_back({LocatorKind::Id, id});
    const std::string linkText = text(element, "linkText");
    if (text(element, "tag") == "a" && !linkText.empty() && flag(element, "linkTextUnique"))
        locators.push_back({LocatorKind::LinkText, linkText});
    // The XPath is always added as the last resort, so the list is never empty; without an "xpath"
    // member its value is empty, and callers read a find step with empty content as no locator.
    locators.push_back({LocatorKind::XPath, text(element, "xpath")});
    // bestFindStep chooses among the gathered locators by the ranks of kRecorderPreference.
    return *detail::bestFindStep(locators, false, kRecorderPreference).step;
}

// A step is named in notes by its locator text, which is the find step's content.
std::string describe(const Step& find) {
    return find.content;
}

} // namespace

// Only the first batch that carries steps gets the wait; a batch of notes alone leaves begun_
// false. Example: start("about:blank") adds no step, so a later click's batch begins with Implicit
// waiting 10000, then the find, then Click.
RecordedBatch RecordingRules::first(RecordedBatch batch) {
    if (!begun_ && !batch.steps.empty()) {
        begun_ = true;
        batch.steps.insert(batch.steps.begin(), {atImplicitWaiting, kRecordedImplicitWaitMs});
    }
    return batch;
}

RecordedBatch RecordingRules::start(const std::string& url) {
    RecordedBatch batch;
    // A new recording has no frame context, so the first message's frame path is compared against
    // an empty one and always counts as deeper.
    frames_.clear();
    if (isWebAddress(url))
        batch.steps.push_back({atOpenWebAddress, url});
    return first(std::move(batch));
}

RecordedBatch RecordingRules::topNavigation(const std::string& url, std::string_view transition) {
    RecordedBatch batch;
    // The top document was replaced, so any frames the script had switched into are gone.
    frames_.clear();
    // Transitions the user asked for in the browser's own interface; "link", "form_submit",
    // "auto_subframe", "manual_subframe" and the rest follow from steps already recorded.
    static constexpr std::array<std::string_view, 4> kTyped = {"typed", "auto_bookmark", "generated", "keyword"};
    // A typed-like transition gives a step only for an http(s) address; any other address, such as
    // about:blank, gives a note carrying the address.
    if (std::find(kTyped.begin(), kTyped.end(), transition) != kTyped.end()) {
        if (isWebAddress(url))
            batch.steps.push_back({atOpenWebAddress, url});
        else
            batch.notes.push_back({NoticeId::TypedNotWebAddress, {url}});
    } else if (transition == "reload") {
        // A reload replays as Refresh with empty content; every transition not handled here adds
        // nothing.
        batch.steps.push_back({atRefresh, ""});
    }
    return first(std::move(batch));
}

RecordedBatch RecordingRules::newTab(const std::string& url) {
    RecordedBatch batch;
    // Not passed through first, so this batch never adds the implicit wait and does not count as
    // the first step.
    batch.notes.push_back(isWebAddress(url) ? Notice{NoticeId::NewTabAt, {url}} : Notice{NoticeId::NewTab});
    return batch;
}

RecordedBatch RecordingRules::recorderMessage(std::string_view payload) {
    // Element messages count toward the first step like any other batch with steps.
    return first(messageSteps(payload));
}

RecordedBatch RecordingRules::messageSteps(std::string_view payload) {
    RecordedBatch batch;
    // The payload is parsed only when base::jsonNestingWithin accepts it, and without exceptions;
    // otherwise the value is discarded, has no kind and ends in the unreadable note.
    const json message =
        base::jsonNestingWithin(payload) ? json::parse(payload, nullptr, false) : json(json::value_t::discarded);
    const std::string kind = message.is_object() ? text(message, "kind") : std::string{};
    // An otherSiteFrame message describes the frame element itself; it gives a note naming the
    // frame by its chosen locator, never a step, and leaves frames_ as it is.
    if (kind == "otherSiteFrame") {
        const Step frame = findStep(message);
        batch.notes.push_back(frame.content.empty() ? Notice{NoticeId::OtherSiteFrameNoLocator}
                                                    : Notice{NoticeId::OtherSiteFrame, {frame.content}});
        return batch;
    }
    // Any other kind, or a message that is not an object (kind empty), gives only the unreadable
    // note.
    if (kind != "click" && kind != "change" && kind != "enter") {
        batch.notes.push_back({NoticeId::UnreadableRecorderMessage});
        return batch;
    }
    const Step find = findStep(message);
    // Without a usable locator the whole message is dropped, click or typing included, with a note
    // naming its kind.
    if (find.content.empty()) {
        batch.notes.push_back({NoticeId::NoLocator, {kind}});
        return batch;
    }

    // Frames: the script can only go deeper, one frame (by id) a step.
    auto frames = message.find("frames");
    // A missing frames array drops the step with a note; an empty array means the top document.
    if (frames == message.end() || !frames->is_array()) {
        batch.notes.push_back({NoticeId::OtherSiteFrameStep, {kind, describe(find)}});
        return batch;
    }
    std::vector<std::string> path;
    for (const auto& frame : *frames) {
        const std::string id = frame.is_object() ? text(frame, "id") : std::string{};
        // A switch step selects a frame by id, so every frame on the path needs a unique one; a
        // single frame without it drops the whole message.
        if (id.empty() || !flag(frame, "idUnique")) {
            batch.notes.push_back({NoticeId::FrameWithoutUniqueId, {kind, describe(find)}});
            return batch;
        }
        path.push_back(id);
    }
    // Deeper means the path starts with frames_. Example: frames_ {a} and path {a, b} give one
    // switch to b; path {a} gives none; path {c} or {} is not deeper and gives the OuterDocument
    // note.
    const bool deeper = path.size() >= frames_.size() && std::equal(frames_.begin(), frames_.end(), path.begin());
    if (deeper) {
        for (std::size_t i = frames_.size(); i < path.size(); ++i)
            batch.steps.push_back({atSwitchToFrame, path[i]});
    } else {
        batch.notes.push_back({NoticeId::OuterDocument, {describe(find)}});
    }
    // frames_ takes the element's path whether or not it was deeper, so the next message is
    // compared against it; the find and action steps below are added in both cases.
    frames_ = path;

    batch.steps.push_back(find);
    // A click needs no value; change and enter go on to typing.
    if (kind == "click") {
        batch.steps.push_back({atClick, ""});
        return batch;
    }
    // A password field's value is not written into the script: the Send key step has empty content
    // and a note names the field.
    if (flag(message, "password")) {
        batch.steps.push_back({atSendKey, ""});
        batch.notes.push_back(
            {kind == "enter" ? NoticeId::PasswordFieldEnter : NoticeId::PasswordField, {describe(find)}});
        return batch;
    }
    std::string value = text(message, "value");
    // Example: value "abc" with kind enter gives Send key "abc\n"; with kind change, "abc".
    if (kind == "enter")
        value += "\n";
    batch.steps.push_back({atSendKey, value});
    return batch;
}

} // namespace zelvane::script
