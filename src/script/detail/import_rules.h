#pragma once
// Internal to the foreign importers: what the DevTools Recorder and Selenium IDE readers share (locator
// reading and find steps, typed keys, the shape of a step rule, lenient JSON members, the output of one
// source step) and the readers' entry points.

#include "script/detail/find_step.h"
#include "script/foreign_import.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvane::script::detail {

using Json = nlohmann::ordered_json;

using enum ActionType;
inline constexpr std::optional<ActionType> kNone;   // no action for this part of a rule
constexpr std::string_view kDefaultWaitMs = "5000"; // the DevTools Recorder's own default timeout

// ---- locators --------------------------------------------------------------------------------------

// Selenium IDE locators: "kind=value".
inline constexpr std::array<LocatorPrefix, 7> kSideLocators{{
    {"id=", LocatorKind::Id},
    {"xpath=", LocatorKind::XPath},
    {"linkText=", LocatorKind::LinkText},
    {"link=", LocatorKind::LinkText},
    {"partialLinkText=", LocatorKind::PartialLinkText},
    {"css=", LocatorKind::Css},
    {"name=", LocatorKind::Name},
}};

// DevTools Recorder selectors: a prefix names the kind, no prefix is CSS.
inline constexpr std::array<LocatorPrefix, 4> kDevToolsSelectors{{
    {"xpath/", LocatorKind::XPath},
    {"text/", LocatorKind::Text},
    {"aria/", LocatorKind::Aria},
    {"pierce/", LocatorKind::Pierce},
}};

// Among a DevTools step's selectors: an id, then XPath (as exact as the Recorder's own), a link's text,
// then the looser translations. Selenium IDE takes its target, then its alternatives, in their order.
inline constexpr std::array<LocatorRank, 7> kDevToolsPreference{{
    {LocatorKind::Id, 0},
    {LocatorKind::XPath, 1},
    {LocatorKind::LinkText, 2},
    {LocatorKind::PartialLinkText, 3},
    {LocatorKind::Name, 3},
    {LocatorKind::Css, 4},
    {LocatorKind::Text, 5},
}};

// ---- keys ------------------------------------------------------------------------------------------

// A key as typed text: Enter as a line break (the runner sends it as Enter), the others as the WebDriver
// key code points (U+E0xx), which the runner's SendKey passes through unchanged.
std::optional<std::string_view> keyText(std::string_view name, bool side);

// ---- step rules ------------------------------------------------------------------------------------

// Where an action's content comes from.
enum class Content {
    Empty,
    Url,         // DevTools "url"; Selenium target resolved against the project URL
    Value,       // DevTools "value"; Selenium value with ${KEY_...} replaced
    Viewport,    // DevTools width and height as "w,h"
    WindowSize,  // Selenium "WxH" as "w,h"
    KeyDown,     // DevTools "key"
    Scroll,      // DevTools y: PAGE_DOWN times, or END
    WaitTimeout, // DevTools "timeout" / Selenium value, in ms
    PauseMs,     // Selenium target (or value) in ms
    Script,      // Selenium target
    FrameId,     // Selenium frame locator by id
};

struct StepRule {
    std::string_view kind;
    std::optional<ActionType> before; // an action before the find step
    Content beforeContent = Content::Empty;
    bool find = false; // a find step from the step's locator
    std::optional<ActionType> action;
    Content content = Content::Empty;
    std::optional<NoticeId> partly;  // mapped, but with this difference
    std::optional<NoticeId> leftOut; // not mapped, for this reason
};

// The four shapes a rule takes.
constexpr StepRule mapped(std::string_view kind, std::optional<ActionType> action, Content content,
                          std::optional<NoticeId> partly = {}) {
    return {kind, kNone, Content::Empty, false, action, content, partly, {}};
}
constexpr StepRule onElement(std::string_view kind, ActionType action, Content content,
                             std::optional<NoticeId> partly = {}) {
    return {kind, kNone, Content::Empty, true, action, content, partly, {}};
}
constexpr StepRule waitFor(std::string_view kind, std::optional<NoticeId> partly = {}) {
    return {kind, atImplicitWaiting, Content::WaitTimeout, true, kNone, Content::Empty, partly, {}};
}
constexpr StepRule leftOut(std::string_view kind, NoticeId why) {
    return {kind, kNone, Content::Empty, false, kNone, Content::Empty, {}, why};
}

template <size_t N> const StepRule* ruleFor(const std::array<StepRule, N>& rules, std::string_view kind) {
    for (const StepRule& rule : rules)
        if (rule.kind == kind)
            return &rule;
    return nullptr;
}

// ---- JSON members ----------------------------------------------------------------------------------

// The member's text; empty when it is missing or not a string (or object is not an object).
std::string stringMember(const Json& object, const char* name);

// True only for a JSON true: the file is outside text, so a member of another type is not an error.
bool isTrue(const Json& object, const char* name);

// The member's number when it is finite and within +-1e9, so it converts to a whole number safely.
std::optional<double> numberMember(const Json& object, const char* name);

// The value rounded to a whole number, in decimal.
std::string wholeText(double value);

// ---- output ----------------------------------------------------------------------------------------

// The output of one source step: its steps, and at most one warning.
class StepSink {
public:
    StepSink(ImportResult& result, size_t index, std::string kind)
        : result_(result), index_(index), kind_(std::move(kind)) {}

    void add(ActionType type, std::string content) { steps_.push_back({type, std::move(content)}); }
    void add(Step step) { steps_.push_back(std::move(step)); }

    // The step is left out whole: nothing it produced so far is kept, and the reasons replace any notes.
    void leaveOut(std::vector<Notice> why) {
        steps_.clear();
        why_ = std::move(why);
        left_ = true;
    }
    void leaveOut(Notice why) { leaveOut(std::vector<Notice>{std::move(why)}); }
    void partly(Notice why) {
        if (!left_)
            why_.push_back(std::move(why));
    }
    bool leftOut() const { return left_; }

    ~StepSink() {
        const size_t rows = steps_.size();
        for (Step& step : steps_)
            result_.steps.push_back(std::move(step));
        if (why_.empty())
            return;
        // Left out is said only of a step that gave no row.
        const WarningKind category = rows == 0 ? WarningKind::LeftOut : kindOfImported(why_);
        std::string english = joinNotices(why_, Language::English);
        result_.warnings.push_back({index_, kind_, std::move(english), std::move(why_), category, rows});
    }

private:
    ImportResult& result_;
    size_t index_;
    std::string kind_;
    std::vector<Step> steps_;
    std::vector<Notice> why_;
    bool left_ = false;
};

// ---- readers ---------------------------------------------------------------------------------------

// Nothing is imported, for this reason (error in English, failure as the notice).
void fail(ImportResult& result, Notice why);

// Appends the recording's steps and warnings to result (root has a "steps" array).
void readDevTools(const Json& root, ImportResult& result);

// Appends the steps and warnings of the test named testName (empty: the first) to result, or sets
// result.error when there is no such test (root has a "tests" array). A ${name} in a typed value that known
// knows is kept without a warning.
void readSide(const Json& root, std::string_view testName, const KnownVariable& known, ImportResult& result);

} // namespace zelvane::script::detail
