#include "script/detail/import_rules.h"

#include <cmath>

namespace zelvane::script::detail {

namespace {

constexpr int kScrollStep = 300; // pixels one PAGE_DOWN scrolls (the runner's scrollBy)

constexpr std::array kDevToolsRules{
    mapped("setViewport", atSetWindowSize, Content::Viewport),
    mapped("navigate", atOpenWebAddress, Content::Url),
    onElement("click", atClick, Content::Empty),
    onElement("doubleClick", atClick, Content::Empty, "replayed as a single click"),
    onElement("change", atSendKey, Content::Value),
    mapped("keyDown", atSendKey, Content::KeyDown),
    // The key press is replayed whole by its keyDown.
    mapped("keyUp", kNone, Content::Empty),
    mapped("scroll", atPageDown, Content::Scroll),
    waitFor("waitForElement"),
    leftOut("hover", "no action moves the mouse"),
    leftOut("close", "closing the page has no action (ExitBrowser would stop the profile)"),
    leftOut("waitForExpression", "no action waits for an expression"),
    leftOut("customStep", "custom steps are not known here"),
    leftOut("emulateNetworkConditions", "no action emulates network conditions"),
};

// The tag a selector ends on, as far as a CSS or XPath alternative tells: used to see whether a text
// selector names a link.
bool endsOnLink(const Locator& locator) {
    std::string_view v = locator.value;
    while (!v.empty() && (v.back() == ' '))
        v.remove_suffix(1);
    if (locator.kind == LocatorKind::XPath) {
        const size_t slash = v.rfind('/');
        if (slash == std::string_view::npos)
            return false;
        std::string_view last = v.substr(slash + 1);
        return last == "a" || last.starts_with("a[");
    }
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
        return {{}, "no selectors"};
    std::vector<Locator> locators;
    bool shadowPath = false;
    for (const Json& alternative : *it) {
        const Json* single = &alternative;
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
    for (const Locator& locator : locators)
        onLink = onLink || endsOnLink(locator);
    FindAttempt best = bestFindStep(locators, onLink, kDevToolsPreference);
    if (best.step)
        return best;
    std::string reasons = std::move(best.refused);
    if (shadowPath)
        reasons += std::string(reasons.empty() ? "" : "; ") + "selector paths through shadow roots have no find step";
    best.refused = "no usable selector (" + (reasons.empty() ? std::string("none readable") : reasons) + ")";
    return best;
}

class DevToolsReader {
public:
    explicit DevToolsReader(ImportResult& result) : result_(result) {}

    void read(const Json& root) {
        const Json& steps = root["steps"];
        for (size_t i = 0; i < steps.size(); ++i)
            readStep(steps[i], i + 1);
    }

private:
    void readStep(const Json& step, size_t index) {
        const std::string kind = stringMember(step, "type");
        StepSink sink(result_, index, kind.empty() ? std::string("?") : kind);
        if (!step.is_object())
            return sink.leaveOut("not a step object");
        const StepRule* rule = ruleFor(kDevToolsRules, kind);
        if (!rule)
            return sink.leaveOut(kind.empty() ? "no step type" : "unknown step type");
        if (!rule->leftOut.empty())
            return sink.leaveOut(std::string(rule->leftOut));
        const std::string target = stringMember(step, "target");
        if (!target.empty() && target != "main")
            return sink.leaveOut("acts in another tab or window ('" + target + "')");
        auto frame = step.find("frame");
        if (frame != step.end() && frame->is_array() && !frame->empty())
            return sink.leaveOut("acts inside a frame given by position; SwitchToFrame needs the frame's id");
        if (rule->before)
            sink.add(*rule->before, content(rule->beforeContent, step, sink));
        if (rule->find) {
            FindAttempt found = devToolsFind(step);
            if (!found.step)
                return sink.leaveOut(found.refused);
            if (found.madeOf == LocatorKind::Text)
                sink.partly("text selector matched as an element whose own text is that text");
            sink.add(std::move(*found.step));
        }
        if (kind == "click" || kind == "doubleClick") {
            const std::string button = stringMember(step, "button");
            if (!button.empty() && button != "primary")
                return sink.leaveOut("a " + button + " button click has no action");
        }
        if (rule->action) {
            ActionType action = *rule->action;
            std::string text = content(rule->content, step, sink, &action);
            if (sink.leftOut())
                return;
            sink.add(action, std::move(text));
        }
        if (!rule->partly.empty())
            sink.partly(std::string(rule->partly));
        if (kind == "waitForElement")
            for (const char* member : {"operator", "count", "visible", "attributes", "properties"})
                if (step.contains(member)) {
                    sink.partly("only waits until the element is present ('" + std::string(member) +
                                "' is not checked)");
                    break;
                }
        if (kind == "setViewport" && (isTrue(step, "isMobile") || isTrue(step, "hasTouch")))
            sink.partly("mobile and touch emulation are not kept");
    }

    std::string content(Content what, const Json& step, StepSink& sink, ActionType* action = nullptr) {
        switch (what) {
        case Content::Url: {
            std::string url = stringMember(step, "url");
            if (url.empty())
                sink.leaveOut("no url");
            lastScrollY_ = 0;
            return url;
        }
        case Content::Value:
            return stringMember(step, "value");
        case Content::Viewport: {
            auto width = numberMember(step, "width");
            auto height = numberMember(step, "height");
            if (!width || !height || *width < 1 || *height < 1) {
                sink.leaveOut("no width and height");
                return {};
            }
            return wholeText(*width) + "," + wholeText(*height);
        }
        case Content::KeyDown: {
            const std::string key = stringMember(step, "key");
            if (auto text = keyText(key, false))
                return std::string(*text);
            sink.leaveOut("the key '" + key + "' has no typed form here");
            return {};
        }
        case Content::Scroll: {
            if (step.contains("selectors")) {
                sink.leaveOut("scrolling inside an element has no action");
                return {};
            }
            auto y = numberMember(step, "y");
            if (!y) {
                // Without a position the flow scrolled to wherever the page ends.
                *action = atEnd;
                return "1";
            }
            if (*y <= lastScrollY_) {
                sink.leaveOut("scrolling up or sideways has no action");
                return {};
            }
            const double distance = *y - lastScrollY_;
            lastScrollY_ = *y;
            return wholeText(std::ceil(distance / kScrollStep));
        }
        case Content::WaitTimeout: {
            auto timeout = numberMember(step, "timeout");
            return timeout && *timeout >= 0 ? wholeText(*timeout) : std::string(kDefaultWaitMs);
        }
        default:
            return {};
        }
    }

    ImportResult& result_;
    double lastScrollY_ = 0;
};

} // namespace

void readDevTools(const Json& root, ImportResult& result) {
    DevToolsReader(result).read(root);
}

} // namespace zelvane::script::detail
