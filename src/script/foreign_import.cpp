#include "script/foreign_import.h"

#include "platform/json_read.h"
#include "platform/text_util.h"
#include "script/action_catalogue.h"
#include "script/action_list.h"
#include "script/css_xpath.h"

#include <array>
#include <cmath>
#include <span>

namespace zelvane::script {

using Json = nlohmann::ordered_json;

namespace {

constexpr int kNone = -1;                           // no action for this part of a rule
constexpr int kScrollStep = 300;                    // pixels one PAGE_DOWN scrolls (the runner's scrollBy)
constexpr std::string_view kDefaultWaitMs = "5000"; // the DevTools Recorder's own default timeout

// ---- locators --------------------------------------------------------------------------------------

enum class LocatorKind { Id, XPath, LinkText, PartialLinkText, Css, Name, Text, Aria, Pierce, Unknown };

struct LocatorPrefix {
    std::string_view prefix;
    LocatorKind kind;
};

// Selenium IDE locators: "kind=value".
constexpr std::array<LocatorPrefix, 7> kSideLocators{{
    {"id=", LocatorKind::Id},
    {"xpath=", LocatorKind::XPath},
    {"linkText=", LocatorKind::LinkText},
    {"link=", LocatorKind::LinkText},
    {"partialLinkText=", LocatorKind::PartialLinkText},
    {"css=", LocatorKind::Css},
    {"name=", LocatorKind::Name},
}};

// DevTools Recorder selectors: a prefix names the kind, no prefix is CSS.
constexpr std::array<LocatorPrefix, 4> kDevToolsSelectors{{
    {"xpath/", LocatorKind::XPath},
    {"text/", LocatorKind::Text},
    {"aria/", LocatorKind::Aria},
    {"pierce/", LocatorKind::Pierce},
}};

struct Locator {
    LocatorKind kind = LocatorKind::Unknown;
    std::string value;
};

Locator readLocator(std::string_view text, std::span<const LocatorPrefix> prefixes, LocatorKind otherwise) {
    for (const LocatorPrefix& p : prefixes)
        if (text.starts_with(p.prefix))
            return {p.kind, std::string(text.substr(p.prefix.size()))};
    return {otherwise, std::string(text)};
}

// How a find step is made of a locator; rank orders the alternatives of one DevTools step (lower wins).
struct FindAttempt {
    std::optional<ImportStep> step;
    std::string refused; // why no find step, when step is empty
    int rank = 99;
};

FindAttempt findStep(const Locator& locator, bool onLink) {
    switch (locator.kind) {
    case LocatorKind::Id:
        return {ImportStep{atFindElementByID, locator.value}, {}, 0};
    case LocatorKind::XPath:
        return {ImportStep{atFindElementByXPath, locator.value}, {}, 1};
    case LocatorKind::LinkText:
        return {ImportStep{atFindElementByLinkText, locator.value}, {}, 2};
    case LocatorKind::Text:
        if (onLink)
            return {ImportStep{atFindElementByLinkText, locator.value}, {}, 2};
        // An element whose own text is the text: close to what the Recorder matched, but not the same.
        return {ImportStep{atFindElementByXPath, "//*[text()[normalize-space()=" + xpathLiteral(locator.value) + "]]"},
                {},
                5};
    case LocatorKind::PartialLinkText:
        return {
            ImportStep{atFindElementByXPath, "//a[contains(normalize-space(.)," + xpathLiteral(locator.value) + ")]"},
            {},
            3};
    case LocatorKind::Name:
        return {ImportStep{atFindElementByXPath, "//*[@name=" + xpathLiteral(locator.value) + "]"}, {}, 3};
    case LocatorKind::Css: {
        if (auto id = cssIdOnly(locator.value))
            return {ImportStep{atFindElementByID, *id}, {}, 0};
        CssConversion converted = cssToXPath(locator.value);
        if (converted.xpath.empty())
            return {{}, "CSS '" + locator.value + "' not converted: " + converted.reason};
        return {ImportStep{atFindElementByXPath, converted.xpath}, {}, 4};
    }
    case LocatorKind::Aria:
        return {{}, "ARIA selectors have no find step"};
    case LocatorKind::Pierce:
        return {{}, "shadow-piercing selectors have no find step"};
    case LocatorKind::Unknown:
        break;
    }
    return {{}, "unknown locator '" + locator.value + "'"};
}

// ---- keys ------------------------------------------------------------------------------------------

// A key as typed text: Enter as a line break (the runner sends it as Enter), the others as the WebDriver
// key code points (U+E0xx), which the runner's SendKey passes through unchanged.
struct KeyName {
    std::string_view devtools; // KeyboardEvent.key
    std::string_view side;     // Selenium IDE ${KEY_...} name
    std::string_view text;
};

constexpr std::array<KeyName, 14> kKeys{{
    {"Enter", "KEY_ENTER", "\n"},
    {"Tab", "KEY_TAB", "\xEE\x80\x84"},
    {"Backspace", "KEY_BACKSPACE", "\xEE\x80\x83"},
    {"Backspace", "KEY_BKSP", "\xEE\x80\x83"},
    {"Escape", "KEY_ESC", "\xEE\x80\x8C"},
    {"Escape", "KEY_ESCAPE", "\xEE\x80\x8C"},
    {"PageUp", "KEY_PAGE_UP", "\xEE\x80\x8E"},
    {"PageDown", "KEY_PAGE_DOWN", "\xEE\x80\x8F"},
    {"End", "KEY_END", "\xEE\x80\x90"},
    {"Home", "KEY_HOME", "\xEE\x80\x91"},
    {"ArrowLeft", "KEY_LEFT", "\xEE\x80\x92"},
    {"ArrowUp", "KEY_UP", "\xEE\x80\x93"},
    {"ArrowRight", "KEY_RIGHT", "\xEE\x80\x94"},
    {"ArrowDown", "KEY_DOWN", "\xEE\x80\x95"},
}};

std::optional<std::string_view> keyText(std::string_view name, bool side) {
    for (const KeyName& key : kKeys)
        if ((side ? key.side : key.devtools) == name)
            return key.text;
    if (!side && name == "Delete")
        return "\xEE\x80\x97";
    if (side && (name == "KEY_DELETE" || name == "KEY_DEL"))
        return "\xEE\x80\x97";
    return std::nullopt;
}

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
    int before = kNone; // an action before the find step
    Content beforeContent = Content::Empty;
    bool find = false; // a find step from the step's locator
    int action = kNone;
    Content content = Content::Empty;
    std::string_view partly;  // not empty: mapped, but with this difference
    std::string_view leftOut; // not empty: not mapped, for this reason
};

// The four shapes a rule takes.
constexpr StepRule mapped(std::string_view kind, int action, Content content, std::string_view partly = {}) {
    return {kind, kNone, Content::Empty, false, action, content, partly, {}};
}
constexpr StepRule onElement(std::string_view kind, int action, Content content, std::string_view partly = {}) {
    return {kind, kNone, Content::Empty, true, action, content, partly, {}};
}
constexpr StepRule waitFor(std::string_view kind, std::string_view partly = {}) {
    return {kind, atImplicitWaiting, Content::WaitTimeout, true, kNone, Content::Empty, partly, {}};
}
constexpr StepRule leftOut(std::string_view kind, std::string_view why) {
    return {kind, kNone, Content::Empty, false, kNone, Content::Empty, {}, why};
}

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

constexpr std::array kSideRules{
    mapped("open", atOpenWebAddress, Content::Url),
    onElement("click", atClick, Content::Empty),
    onElement("clickAt", atClick, Content::Empty, "the offset is not kept"),
    onElement("doubleClick", atClick, Content::Empty, "replayed as a single click"),
    onElement("type", atSendKey, Content::Value),
    onElement("sendKeys", atSendKey, Content::Value),
    mapped("pause", atForcedWaiting, Content::PauseMs),
    mapped("selectFrame", atSwitchToFrame, Content::FrameId),
    mapped("executeScript", atExecuteScript, Content::Script),
    mapped("runScript", atExecuteScript, Content::Script),
    mapped("executeAsyncScript", atExecuteScriptByASync, Content::Script),
    mapped("setWindowSize", atSetWindowSize, Content::WindowSize),
    waitFor("waitForElementPresent"),
    waitFor("waitForElementVisible", "waits until the element is present, not until it is visible"),
    leftOut("mouseOver", "no action moves the mouse"),
    leftOut("select", "no action picks a list option"),
    leftOut("close", "closing the window has no action (ExitBrowser would stop the profile)"),
    leftOut("echo", "no action prints a message"),
};

template <size_t N> const StepRule* ruleFor(const std::array<StepRule, N>& rules, std::string_view kind) {
    for (const StepRule& rule : rules)
        if (rule.kind == kind)
            return &rule;
    return nullptr;
}

std::string stringMember(const Json& object, const char* name) {
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// True only for a JSON true: the file is outside text, so a member of another type is not an error.
bool isTrue(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<double> numberMember(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < -1e9 || value > 1e9)
        return std::nullopt;
    return value;
}

std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

// The output of one source step: its steps, and at most one warning.
class StepSink {
public:
    StepSink(ImportResult& result, size_t index, std::string kind)
        : result_(result), index_(index), kind_(std::move(kind)) {}

    void add(int type, std::string content) { steps_.push_back({type, std::move(content)}); }

    // The step is left out whole: nothing it produced so far is kept, and the reason replaces any notes.
    void leaveOut(std::string why) {
        steps_.clear();
        why_ = std::move(why);
        left_ = true;
    }
    void partly(const std::string& why) {
        if (!left_)
            why_ += (why_.empty() ? "" : "; ") + why;
    }
    bool leftOut() const { return left_; }

    ~StepSink() {
        for (ImportStep& step : steps_)
            result_.steps.push_back(std::move(step));
        if (!why_.empty())
            result_.warnings.push_back({index_, kind_, why_});
    }

private:
    ImportResult& result_;
    size_t index_;
    std::string kind_;
    std::vector<ImportStep> steps_;
    std::string why_;
    bool left_ = false;
};

// ---- DevTools Recorder -----------------------------------------------------------------------------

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
    FindAttempt best;
    std::string reasons;
    for (const Locator& locator : locators) {
        FindAttempt attempt = findStep(locator, onLink);
        if (attempt.step && attempt.rank < best.rank)
            best = std::move(attempt);
        else if (!attempt.step && reasons.find(attempt.refused) == std::string::npos)
            reasons += (reasons.empty() ? "" : "; ") + attempt.refused;
    }
    if (best.step)
        return best;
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
        if (rule->before != kNone)
            sink.add(rule->before, content(rule->beforeContent, step, sink));
        if (rule->find) {
            FindAttempt found = devToolsFind(step);
            if (!found.step)
                return sink.leaveOut(found.refused);
            if (found.rank == 5)
                sink.partly("text selector matched as an element whose own text is that text");
            sink.add(found.step->type, found.step->content);
        }
        if (kind == "click" || kind == "doubleClick") {
            const std::string button = stringMember(step, "button");
            if (!button.empty() && button != "primary")
                return sink.leaveOut("a " + button + " button click has no action");
        }
        if (rule->action != kNone) {
            int action = rule->action;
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

    std::string content(Content what, const Json& step, StepSink& sink, int* action = nullptr) {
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

// ---- Selenium IDE ----------------------------------------------------------------------------------

// The target resolved against the project URL as a browser resolves a link (no dot-segment removal).
std::optional<std::string> resolveUrl(std::string_view base, std::string_view target) {
    const size_t colon = target.find(':');
    const size_t firstSlash = target.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 && (firstSlash == std::string_view::npos || colon < firstSlash))
        return std::string(target); // has a scheme
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    if (target.starts_with("//"))
        return std::string(base.substr(0, schemeEnd + 1)) + std::string(target);
    const size_t pathStart = base.find('/', schemeEnd + 3);
    const std::string_view origin = base.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : base.substr(pathStart);
    if (target.empty())
        return std::string(base);
    if (target[0] == '/')
        return std::string(origin) + std::string(target);
    const size_t cut = path.find_first_of("?#");
    if (target[0] == '#')
        return std::string(base.substr(0, base.find('#'))) + std::string(target);
    if (target[0] == '?')
        return std::string(origin) + std::string(path.substr(0, cut)) + std::string(target);
    path = path.substr(0, cut);
    return std::string(origin) + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(target);
}

class SideReader {
public:
    SideReader(ImportResult& result, std::string baseUrl) : result_(result), baseUrl_(std::move(baseUrl)) {}

    void read(const Json& commands) {
        for (size_t i = 0; i < commands.size(); ++i)
            readCommand(commands[i], i + 1);
    }

private:
    void readCommand(const Json& command, size_t index) {
        std::string kind = stringMember(command, "command");
        // A blank row or one commented out ("//open") does nothing in Selenium IDE either.
        if (command.is_object() && (platform::trimBlanks(kind).empty() || kind.starts_with("//")))
            return;
        StepSink sink(result_, index, kind.empty() ? std::string("?") : kind);
        if (!command.is_object())
            return sink.leaveOut("not a command object");
        const StepRule* rule = ruleFor(kSideRules, kind);
        if (!rule)
            return sink.leaveOut("no action for this command");
        if (!rule->leftOut.empty())
            return sink.leaveOut(std::string(rule->leftOut));
        const std::string target = stringMember(command, "target");
        const std::string value = stringMember(command, "value");
        if (rule->before != kNone)
            sink.add(rule->before, content(rule->beforeContent, target, value, sink));
        if (rule->find) {
            FindAttempt found = sideFind(command, target);
            if (!found.step)
                return sink.leaveOut(found.refused);
            sink.add(found.step->type, found.step->content);
        }
        if (rule->action != kNone) {
            std::string text = content(rule->content, target, value, sink);
            if (sink.leftOut())
                return;
            sink.add(rule->action, std::move(text));
        }
        if (!rule->partly.empty())
            sink.partly(std::string(rule->partly));
        if ((kind == "executeScript" || kind == "executeAsyncScript") && !value.empty())
            sink.partly("the result is not stored in '" + value + "'");
    }

    // The target, else the first usable of the recorded alternatives ("targets": [[locator, kind], ...]).
    FindAttempt sideFind(const Json& command, const std::string& target) {
        FindAttempt first = findStep(readLocator(target, kSideLocators, implicitKind(target)), false);
        if (first.step)
            return first;
        auto it = command.find("targets");
        if (it != command.end() && it->is_array())
            for (const Json& alternative : *it) {
                const Json& text = alternative.is_array() && !alternative.empty() ? alternative[0] : alternative;
                if (!text.is_string())
                    continue;
                const std::string& s = text.get_ref<const std::string&>();
                FindAttempt attempt = findStep(readLocator(s, kSideLocators, implicitKind(s)), false);
                if (attempt.step)
                    return attempt;
            }
        if (target.empty())
            first.refused = "no target";
        return first;
    }

    // Selenium IDE takes a locator starting with "//" as XPath.
    static LocatorKind implicitKind(std::string_view target) {
        return target.starts_with("//") ? LocatorKind::XPath : LocatorKind::Unknown;
    }

    std::string content(Content what, const std::string& target, const std::string& value, StepSink& sink) {
        switch (what) {
        case Content::Url: {
            auto url = resolveUrl(baseUrl_, target);
            if (!url || url->empty())
                sink.leaveOut("the relative address '" + target + "' has no project URL to resolve against");
            return url.value_or(std::string());
        }
        case Content::Value:
            return typedText(value, sink);
        case Content::WindowSize: {
            auto parts = platform::splitKeepEmpty(target, 'x');
            auto w = parts.size() == 2 ? platform::parseWholeNumber(parts[0]) : std::nullopt;
            auto h = parts.size() == 2 ? platform::parseWholeNumber(parts[1]) : std::nullopt;
            if (!w || !h || *w < 1 || *h < 1 || *w > 100000 || *h > 100000) {
                sink.leaveOut("the size '" + target + "' is not WIDTHxHEIGHT");
                return {};
            }
            return std::to_string(*w) + "," + std::to_string(*h);
        }
        case Content::WaitTimeout:
        case Content::PauseMs: {
            // pause keeps its time in the target (older projects: the value); waits keep it in the value.
            const std::string& primary = what == Content::PauseMs ? target : value;
            const std::string& secondary = what == Content::PauseMs ? value : target;
            for (const std::string* text : {&primary, &secondary})
                if (auto ms = platform::parseWholeNumber(platform::trimBlanks(*text));
                    ms && *ms >= 0 && *ms <= INT32_MAX)
                    return std::to_string(*ms);
            if (what == Content::WaitTimeout)
                return std::string(kDefaultWaitMs);
            sink.leaveOut("no time in milliseconds");
            return {};
        }
        case Content::Script:
            if (target.empty())
                sink.leaveOut("no script");
            return target;
        case Content::FrameId: {
            Locator frame = readLocator(target, kSideLocators, LocatorKind::Unknown);
            if (frame.kind == LocatorKind::Css)
                if (auto id = cssIdOnly(frame.value))
                    frame = {LocatorKind::Id, *id};
            if (frame.kind == LocatorKind::Id && !frame.value.empty())
                return frame.value;
            if (target.starts_with("relative="))
                sink.leaveOut("no action switches back to the parent or top document; the steps after it run in "
                              "the frame selected before");
            else
                sink.leaveOut("SwitchToFrame finds a frame only by its id ('" + target + "')");
            return {};
        }
        default:
            return {};
        }
    }

    // The value with ${KEY_...} replaced by the key's typed form; other ${...} stay as written.
    std::string typedText(const std::string& value, StepSink& sink) {
        std::string out;
        std::string unknown;
        size_t pos = 0;
        while (pos < value.size()) {
            const size_t open = value.find("${", pos);
            const size_t close = open == std::string::npos ? open : value.find('}', open + 2);
            if (close == std::string::npos) {
                out.append(value, pos);
                break;
            }
            out.append(value, pos, open - pos);
            const std::string name = value.substr(open + 2, close - open - 2);
            if (auto text = keyText(name, true)) {
                out += *text;
            } else {
                out.append(value, open, close + 1 - open);
                unknown += (unknown.empty() ? "" : ", ") + ("${" + name + "}");
            }
            pos = close + 1;
        }
        if (!unknown.empty())
            sink.partly(unknown + " typed as written (variables and these keys are not replaced)");
        return out;
    }

    ImportResult& result_;
    std::string baseUrl_;
};

// ---- formats ---------------------------------------------------------------------------------------

struct FormatName {
    ImportFormat format;
    std::string_view name;
};

constexpr std::array<FormatName, 4> kFormatNames{{
    {ImportFormat::Auto, "auto"},
    {ImportFormat::Script, "script"},
    {ImportFormat::DevTools, "devtools"},
    {ImportFormat::SeleniumIde, "side"},
}};

ImportFormat formatOf(const std::optional<Json>& json) {
    if (!json)
        return ImportFormat::Auto;
    if (json->is_array())
        return ImportFormat::Script;
    if (!json->is_object())
        return ImportFormat::Auto;
    auto steps = json->find("steps");
    if (steps != json->end() && steps->is_array())
        return ImportFormat::DevTools;
    auto tests = json->find("tests");
    if (tests != json->end() && tests->is_array())
        return ImportFormat::SeleniumIde;
    return ImportFormat::Auto;
}

std::string_view formatTitle(ImportFormat format) {
    switch (format) {
    case ImportFormat::Script:
        return "a script file";
    case ImportFormat::DevTools:
        return "a DevTools Recorder recording";
    case ImportFormat::SeleniumIde:
        return "a Selenium IDE project";
    case ImportFormat::Auto:
        break;
    }
    return "a recognised file";
}

void readSide(const Json& root, std::string_view testName, ImportResult& result) {
    const Json& tests = root["tests"];
    const Json* chosen = nullptr;
    std::string names;
    for (const Json& test : tests) {
        const std::string name = stringMember(test, "name");
        if (!test.is_object())
            continue;
        if (testName.empty() || name == testName) {
            chosen = &test;
            break;
        }
        names += (names.empty() ? "'" : ", '") + name + "'";
    }
    if (!chosen) {
        result.error = testName.empty() ? "the project has no test"
                                        : "the project has no test named '" + std::string(testName) + "'" +
                                              (names.empty() ? std::string() : " (its tests: " + names + ")");
        return;
    }
    auto commands = chosen->find("commands");
    if (commands == chosen->end() || !commands->is_array()) {
        result.error = "the test '" + stringMember(*chosen, "name") + "' has no commands";
        return;
    }
    SideReader(result, stringMember(root, "url")).read(*commands);
}

} // namespace

std::optional<ImportFormat> importFormatFromName(std::string_view name) {
    for (const FormatName& f : kFormatNames)
        if (f.name == name)
            return f.format;
    return std::nullopt;
}

std::string_view importFormatName(ImportFormat format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format)
            return f.name;
    return "auto";
}

ImportFormat detectImportFormat(std::string_view text) {
    return formatOf(platform::readJsonLenient(platform::trimBlanks(text)));
}

std::string ImportWarning::text() const {
    return "step " + std::to_string(index) + " (" + kind + "): " + why;
}

std::string scriptTextOf(const std::vector<ImportStep>& steps) {
    std::vector<ActionRow> rows;
    rows.reserve(steps.size());
    for (const ImportStep& step : steps)
        rows.push_back(
            {std::to_string(rows.size() + 1), ActionTypeName(step.type, Language::English).value_or(""), step.content});
    return ReadListViewToJson(rows);
}

ImportResult importForeign(std::string_view text, ImportFormat format, std::string_view testName) {
    ImportResult result;
    const std::string trimmed = platform::trimBlanks(text);
    const std::optional<Json> json = platform::readJsonLenient(trimmed);
    const ImportFormat found = formatOf(json);
    if (found == ImportFormat::Auto) {
        result.error = json ? "not a script file, a DevTools Recorder recording or a Selenium IDE project" : "not JSON";
        return result;
    }
    if (format != ImportFormat::Auto && format != found) {
        result.error =
            "not " + std::string(formatTitle(format)) + " (it reads as " + std::string(formatTitle(found)) + ")";
        return result;
    }
    if (!testName.empty() && found != ImportFormat::SeleniumIde) {
        result.error = "a test name applies to Selenium IDE projects only";
        return result;
    }
    result.format = found;
    switch (found) {
    case ImportFormat::Script: {
        std::vector<ActionRow> rows;
        ImportJsonConfig(rows, trimmed, Language::English);
        result.scriptText = ReadListViewToJson(rows);
        return result;
    }
    case ImportFormat::DevTools:
        DevToolsReader(result).read(*json);
        break;
    case ImportFormat::SeleniumIde:
        readSide(*json, testName, result);
        if (!result.error.empty())
            return result;
        break;
    case ImportFormat::Auto:
        break;
    }
    result.scriptText = scriptTextOf(result.steps);
    return result;
}

} // namespace zelvane::script
