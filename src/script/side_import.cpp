#include "script/detail/import_rules.h"

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "script/css_xpath.h"

#include <cstdint>

namespace zelvane::script::detail {

namespace {

constexpr std::array kSideRules{
    mapped("open", atOpenWebAddress, Content::Url),
    onElement("click", atClick, Content::Empty),
    onElement("clickAt", atClick, Content::Empty, NoticeId::ClickOffsetNotKept),
    onElement("doubleClick", atClick, Content::Empty, NoticeId::ReplayedAsSingleClick),
    onElement("type", atSendKey, Content::Value),
    onElement("sendKeys", atSendKey, Content::Value),
    mapped("pause", atForcedWaiting, Content::PauseMs),
    mapped("selectFrame", atSwitchToFrame, Content::FrameId),
    mapped("executeScript", atExecuteScript, Content::Script),
    mapped("runScript", atExecuteScript, Content::Script),
    mapped("executeAsyncScript", atExecuteScriptByASync, Content::Script),
    mapped("setWindowSize", atSetWindowSize, Content::WindowSize),
    waitFor("waitForElementPresent"),
    waitFor("waitForElementVisible", NoticeId::PresentNotVisible),
    leftOut("mouseOver", NoticeId::NoMouseMove),
    leftOut("select", NoticeId::NoListOption),
    leftOut("close", NoticeId::CloseWindowNoAction),
    leftOut("echo", NoticeId::NoEcho),
};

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
    SideReader(ImportResult& result, std::string baseUrl, const KnownVariable& known)
        : result_(result), baseUrl_(std::move(baseUrl)), known_(known) {}

    void read(const Json& commands) {
        for (size_t i = 0; i < commands.size(); ++i)
            readCommand(commands[i], i + 1);
    }

private:
    void readCommand(const Json& command, size_t index) {
        std::string kind = stringMember(command, "command");
        // A blank row or one commented out ("//open") does nothing in Selenium IDE either.
        if (command.is_object() && (base::trimBlanks(kind).empty() || kind.starts_with("//")))
            return;
        StepSink sink(result_, index, kind.empty() ? std::string("?") : kind);
        if (!command.is_object())
            return sink.leaveOut({NoticeId::NotCommandObject});
        const StepRule* rule = ruleFor(kSideRules, kind);
        if (!rule)
            return sink.leaveOut({NoticeId::NoActionForCommand});
        if (rule->leftOut)
            return sink.leaveOut({*rule->leftOut});
        const std::string target = stringMember(command, "target");
        const std::string value = stringMember(command, "value");
        if (rule->before)
            sink.add(*rule->before, content(rule->beforeContent, target, value, sink));
        if (rule->find) {
            FindAttempt found = sideFind(command, target);
            if (!found.step)
                return sink.leaveOut(found.refused);
            sink.add(std::move(*found.step));
        }
        if (rule->action) {
            std::string text = content(rule->content, target, value, sink);
            if (sink.leftOut())
                return;
            sink.add(*rule->action, std::move(text));
        }
        if (rule->partly)
            sink.partly({*rule->partly});
        if ((kind == "executeScript" || kind == "executeAsyncScript") && !value.empty())
            sink.partly({NoticeId::ResultNotStored, {value}});
    }

    // The target, else the first usable of the recorded alternatives ("targets": [[locator, kind], ...]).
    FindAttempt sideFind(const Json& command, const std::string& target) {
        std::vector<Locator> locators{readLocator(target, kSideLocators, implicitKind(target))};
        auto it = command.find("targets");
        if (it != command.end() && it->is_array())
            for (const Json& alternative : *it) {
                const Json& text = alternative.is_array() && !alternative.empty() ? alternative[0] : alternative;
                if (text.is_string()) {
                    const std::string& s = text.get_ref<const std::string&>();
                    locators.push_back(readLocator(s, kSideLocators, implicitKind(s)));
                }
            }
        FindAttempt found = bestFindStep(locators, false, {}); // the first usable, in the project's order
        if (!found.step)
            found.refused =
                target.empty() ? std::vector<Notice>{{NoticeId::NoTarget}} : findStep(locators.front(), false).refused;
        return found;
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
                sink.leaveOut({NoticeId::RelativeAddressNoBase, {target}});
            return url.value_or(std::string());
        }
        case Content::Value:
            return typedText(value, sink);
        case Content::WindowSize: {
            auto parts = base::splitKeepEmpty(target, 'x');
            auto w = parts.size() == 2 ? base::parseWholeNumber(parts[0]) : std::nullopt;
            auto h = parts.size() == 2 ? base::parseWholeNumber(parts[1]) : std::nullopt;
            if (!w || !h || *w < 1 || *h < 1 || *w > 100000 || *h > 100000) {
                sink.leaveOut({NoticeId::SizeNotWidthByHeight, {target}});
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
                if (auto ms = base::parseWholeNumber(base::trimBlanks(*text));
                    ms && *ms >= 0 && *ms <= INT32_MAX)
                    return std::to_string(*ms);
            if (what == Content::WaitTimeout)
                return std::string(kDefaultWaitMs);
            sink.leaveOut({NoticeId::NoMilliseconds});
            return {};
        }
        case Content::Script:
            if (target.empty())
                sink.leaveOut({NoticeId::NoScript});
            return target;
        case Content::FrameId: {
            Locator frame = readLocator(target, kSideLocators, LocatorKind::Unknown);
            if (frame.kind == LocatorKind::Css)
                if (auto id = cssIdOnly(frame.value))
                    frame = {LocatorKind::Id, *id};
            if (frame.kind == LocatorKind::Id && !frame.value.empty())
                return frame.value;
            if (target.starts_with("relative="))
                sink.leaveOut({NoticeId::NoParentFrame});
            else
                sink.leaveOut({NoticeId::FrameOnlyById, {target}});
            return {};
        }
        default:
            return {};
        }
    }

    // The value with ${KEY_...} replaced by the key's typed form; other ${...} stay as written, and are
    // warned about unless the run will fill them.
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
                if (!known_ || !known_(name))
                    unknown += (unknown.empty() ? "" : ", ") + ("${" + name + "}");
            }
            pos = close + 1;
        }
        if (!unknown.empty())
            sink.partly({NoticeId::KeysTypedAsWritten, {unknown}});
        return out;
    }

    ImportResult& result_;
    std::string baseUrl_;
    const KnownVariable& known_;
};

} // namespace

void readSide(const Json& root, std::string_view testName, const KnownVariable& known, ImportResult& result) {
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
        if (testName.empty())
            fail(result, {NoticeId::NoTest});
        else if (names.empty())
            fail(result, {NoticeId::NoTestNamed, {std::string(testName)}});
        else
            fail(result, {NoticeId::NoTestNamedAmong, {std::string(testName), names}});
        return;
    }
    auto commands = chosen->find("commands");
    if (commands == chosen->end() || !commands->is_array()) {
        fail(result, {NoticeId::NoCommands, {stringMember(*chosen, "name")}});
        return;
    }
    SideReader(result, stringMember(root, "url"), known).read(*commands);
}

} // namespace zelvane::script::detail
