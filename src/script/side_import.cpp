/*
 * Imports one test of a Selenium IDE project into steps: readSide picks the test, and
 * SideReader::read walks its commands in order, numbering them from 1. Each command is offered to
 * readFlow, readStore and readAssert in turn, and only when none claims it is it looked up in
 * kSideRules. Every step and notice goes through a StepSink tied to the command's number and kind.
 * blocks_ keeps the open if and loop blocks across commands so that end, else and repeatIf can
 * close them, and stored_ collects the names stored so far for typedText's warnings.
 */
#include "script/detail/import_rules.h"

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "script/css_xpath.h"
#include "script/detail/side_condition.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace zelvane::script::detail {

namespace {

// A command missing here and not claimed by readFlow, readStore or readAssert is left out with
// NoActionForCommand; a NoticeId in a rule is the partial note, or for leftOut the reason.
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
    // A scheme is a colon, not in first place, before any /, ? or #; such a target is kept as it
    // is. Example: mailto:x has one, /a:b does not.
    const size_t colon = target.find(':');
    const size_t firstSlash = target.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 && (firstSlash == std::string_view::npos || colon < firstSlash))
        return std::string(target); // has a scheme
    // Without :// the project URL gives no origin, so no relative target can be resolved.
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    if (target.starts_with("//"))
        return std::string(base.substr(0, schemeEnd + 1)) + std::string(target);
    // origin is the scheme and host up to the first slash after ://; a base without a path is
    // taken as having path /.
    const size_t pathStart = base.find('/', schemeEnd + 3);
    const std::string_view origin = base.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : base.substr(pathStart);
    // An empty target resolves to the base itself, query and fragment included.
    if (target.empty())
        return std::string(base);
    if (target[0] == '/')
        return std::string(origin) + std::string(target);
    const size_t cut = path.find_first_of("?#");
    // A fragment replaces only the base's fragment; a query keeps the path and drops the base's
    // query and fragment.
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
        // Commands are numbered from 1 in the test's order, skipped rows included, so notices and
        // condition_ and assert_ names carry the row's number.
        for (size_t i = 0; i < commands.size(); ++i)
            readCommand(commands[i], i + 1);
    }

private:
    void readCommand(const Json& command, size_t index) {
        // Blank and commented-out rows of an object are skipped without a notice; a command that
        // is not an object is reported, named ? when it has no command text.
        std::string kind = stringMember(command, "command");
        // A blank row or one commented out ("//open") does nothing in Selenium IDE either.
        if (command.is_object() && (base::trimBlanks(kind).empty() || kind.starts_with("//")))
            return;
        StepSink sink(result_, index, kind.empty() ? std::string("?") : kind);
        if (!command.is_object())
            return sink.leaveOut({NoticeId::NotCommandObject});
        // Each reader returns true once it has handled the command, whether it added steps or left
        // it out, so the table never sees it.
        if (readFlow(kind, command, index, sink) || readStore(kind, command, sink) ||
            readAssert(kind, command, index, sink))
            return;
        const StepRule* rule = ruleFor(kSideRules, kind);
        if (!rule)
            return sink.leaveOut({NoticeId::NoActionForCommand});
        // A leftOut rule carries its reason; the command adds no step.
        if (rule->leftOut)
            return sink.leaveOut({*rule->leftOut});
        const std::string target = stringMember(command, "target");
        const std::string value = stringMember(command, "value");
        // The rule's before step, when it has one, comes ahead of any find, its content built from
        // beforeContent.
        if (rule->before)
            sink.add(*rule->before, content(rule->beforeContent, target, value, sink));
        if (rule->find) {
            FindAttempt found = sideFind(command, target);
            // With no usable locator the command is left out with the reasons of its own locator.
            if (!found.step)
                return sink.leaveOut(found.refused);
            sink.add(std::move(*found.step));
        }
        if (rule->action) {
            // content may leave the command out (an unresolvable address, no milliseconds, no
            // script), and then no action step is added.
            std::string text = content(rule->content, target, value, sink);
            if (sink.leftOut())
                return;
            sink.add(*rule->action, std::move(text));
        }
        if (rule->partly)
            sink.partly({*rule->partly});
        // readStore takes executeScript only with a variable name, so here a non-empty value is
        // one that is not a name, or any value of executeAsyncScript; in both the result is not
        // stored.
        if ((kind == "executeScript" || kind == "executeAsyncScript") && !value.empty())
            sink.partly({NoticeId::ResultNotStored, {value}});
    }

    // ---- blocks: if, else if, else, end, times, while, do ... repeat if, break ----------------------

    // A block of the test that is open: what its end closes.
    struct Block {
        std::string kind;     // if, times, while, do, forEach
        // Example: if, elseIf, elseIf, end gives ends 3, so the end writes three End steps.
        int ends = 1;         // End steps its end writes: one more for each else if (an If of its own)
        bool hasElse = false; // an else came: no else or else if may follow
        size_t repeatStep = 0; // do: the Repeat step, whose pass limit its repeat if gives
    };

    // forEach counts as a loop here so that break finds it as the innermost loop and is refused,
    // instead of leaving an outer loop.
    static bool isLoop(const std::string& kind) {
        return kind == "times" || kind == "while" || kind == "do" || kind == "forEach";
    }

    // Returns false only for a kind it does not handle; any flow command, even one left out,
    // returns true.
    bool readFlow(const std::string& kind, const Json& command, size_t index, StepSink& sink) {
        const std::string target = stringMember(command, "target");
        const std::string value = stringMember(command, "value");
        if (kind == "if") {
            addCondition(target, false, index, sink);
            // An if always opens a block, even when its condition gave an empty If, so its end
            // still matches it.
            blocks_.push_back({"if"});
        } else if (kind == "elseIf" || kind == "else") {
            // else and elseIf need the innermost open block to be an if that has had no else.
            if (blocks_.empty() || blocks_.back().kind != "if" || blocks_.back().hasElse) {
                sink.leaveOut({NoticeId::NoIfForElse});
                return true;
            }
            // Example: if A, elseIf B, else, end gives If A, Else, If B, Else, End, End; each
            // elseIf nests an If inside the Else, which ends counts.
            sink.add(atElse, {});
            if (kind == "else") {
                blocks_.back().hasElse = true;
            } else {
                addCondition(target, false, index, sink);
                ++blocks_.back().ends;
            }
        } else if (kind == "end") {
            if (blocks_.empty()) {
                sink.leaveOut({NoticeId::NoBlockToEnd});
                return true;
            }
            // A do is closed only by repeatIf; an end there is left out and the do stays open.
            const Block block = blocks_.back();
            if (block.kind == "do") {
                sink.leaveOut({NoticeId::DoEndsWithRepeatIf});
                return true;
            }
            blocks_.pop_back();
            // The forEach block is popped before its end is left out, so the steps inside stay at
            // the outer level.
            if (block.kind == "forEach") {
                sink.leaveOut({NoticeId::EndsLeftOutBlock});
                return true;
            }
            for (int i = 0; i < block.ends; ++i)
                sink.add(atBlockEnd, {});
        } else if (kind == "times") {
            // times becomes Repeat with the trimmed target as its pass count, unchecked here.
            sink.add(atRepeat, std::string(base::trimBlanks(target)));
            blocks_.push_back({"times"});
        } else if (kind == "while") {
            // Example: while ${n} < 3 with no value gives Repeat 1000, If ${n} >= 3, Exit loop,
            // End; the body follows, and the while's end writes the Repeat's End.
            const std::string limit = passLimit(value);
            sink.add(atRepeat, limit);
            leaveWhenFalse(target, index, sink);
            sink.partly({NoticeId::LoopStopsAfter, {limit}});
            blocks_.push_back({"while"});
        } else if (kind == "do") {
            // The block records result_.steps.size() before the Repeat is added, the index that
            // step takes, so repeatIf can later replace its default limit.
            blocks_.push_back({"do", 1, false, result_.steps.size()});
            sink.add(atRepeat, std::string(kDefaultPassLimit));
        } else if (kind == "repeatIf") {
            if (blocks_.empty() || blocks_.back().kind != "do") {
                sink.leaveOut({NoticeId::NoDoForRepeatIf});
                return true;
            }
            const std::string limit = passLimit(value);
            // repeatIf writes its limit into the do's Repeat, then tests at the body's end: the
            // negated condition exits, and the following End closes the Repeat.
            result_.steps[blocks_.back().repeatStep].content = limit;
            blocks_.pop_back();
            leaveWhenFalse(target, index, sink);
            sink.add(atBlockEnd, {});
            sink.partly({NoticeId::LoopStopsAfter, {limit}});
        } else if (kind == "break") {
            // The innermost loop decides; if blocks between the break and that loop do not matter.
            auto loop = std::find_if(blocks_.rbegin(), blocks_.rend(), [](const Block& b) { return isLoop(b.kind); });
            if (loop == blocks_.rend() || loop->kind == "forEach")
                sink.leaveOut({NoticeId::NoLoopToLeave});
            else
                sink.add(atExitLoop, {});
        } else if (kind == "forEach") {
            // No step walks an array: the block is left out, and so is its end (its steps stay, run once).
            blocks_.push_back({"forEach"});
            sink.leaveOut({NoticeId::NoActionForCommand});
        } else {
            return false;
        }
        return true;
    }

    // Selenium IDE's own limit on a while's or a do's passes, when the command gives none.
    static constexpr std::string_view kDefaultPassLimit = "1000";

    static std::string passLimit(const std::string& value) {
        // A blank value falls back to 1000; any other text is kept trimmed, unchecked.
        const std::string limit = base::trimBlanks(value);
        return limit.empty() ? std::string(kDefaultPassLimit) : limit;
    }

    // The If of a condition: the comparison itself when the If can state it, else the condition's value
    // taken from the page first (true or false) into a variable of the step's own.
    void addCondition(const std::string& expression, bool negate, size_t index, StepSink& sink) {
        if (base::trimBlanks(expression).empty())
            return sink.add(atIf, {}); // refused by the check before a run, naming this step
        // Example: command 4 with ${x} > 0 && ${y} is no single comparison, so it gives Store
        // script result condition_4=return !!(${x} > 0 && ${y}); then If ${condition_4} == true.
        if (auto comparison = sideComparison(expression, negate)) {
            sink.add(atIf, std::move(comparison->content));
            if (comparison->comparedAsText)
                sink.partly({NoticeId::ComparedAsText, {expression}});
            return;
        }
        // The variable is named by the command's number, so each command's condition has a
        // variable of its own.
        const std::string name = "condition_" + std::to_string(index);
        sink.add(atStoreScriptResult, name + "=return !!(" + expression + ");");
        sink.add(atIf, "${" + name + "} " + (negate ? "!=" : "==") + " true");
        sink.partly({NoticeId::ConditionAsScript});
    }

    // A loop's test: leave it when its condition no longer holds.
    void leaveWhenFalse(const std::string& expression, size_t index, StepSink& sink) {
        // With negate the If holds exactly when the loop must stop, and its body is the Exit loop.
        addCondition(expression, true, index, sink);
        sink.add(atExitLoop, {});
        sink.add(atBlockEnd, {});
    }

    // ---- stored values: store, storeText, storeValue, storeAttribute, storeTitle, executeScript -----

    bool readStore(const std::string& kind, const Json& command, StepSink& sink) {
        const std::string target = stringMember(command, "target");
        // The variable's name comes from the value member, trimmed of blanks.
        const std::string name = base::trimBlanks(stringMember(command, "value"));
        if (kind == "executeScript" && !isVariableName(name))
            return false; // run as a script, and when a name was given, warned about as before
        if (kind != "store" && kind != "storeText" && kind != "storeValue" && kind != "storeAttribute" &&
            kind != "storeTitle" && kind != "executeScript")
            return false;
        // Any of these store commands with a blank name, or one holding blanks, $, braces, = or :,
        // is left out with the name in the note.
        if (!isVariableName(name)) {
            sink.leaveOut({NoticeId::NotAVariableName, {name}});
            return true;
        }
        if (kind == "store") {
            // store's target is literal text returned as a JavaScript string: store hello as
            // greeting gives greeting=return "hello";.
            sink.add(atStoreScriptResult, name + "=return " + javaScriptString(target) + ";");
        } else if (kind == "storeTitle") {
            sink.add(atStoreScriptResult, name + "=return document.title;");
        } else if (kind == "executeScript") {
            if (target.empty()) {
                sink.leaveOut({NoticeId::NoScript});
                return true;
            }
            // A named executeScript puts its target after name= as written.
            sink.add(atStoreScriptResult, name + "=" + target);
        } else {
            std::string locator = target;
            std::string attribute = kind == "storeValue" ? "value" : "";
            if (kind == "storeAttribute") {
                // The attribute follows the last @: css=a@href gives locator css=a and attribute
                // href; an @ first or last, or none at all, is refused.
                const size_t at = target.rfind('@');
                if (at == std::string::npos || at == 0 || at + 1 == target.size()) {
                    sink.leaveOut({NoticeId::NoAttributeInTarget, {target}});
                    return true;
                }
                locator = target.substr(0, at);
                attribute = target.substr(at + 1);
            }
            if (!addFind(command, locator, sink))
                return true;
            if (kind == "storeText")
                sink.add(atStoreText, name);
            else
                sink.add(atStoreAttribute, name + "=" + attribute);
        }
        // Only a store that added its steps records the name; every left-out path returns before
        // this.
        stored_.insert(name);
        return true;
    }

    // What a Store step's name may be: no blanks, and none of the characters that delimit variables.
    static bool isVariableName(const std::string& name) {
        return !name.empty() && name.find_first_of(" \t\r\n${}=:") == std::string::npos;
    }

    // The find step of the command's locator (its target, else an alternative); false when there is none
    // and the command was left out.
    bool addFind(const Json& command, const std::string& locator, StepSink& sink) {
        // The find's own refusal reasons become the command's, and the caller adds nothing more.
        FindAttempt found = sideFind(command, locator);
        if (!found.step) {
            sink.leaveOut(found.refused);
            return false;
        }
        sink.add(std::move(*found.step));
        return true;
    }

    // ---- checks: assert and verify of a variable, a text, a value, the title, an element ------------

    // The profile fails at the first difference: an If, its Fail profile, its End. verify does the same,
    // and says so (Selenium IDE would note the difference and go on).
    bool readAssert(const std::string& kind, const Json& command, size_t index, StepSink& sink) {
        // Both prefixes are six letters long, which the substr(6) below relies on.
        const bool verify = kind.starts_with("verify");
        if (!verify && !kind.starts_with("assert"))
            return false;
        const std::string check = kind.substr(6); // what follows "assert" or "verify"
        const std::string target = stringMember(command, "target");
        const std::string value = stringMember(command, "value");
        // The actual value is stored under assert_ and the command's number, such as assert_7, and
        // read back as ${assert_7}.
        const std::string name = "assert_" + std::to_string(index);
        const std::string actual = "${" + name + "}";
        if (check.empty()) {
            // Plain assert and verify compare the variable named by the target with the value.
            if (!isVariableName(target)) {
                sink.leaveOut({NoticeId::NotAVariableName, {target}});
                return true;
            }
            failUnless("${" + target + "}", value, false, kind, sink);
        } else if (check == "Text" || check == "NotText") {
            if (!addFind(command, target, sink))
                return true;
            sink.add(atStoreText, name);
            failUnless(actual, value, check == "NotText", kind, sink);
        } else if (check == "Value") {
            if (!addFind(command, target, sink))
                return true;
            sink.add(atStoreAttribute, name + "=value");
            failUnless(actual, value, false, kind, sink);
        } else if (check == "Title") {
            // Title takes its expected text from the target, not the value.
            sink.add(atStoreScriptResult, name + "=return document.title;");
            failUnless(actual, target, false, kind, sink);
        } else if (check == "ElementPresent" || check == "ElementNotPresent") {
            // Example: assertElementPresent gives the find, If found, Else, Fail profile "... not
            // found", End; ElementNotPresent omits the Else, so it fails when found.
            if (!addFind(command, target, sink))
                return true;
            sink.add(atIfFound, {});
            if (check == "ElementPresent")
                sink.add(atElse, {});
            sink.add(atFailProfile, kind + ": " + target + (check == "ElementPresent" ? " not found" : " found"));
            sink.add(atBlockEnd, {});
        } else {
            // Other assert and verify kinds return false and go on to the table, which lists none,
            // so they are left out.
            return false;
        }
        // The note comes only after the steps were added; left-out checks return earlier.
        if (verify)
            sink.partly({NoticeId::VerifyStopsProfile});
        return true;
    }

    // If actual differs from expected (or, for a not-check, equals it): Fail profile, saying both.
    static void failUnless(const std::string& actual, const std::string& expected, bool notCheck,
                           const std::string& kind, StepSink& sink) {
        // Example: actual ${assert_3} and expected Hi give If ${assert_3} != "Hi", a Fail profile
        // naming both, then End.
        sink.add(atIf, actual + (notCheck ? " == " : " != ") + conditionSide(expected));
        sink.add(atFailProfile, kind + ": actual value '" + actual + (notCheck ? "' matched '" : "' did not match '") +
                                    expected + "'");
        sink.add(atBlockEnd, {});
    }

    // The target, else the first usable of the recorded alternatives ("targets": [[locator, kind], ...]).
    FindAttempt sideFind(const Json& command, const std::string& target) {
        // The target comes first, so it wins when usable; each recorded alternative follows, its
        // first element taken as the locator text.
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
        // When none is usable the reasons are those of the target alone, or NoTarget when it is
        // empty.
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
            // An address that cannot be resolved leaves the command out, with the target in the
            // note.
            auto url = resolveUrl(baseUrl_, target);
            if (!url || url->empty())
                sink.leaveOut({NoticeId::RelativeAddressNoBase, {target}});
            return url.value_or(std::string());
        }
        case Content::Value:
            return typedText(value, sink);
        case Content::WindowSize: {
            // The size must be two whole numbers from 1 to 100000 around one x: 1280x720 gives
            // 1280,720; 1280x or 1x2x3 are refused.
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
            // The first text holding a whole number from 0 to INT32_MAX wins; a wait with neither
            // falls back to kDefaultWaitMs, a pause is left out.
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
            // A frame is reached only by id: an id locator, or a CSS selector that cssIdOnly
            // reduces to an id, gives that id as the content.
            Locator frame = readLocator(target, kSideLocators, LocatorKind::Unknown);
            if (frame.kind == LocatorKind::Css)
                if (auto id = cssIdOnly(frame.value))
                    frame = {LocatorKind::Id, *id};
            if (frame.kind == LocatorKind::Id && !frame.value.empty())
                return frame.value;
            // A relative= target gets its own notice; any other frame locator gets FrameOnlyById
            // with the target.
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
            // Each ${ is paired with the next }; from an unclosed ${ on, the rest of the value is
            // copied unchanged.
            const size_t open = value.find("${", pos);
            const size_t close = open == std::string::npos ? open : value.find('}', open + 2);
            if (close == std::string::npos) {
                out.append(value, pos);
                break;
            }
            out.append(value, pos, open - pos);
            const std::string name = value.substr(open + 2, close - open - 2);
            // A name keyText knows becomes its typed form. Example: a${KEY_ENTER}${user} gives a,
            // the key's text, then ${user} as written.
            if (auto text = keyText(name, true)) {
                out += *text;
            } else {
                out.append(value, open, close + 1 - open);
                // Other names are listed in the warning unless known_ is set and accepts them or
                // an earlier store of this test set them.
                if ((!known_ || !known_(name)) && !stored_.contains(name))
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
    std::vector<Block> blocks_;
    std::set<std::string, std::less<>> stored_; // the names the test stores before the command at hand
};

} // namespace

// With an empty testName the first object test is taken, else the first object test of that name;
// the names passed over are gathered for the failure notice, such as 'a', 'b'.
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
        // With no name asked there was no object test at all; with a name, the notice lists the
        // other tests when there were any.
        if (testName.empty())
            fail(result, {NoticeId::NoTest});
        else if (names.empty())
            fail(result, {NoticeId::NoTestNamed, {std::string(testName)}});
        else
            fail(result, {NoticeId::NoTestNamedAmong, {std::string(testName), names}});
        return;
    }
    auto commands = chosen->find("commands");
    // The chosen test needs a commands array; the notice names the test.
    if (commands == chosen->end() || !commands->is_array()) {
        fail(result, {NoticeId::NoCommands, {stringMember(*chosen, "name")}});
        return;
    }
    // The project's url is the base for relative open addresses.
    SideReader(result, stringMember(root, "url"), known).read(*commands);
}

} // namespace zelvane::script::detail
