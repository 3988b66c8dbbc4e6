/*
 * Converts a DevTools Recorder recording's "steps" array, in order, into script steps.
 * DevToolsReader::readStep looks up each step's "type" in kDevToolsRules and checks the step's tab
 * and frame. It then adds an optional step before the find, a find step chosen among the
 * selectors, and the action with its content. A StepSink for each source step collects that output
 * and its notices, and hands them to the ImportResult when it goes out of scope, so every early
 * return still reports the step. The reader carries the last scroll position from step to step to
 * turn absolute positions into PAGE_DOWN counts.
 */
#include "script/detail/import_rules.h"

#include <cmath>

namespace zelvane::script::detail {

namespace {

// Worked case: scrolling from y 0 to y 700 gives ceil(700/300) = 3 presses.
constexpr int kScrollStep = 300; // pixels one PAGE_DOWN scrolls (the runner's scrollBy)

// ruleFor takes the first rule whose kind matches, and a type missing from the table is left out
// as UnknownStepType.
constexpr std::array kDevToolsRules{
    mapped("setViewport", atSetWindowSize, Content::Viewport),
    mapped("navigate", atOpenWebAddress, Content::Url),
    onElement("click", atClick, Content::Empty),
    onElement("doubleClick", atClick, Content::Empty, NoticeId::ReplayedAsSingleClick),
    onElement("change", atSendKey, Content::Value),
    mapped("keyDown", atSendKey, Content::KeyDown),
    // The key press is replayed whole by its keyDown.
    mapped("keyUp", kNone, Content::Empty),
    mapped("scroll", atPageDown, Content::Scroll),
    waitFor("waitForElement"),
    leftOut("hover", NoticeId::NoMouseMove),
    leftOut("close", NoticeId::ClosePageNoAction),
    leftOut("waitForExpression", NoticeId::NoExpressionWait),
    leftOut("customStep", NoticeId::CustomStepUnknown),
    leftOut("emulateNetworkConditions", NoticeId::NoNetworkEmulation),
};

// The tag a selector ends on, as far as a CSS or XPath alternative tells: used to see whether a text
// selector names a link.
bool endsOnLink(const Locator& locator) {
    std::string_view v = locator.value;
    while (!v.empty() && (v.back() == ' '))
        v.remove_suffix(1);
    // For XPath, the step after the last '/' is tested. "//div/a[2]" ends on "a[2]", a link, and a
    // path with no '/' counts as no link.
    if (locator.kind == LocatorKind::XPath) {
        const size_t slash = v.rfind('/');
        if (slash == std::string_view::npos)
            return false;
        std::string_view last = v.substr(slash + 1);
        return last == "a" || last.starts_with("a[");
    }
    // For CSS, the compound after the last blank or '>' is tested. "nav > a.menu" is a link, while
    // "abbr" is not, because the character after 'a' must be '.', '[', '#' or ':'.
    if (locator.kind == LocatorKind::Css) {
        const size_t cut = v.find_last_of(" >");
        std::string_view last = cut == std::string_view::npos ? v : v.substr(cut + 1);
        return last == "a" || (last.size() > 1 && last[0] == 'a' &&
                               (last[1] == '.' || last[1] == '[' || last[1] == '#' || last[1] == ':'));
    }
    return false;
}

// The best find step among a DevTools step's "selectors": each alternative is a string or a list of
// strings (a path through shadow roots, which WebDriver's finds cannot follow).
FindAttempt devToolsFind(const Json& step) {
    auto it = step.find("selectors");
    if (it == step.end() || !it->is_array() || it->empty())
        return {{}, {{NoticeId::NoSelectors}}};
    std::vector<Locator> locators;
    bool shadowPath = false;
    for (const Json& alternative : *it) {
        const Json* single = &alternative;
        // A one-element list is used as its single selector. A longer list is a shadow-root path,
        // skipped but noted for the refusal, and an empty list is skipped without a note.
        if (alternative.is_array()) {
            if (alternative.size() != 1) {
                shadowPath = shadowPath || alternative.size() > 1;
                continue;
            }
            single = &alternative[0];
        }
        if (!single->is_string())
            continue;
        locators.push_back(readLocator(single->get_ref<const std::string&>(), kDevToolsSelectors, LocatorKind::Css));
    }
    bool onLink = false;
    // One alternative ending on a link is enough to treat the whole step as a link, so that
    // findStep can make a text selector link text.
    for (const Locator& locator : locators)
        onLink = onLink || endsOnLink(locator);
    FindAttempt best = bestFindStep(locators, onLink, kDevToolsPreference);
    if (best.step)
        return best;
    // When every alternative was skipped, for example all of them shadow paths or non-strings,
    // bestFindStep gives no reasons. The shadow-path note or NoneReadable then explains why, and
    // all reasons are wrapped in one NoUsableSelector notice.
    std::vector<Notice> reasons = std::move(best.refused);
    if (shadowPath)
        reasons.push_back({NoticeId::ShadowRootPaths});
    if (reasons.empty())
        reasons.push_back({NoticeId::NoneReadable});
    best.refused = {{NoticeId::NoUsableSelector, {std::move(reasons)}}};
    return best;
}

class DevToolsReader {
public:
    explicit DevToolsReader(ImportResult& result) : result_(result) {}

    void read(const Json& root) {
        // Relies on root holding a "steps" array, as readDevTools requires. Steps are numbered
        // from 1 in the warnings.
        const Json& steps = root["steps"];
        for (size_t i = 0; i < steps.size(); ++i)
            readStep(steps[i], i + 1);
    }

private:
    void readStep(const Json& step, size_t index) {
        const std::string kind = stringMember(step, "type");
        // The sink is built before any check so that every return below, including a leaveOut, is
        // reported by its destructor. A missing type shows as "?".
        StepSink sink(result_, index, kind.empty() ? std::string("?") : kind);
        if (!step.is_object())
            return sink.leaveOut({NoticeId::NotStepObject});
        const StepRule* rule = ruleFor(kDevToolsRules, kind);
        if (!rule)
            return sink.leaveOut({kind.empty() ? NoticeId::NoStepType : NoticeId::UnknownStepType});
        if (rule->leftOut)
            return sink.leaveOut({*rule->leftOut});
        const std::string target = stringMember(step, "target");
        if (!target.empty() && target != "main")
            return sink.leaveOut({NoticeId::OtherTab, {target}});
        auto frame = step.find("frame");
        if (frame != step.end() && frame->is_array() && !frame->empty())
            return sink.leaveOut({NoticeId::FrameByPosition});
        // Only the waitFor rules have a step before the find. For example, waitForElement with
        // timeout 2000 gives an implicit wait of "2000", then the find step.
        if (rule->before)
            sink.add(*rule->before, content(rule->beforeContent, step, sink));
        if (rule->find) {
            FindAttempt found = devToolsFind(step);
            if (!found.step)
                return sink.leaveOut(found.refused);
            if (found.madeOf == LocatorKind::Text)
                sink.partly({NoticeId::TextSelectorOwnText});
            sink.add(std::move(*found.step));
        }
        if (kind == "click" || kind == "doubleClick") {
            const std::string button = stringMember(step, "button");
            // This check comes after the find step is added, but leaveOut clears that step, so a
            // right click gives no rows.
            if (!button.empty() && button != "primary")
                return sink.leaveOut({NoticeId::ButtonClickNoAction, {button}});
        }
        if (rule->action) {
            ActionType action = *rule->action;
            // content may switch the action (a scroll with no y becomes atEnd) or leave the step
            // out. The step is still returned in that case, so leftOut is checked before anything
            // is added.
            std::string text = content(rule->content, step, sink, &action);
            if (sink.leftOut())
                return;
            sink.add(action, std::move(text));
        }
        if (rule->partly)
            sink.partly({*rule->partly});
        if (kind == "waitForElement")
            for (const char* member : {"operator", "count", "visible", "attributes", "properties"})
                if (step.contains(member)) {
                    sink.partly({NoticeId::WaitsForPresenceOnly, {member}});
                    break;
                }
        if (kind == "setViewport" && (isTrue(step, "isMobile") || isTrue(step, "hasTouch")))
            sink.partly({NoticeId::NoMobileEmulation});
    }

    // Only Content::Scroll writes through action. The table uses Scroll only as an action's
    // content, and for an action's content readStep passes the pointer.
    std::string content(Content what, const Json& step, StepSink& sink, ActionType* action = nullptr) {
        switch (what) {
        case Content::Url: {
            std::string url = stringMember(step, "url");
            if (url.empty())
                sink.leaveOut({NoticeId::NoUrl});
            // A navigation opens a new page, so later scroll distances are measured from the top
            // again.
            lastScrollY_ = 0;
            return url;
        }
        case Content::Value:
            return stringMember(step, "value");
        case Content::Viewport: {
            auto width = numberMember(step, "width");
            auto height = numberMember(step, "height");
            // A missing or non-finite size, one beyond 1e9, or one below 1 leaves the step out.
            // Otherwise 1280.4 by 720 gives "1280,720".
            if (!width || !height || *width < 1 || *height < 1) {
                sink.leaveOut({NoticeId::NoWidthAndHeight});
                return {};
            }
            return wholeText(*width) + "," + wholeText(*height);
        }
        case Content::KeyDown: {
            const std::string key = stringMember(step, "key");
            if (auto text = keyText(key, false))
                return std::string(*text);
            sink.leaveOut({NoticeId::KeyNotTyped, {key}});
            return {};
        }
        case Content::Scroll: {
            if (step.contains("selectors")) {
                sink.leaveOut({NoticeId::ScrollInElement});
                return {};
            }
            auto y = numberMember(step, "y");
            if (!y) {
                // Without a position the flow scrolled to wherever the page ends.
                *action = atEnd;
                return "1";
            }
            // Only downward scrolls are kept; going back to y 500 after y 700, or staying at the
            // same y, leaves the step out.
            if (*y <= lastScrollY_) {
                sink.leaveOut({NoticeId::ScrollUpOrSideways});
                return {};
            }
            // Worked case: from y 300 to y 1000 the distance is 700, which gives ceil(2.33) = "3".
            const double distance = *y - lastScrollY_;
            lastScrollY_ = *y;
            return wholeText(std::ceil(distance / kScrollStep));
        }
        case Content::WaitTimeout: {
            auto timeout = numberMember(step, "timeout");
            // A missing, out-of-range or negative timeout falls back to kDefaultWaitMs.
            return timeout && *timeout >= 0 ? wholeText(*timeout) : std::string(kDefaultWaitMs);
        }
        default:
            return {};
        }
    }

    ImportResult& result_;
    // Kept for the whole recording, because each readDevTools call builds one reader.
    double lastScrollY_ = 0;
};

} // namespace

void readDevTools(const Json& root, ImportResult& result) {
    DevToolsReader(result).read(root);
}

} // namespace zelvane::script::detail
