#include "runner/action_interpreter.h"

#include "base/number_text.h"
#include "devtools/devtools_navigation.h"
#include "platform/utf8_path.h"
#include "profileservice/local_api.h"
#include "runner/action_rules.h"
#include "runner/failure_reason.h"
#include "runner/safe_file_name.h"
#include "runner/script_ended.h"
#include "runner/step_condition.h"
#include "runner/step_variables.h"
#include "script/action_catalogue.h"
#include "script/script_reader.h"
#include "script/step_blocks.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace zelvane::runner {

using webdriver::TWebElement;

namespace {

Reason entryReason(script::StepProblem problem) {
    switch (problem) {
    case script::StepProblem::NotObject:
        return Reason(ReasonId::EntryNotObject);
    case script::StepProblem::NoType:
        return Reason(ReasonId::EntryNoType);
    case script::StepProblem::TypeNotWholeNumber:
        return Reason(ReasonId::EntryTypeNotWholeNumber);
    case script::StepProblem::NoContent:
    case script::StepProblem::None:
        break;
    }
    return Reason(ReasonId::EntryNoContent);
}

Reason navigationReason(const devtools::NavigationError& error) {
    using Kind = devtools::NavigationError::Kind;
    switch (error.kind) {
    case Kind::NoPageTarget:
        return Reason(ReasonId::NoPageTarget);
    case Kind::ConnectionFailed:
        return error.detail.empty() ? Reason(ReasonId::DevToolsFailed)
                                    : Reason(ReasonId::DevToolsFailedBecause, {error.detail});
    case Kind::NotSent:
        return Reason(ReasonId::NavigationNotSent);
    case Kind::LogFailed:
        break;
    }
    return Reason(ReasonId::NavigationFailed, {error.detail});
}

constexpr long long kPauseAfterStepMs = 100;
constexpr long long kPauseAfterScriptMs = 500;
constexpr long long kPauseBeforeStopMs = 500;
constexpr const char* kScrollScript = "window.scrollBy(0,300)";

// What one step did, for the observer and the report.
struct StepRun {
    StepOutcome outcome = StepOutcome::Ok;
    Reason error;
    std::string screenshotFile;
    bool holds = false; // an If or If found: its condition holds
    int count = 0;      // a Repeat: how many passes

    void skipped() { outcome = StepOutcome::Skipped; }
    void notFound() { outcome = StepOutcome::NotFound; }
    void failed(Reason why) {
        if (outcome != StepOutcome::Failed) {
            outcome = StepOutcome::Failed;
            error = std::move(why);
        }
    }
};

// The steps of one profile's script. The current element lives as long as the script.
class Interpreter {
public:
    explicit Interpreter(ScriptContext& context) : c_(context), driver_(context.driver) {}

    // Runs one step. Guarded steps catch their own failures; unguarded ones let them out.
    void run(const script::Step& entry, StepRun& step) {
        using enum script::ActionType;
        switch (entry.type) {
        case atOpenWebAddress:
            return guarded(step, [&] { openWebAddress(entry.content, step); });
        case atSetWindowSize:
            return setWindowSize(entry.content, step);
        case atImplicitWaiting:
            c_.log("Implicitly Wait :" + entry.content);
            driver_.Implicitly_Wait(wholeNumberOr(entry.content, 4000));
            return checkDriver(step);
        case atForcedWaiting: {
            c_.log("Sleep (ms) :" + entry.content);
            // A negative wait would be endless on some platforms: it does not pause.
            int ms = wholeNumberOr(entry.content, 4000);
            if (ms >= 0)
                c_.sleeper.sleepMs(ms);
            return;
        }
        case atFindElementByID:
            c_.log("FindElementByID :" + entry.content);
            return found(driver_.FindElementByID(entry.content), entry.content, step);
        case atFindElementByXPath:
            c_.log("FindElementByXPath :" + entry.content);
            return found(driver_.FindElementByXPath(entry.content), entry.content, step);
        case atSendKey:
            return sendKey(entry.content, step);
        case atClick:
            return click(entry.content, step);
        case atScreenshot:
            return guarded(step, [&] { screenshot(entry.content, step); });
        case atSwitchToFrame:
            return ifContent(entry.content, "SwitchToFrame :", step, [&] { driver_.SwitchToFrame(entry.content); });
        case atExecuteScript:
            return ifContent(entry.content, "ExecuteScript :", step,
                             [&] { driver_.ExecuteScript(entry.content, "[]"); });
        case atExecuteScriptByASync:
            return ifContent(entry.content, "ExecuteScriptByASync :", step,
                             [&] { driver_.ExecuteScriptByASync(entry.content, "[]"); });
        case atPageDown:
            return ifContent(entry.content, "PAGE_DOWN :", step, [&] { pageDown(entry.content, step); });
        case atEnd:
            return ifContent(entry.content, "KEY END :", step, [&] { endKey(entry.content, step); });
        case atRefresh:
            c_.log("Refresh ...");
            return guarded(step, [&] {
                driver_.Refresh();
                checkDriver(step);
            });
        case atFindElementByLinkText:
            c_.log("FindElementByLinkText :" + entry.content);
            return found(driver_.FindElementByLinkText(entry.content), entry.content, step);
        case atGetAttributeToOpen:
            return attributeToOpen(entry.content, step);
        case atExitBrowser:
            return exitBrowser(step);
        case atStoreText:
            return storeText(entry.content, step);
        case atStoreAttribute:
            return storeAttribute(entry.content, step);
        case atStoreScriptResult:
            return storeScriptResult(entry.content, step);
        case atStoreAddress:
            return storeAddress(entry.content, step);
        case atIfFound:
            c_.log("If found :" + entry.content);
            step.holds = !current_.IsEmpty();
            return;
        case atIf:
            return condition(entry.content, step);
        case atRepeat:
            return repeat(entry.content, step);
        case atExitLoop:
            c_.log("Exit loop");
            return;
        case atEndScript:
            c_.log("End script");
            return;
        case atFailProfile: {
            const std::string message = expanded(entry.content);
            c_.log("Fail profile :" + message);
            throw ReasonError(message.empty() ? Reason(ReasonId::ProfileFailedByScript) : Reason::verbatim(message));
        }
        case atOnFailure:
            c_.log("On failure");
            return;
        default:
            return step.skipped();
        }
    }

    void setVariables(StepVariables* variables) { variables_ = variables; }

private:
    template <typename Work> void guarded(StepRun& step, Work&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            step.failed(reasonOf(e));
        }
    }

    void checkDriver(StepRun& step) {
        if (driver_.HasError())
            step.failed(Reason::verbatim(driver_.ErrorMessage()));
    }

    // Types 9 to 13: nothing at all for an empty content; otherwise the line, then the guarded work.
    template <typename Work> void ifContent(const std::string& content, const char* label, StepRun& step, Work&& work) {
        if (content.empty())
            return step.skipped();
        c_.log(label + content);
        guarded(step, [&] {
            work();
            checkDriver(step);
        });
    }

    void openWebAddress(const std::string& content, StepRun& step) {
        c_.log(content);
        const auto sent = devtools::NavigateViaDevTools(content, c_.debuggerHost, c_.debuggerPort, c_.log, c_.sleeper);
        if (!sent)
            step.failed(navigationReason(sent.error()));
    }

    void setWindowSize(const std::string& content, StepRun& step) {
        auto parts = splitWindowSize(content);
        if (parts.size() < 2)
            return step.skipped();
        driver_.Set_Window_Size(wholeNumberOrThrow(parts[0]), wholeNumberOrThrow(parts[1]), "current");
        checkDriver(step);
    }

    void found(TWebElement element, const std::string& content, StepRun& step) {
        current_ = std::move(element);
        if (current_.IsEmpty()) {
            c_.log("Can't find :" + content);
            step.notFound();
        }
    }

    // A pause the runner adds inside a step (typing, scrolling, the End key): the timeline shows it apart.
    void pause(long long base, int spread) {
        const long long ms = base + c_.random(spread);
        pausedMs_ += ms;
        c_.sleeper.sleepMs(ms);
    }

    void sendKey(const std::string& content, StepRun& step) {
        if (current_.IsEmpty())
            return step.skipped();
        c_.log("SendKey :" + content);
        for (const auto& unit : typingUnits(content)) {
            current_.SendKey(unit);
            checkDriver(step);
            pause(100, 80);
            if (c_.random(100) < 30)
                pause(10, 80);
            if (c_.random(100) < 10)
                pause(50, 80);
        }
    }

    void click(const std::string& content, StepRun& step) {
        bool missed = false;
        if (!content.empty()) {
            scratch_ = driver_.FindElementByID(content);
            if (!scratch_.IsEmpty()) {
                current_ = scratch_;
            } else {
                scratch_ = driver_.FindElementByXPath(content);
                if (!scratch_.IsEmpty()) {
                    current_ = scratch_;
                } else {
                    c_.log("Can't find :" + content);
                    missed = true;
                }
            }
        }
        if (missed)
            step.notFound();
        else if (current_.IsEmpty())
            step.skipped();
        if (current_.IsEmpty())
            return;
        c_.log("Click :" + content);
        current_.Click();
        checkDriver(step);
    }

    void screenshot(const std::string& content, StepRun& step) {
        std::string file = content;
        std::string folder;
        if (file.empty()) {
            folder = c_.programFolder + "ScreenShot";
            folder += std::filesystem::path::preferred_separator;
            file = folder + safeFileName(c_.profileId) + ".bmp";
        }
        c_.log("ScreenShot :" + file);
        if (!folder.empty()) {
            std::error_code error;
            std::filesystem::create_directories(platform::pathFromUtf8(folder), error);
            if (error)
                return step.failed(Reason(ReasonId::CannotCreateFolder, {folder, error.message()}));
        }
        step.screenshotFile = file;
        driver_.ScreenShot(file);
        checkDriver(step);
    }

public:
    // The runner's pauses since the last call.
    long long takePausedMs() { return std::exchange(pausedMs_, 0); }

    // The failure screenshot of step `index` (0-based). Never throws: a failure here is only reported.
    void takeFailureScreenshot(std::size_t index, StepResult& step) {
        std::string folder = c_.programFolder + "ScreenShot";
        folder += std::filesystem::path::preferred_separator;
        const std::string file =
            folder + safeFileName(c_.profileId) + "-step" + std::to_string(index + 1) + "-failed.png";
        c_.log("Failure ScreenShot :" + file);
        Reason why;
        try {
            std::error_code error;
            std::filesystem::create_directories(platform::pathFromUtf8(folder), error);
            if (error)
                why = Reason(ReasonId::CannotCreateFolder, {folder, error.message()});
            else {
                driver_.ScreenShot(file);
                if (driver_.HasError())
                    why = Reason::verbatim(driver_.ErrorMessage());
            }
        } catch (const std::exception& e) {
            why = reasonOf(e);
        }
        if (why.empty()) {
            step.failureScreenshotFile = file;
        } else {
            c_.log("Failure ScreenShot not taken :" + why.english());
            step.failureScreenshotError = std::move(why);
        }
    }

private:
    void pageDown(const std::string& content, StepRun& step) {
        driver_.ExecuteScript(kScrollScript, "[]");
        checkDriver(step);
        pause(500, 800);
        int times = wholeNumberOrThrow(content);
        for (int i = 1; i < times; ++i) {
            driver_.ExecuteScript(kScrollScript, "[]");
            checkDriver(step);
            pause(800, 800);
        }
    }

    void endKey(const std::string& content, StepRun& step) {
        current_ = driver_.SwitchToActive_element();
        checkDriver(step);
        current_.SendKey_END();
        checkDriver(step);
        pause(500, 800);
        int times = wholeNumberOrThrow(content);
        for (int i = 1; i < times; ++i) {
            current_.SendKey_END();
            checkDriver(step);
            pause(800, 800);
        }
    }

    void attributeToOpen(const std::string& content, StepRun& step) {
        if (content.empty() || current_.IsEmpty())
            return step.skipped();
        std::string value = current_.AttributeValue(content);
        checkDriver(step);
        c_.log("Attribute :" + value);
        driver_.GetURL(value, true);
        checkDriver(step);
    }

    // A flow step's content as it runs, its variables replaced; an entry that cannot run when one has no
    // value.
    std::string expanded(std::string_view content) {
        auto text = variables_->expand(content);
        if (!text)
            throw ScriptEnded(Reason::verbatim(text.message()));
        return std::move(*text);
    }

    // Store text and Store attribute read the current element; without one they store an empty value.
    bool storeNeedsElement(const std::string& label, const std::string& line, const std::string& name,
                           StepRun& step) {
        c_.log(label + line);
        if (!current_.IsEmpty())
            return true;
        c_.log("Can't find :" + line);
        variables_->store(name, {});
        step.notFound();
        return false;
    }

    void storeText(const std::string& content, StepRun& step) {
        const std::string name = storedName(content, false);
        if (!storeNeedsElement("Store text :", content, name, step))
            return;
        std::string text = current_.Text();
        checkDriver(step);
        variables_->store(name, std::move(text));
    }

    void storeAttribute(const std::string& content, StepRun& step) {
        const std::string name = storedName(content, true);
        const std::string attribute = expanded(storeArgument(content));
        if (!storeNeedsElement("Store attribute :", name + "=" + attribute, name, step))
            return;
        std::string value = current_.AttributeValue(attribute);
        checkDriver(step);
        variables_->store(name, std::move(value));
    }

    // As ExecuteScript runs: guarded. A script that fails stores an empty value.
    void storeScriptResult(const std::string& content, StepRun& step) {
        const std::string name = storedName(content, true);
        const std::string script = expanded(storeArgument(content));
        c_.log("Store script result :" + name + "=" + script);
        guarded(step, [&] {
            std::string value = driver_.ExecuteScript(script, "[]");
            checkDriver(step);
            variables_->store(name, std::move(value));
        });
    }

    void storeAddress(const std::string& content, StepRun& step) {
        const std::string name = storedName(content, false);
        c_.log("Store address :" + content);
        std::string address = driver_.GetCurUrl();
        checkDriver(step);
        variables_->store(name, std::move(address));
    }

    // Split first, then each side expanded: a value holding an operator is compared whole. A condition
    // that cannot be decided fails the step unguarded.
    void condition(const std::string& content, StepRun& step) {
        c_.log("If :" + content);
        const auto parsed = parseCondition(content);
        if (!parsed)
            throw ReasonError(Reason(ReasonId::ConditionNoOperator, {content}));
        const std::string left = expanded(parsed->left);
        const std::string right = expanded(parsed->right);
        const auto holds = conditionHolds(left, parsed->op, right);
        if (!holds)
            throw ReasonError(Reason(ReasonId::ConditionNotNumbers, {left, right}));
        step.holds = *holds;
    }

    void repeat(const std::string& content, StepRun& step) {
        const std::string count = expanded(content);
        c_.log("Repeat :" + count);
        const auto passes = base::parseInt32(count);
        if (!passes || *passes < 0)
            throw ReasonError(Reason(ReasonId::RepeatCountNotNumber, {count}));
        step.count = *passes;
    }

    void exitBrowser(StepRun& step) {
        driver_.Clear();
        pausedMs_ += kPauseBeforeStopMs;
        c_.sleeper.sleepMs(kPauseBeforeStopMs);
        if (auto answer =
                profileservice::RequestProfileStop(c_.localApiHost, c_.localApiPort, c_.profileId, c_.sleeper))
            c_.log(*answer);
        else
            step.failed(Reason(ReasonId::StopRequestFailed));
    }

    ScriptContext& c_;
    webdriver::TWebDriver& driver_;
    TWebElement current_;
    TWebElement scratch_;
    StepVariables* variables_ = nullptr; // with flow steps only
    long long pausedMs_ = 0;
};

StepResult stepResult(std::size_t index, const script::ReadStep& entry) {
    StepResult result;
    result.index = index;
    // Reports carry the code as a 32-bit number: a code beyond is unknown like any other (-1).
    const long long code = script::codeOf(entry.step.type);
    result.type = code >= INT32_MIN && code <= INT32_MAX ? static_cast<int>(code) : -1;
    result.name = script::ActionTypeName(entry.step.type, script::Language::English).value_or("");
    result.content = entry.step.content;
    return result;
}

} // namespace

script::ScriptSteps ReadScript(const std::string& scriptText) {
    return script::ReadScriptElements(scriptText, script::ScriptReading::Run);
}

namespace {

// A block being run: an If's (or If found's) branch, a Repeat's passes, or the On failure block.
struct OpenBlock {
    std::size_t opening;
    int passes = 0; // a Repeat: how many it makes
    int pass = 0;   // a Repeat: the current one, from 1
};

// One profile's run of a script's steps in their order, following the flow steps' blocks.
class ScriptRun {
public:
    ScriptRun(const std::vector<script::ReadStep>& entries, ScriptContext& context, ProfileResult& result)
        : entries_(entries), c_(context), result_(result), interpreter_(context) {
        for (const auto& entry : entries_)
            flow_ = flow_ || script::isFlowType(entry.step.type);
        if (!flow_)
            return;
        std::vector<script::ActionType> types;
        for (const auto& entry : entries_)
            types.push_back(entry.step.type);
        blocks_ = script::blocksOf(types);
        // The check before a run refuses faulty blocks; a script that reaches here without it (a test, an
        // embedding host) ends at its first fault as an entry that cannot run.
        data::ProfileValues& values =
            c_.values ? *c_.values : ownValues_.emplace(emptyTable(), std::nullopt, c_.profileId, std::string());
        variables_.emplace(values);
        interpreter_.setVariables(&*variables_);
        passes_.assign(entries_.size(), 0);
    }

    void run() {
        std::size_t failedAt = 0;
        std::exception_ptr failure;
        try {
            if (flow_ && blocks_.fault)
                refuseBlocks(blocks_.fault->step);
            steps(0, entries_.size());
        } catch (const std::exception&) {
            failure = std::current_exception();
            failedAt = at_;
        }
        if (!failure) {
            collect();
            return;
        }
        // An unguarded failure ends the script here; what is left is reported skipped, and the On failure
        // block runs once. A failure inside that block ends the block; the first failure stays the profile's.
        const bool cleans = flow_ && blocks_.onFailure.has_value() && !inCleanup_;
        const std::size_t cleanup = cleans ? *blocks_.onFailure : entries_.size();
        const std::size_t cleanupEnd = cleans ? blocks_.partner[cleanup] : entries_.size();
        for (std::size_t k = failedAt + 1; k < entries_.size(); ++k)
            if (k < cleanup || k > cleanupEnd)
                result_.steps.push_back(stepResult(k, entries_[k]));
        if (cleans) {
            inCleanup_ = true;
            open_.clear();
            variables_->setRepeatIndex(std::nullopt);
            try {
                step(cleanup);
                c_.sleeper.sleepMs(kPauseAfterStepMs);
                steps(cleanup + 1, cleanupEnd);
            } catch (const std::exception&) {
            }
        }
        collect();
        std::rethrow_exception(failure);
    }

private:
    static const data::DataTable& emptyTable() {
        static const data::DataTable table;
        return table;
    }

    // Blocks that do not match cannot run (the check before a run names them): the step at fault fails,
    // nothing runs, and no On failure block either.
    [[noreturn]] void refuseBlocks(std::size_t at) {
        for (std::size_t k = 0; k < at; ++k)
            result_.steps.push_back(stepResult(k, entries_[k]));
        inCleanup_ = true;
        failAt(at, Reason(ReasonId::BlocksNotMatched, {std::to_string(at + 1)}));
    }

    // Reports the step at i failed for why, and ends the script there.
    [[noreturn]] void failAt(std::size_t at, Reason why) {
        StepResult bad = stepResult(at, entries_[at]);
        bad.outcome = StepOutcome::Failed;
        bad.error = why;
        c_.observer.stepFinished(bad);
        result_.steps.push_back(bad);
        at_ = at;
        throw ScriptEnded(std::move(why));
    }

    void collect() {
        if (variables_)
            result_.values = variables_->stored();
    }

    // Runs the steps from `from` until `to` (or until End script or Stop).
    void steps(std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i < to) {
            if (c_.terminated.load()) {
                for (std::size_t k = i; k < entries_.size(); ++k)
                    result_.steps.push_back(stepResult(k, entries_[k]));
                return;
            }
            const script::ActionType type = entries_[i].step.type;
            if (!flow_ || !script::isFlowType(type) || entries_[i].problem != script::StepProblem::None) {
                step(i);
                c_.sleeper.sleepMs(kPauseAfterStepMs);
                ++i;
                continue;
            }
            i = flowStep(i);
        }
    }

    // A flow step at i; where the script goes on.
    std::size_t flowStep(std::size_t i) {
        using enum script::ActionType;
        const script::ActionType type = entries_[i].step.type;
        const std::size_t end = blocks_.partner[i];
        switch (type) {
        case atElse: // the branch before it ran: the If is done
            return end;
        case atBlockEnd:
            return blockEnd(i);
        case atOnFailure: // runs only after a failure
            return inCleanup_ ? i + 1 : end + 1;
        default:
            break;
        }
        // An opening that would pass a bound fails as a step of its own.
        const StepRun run = step(i, [&](const StepRun& opening) {
            const bool enters = type == atRepeat ? opening.count > 0 : (type == atIf || type == atIfFound);
            if (enters && open_.size() >= kMaxBlockDepth)
                throw ReasonError(Reason(ReasonId::BlocksTooDeep, {std::to_string(kMaxBlockDepth)}));
            if (type == atRepeat && opening.count > 0 && passes_[i] >= kMaxLoopPasses)
                throw ReasonError(Reason(ReasonId::LoopTooLong, {std::to_string(kMaxLoopPasses)}));
        });
        c_.sleeper.sleepMs(kPauseAfterStepMs);
        switch (type) {
        case atIfFound:
        case atIf:
            if (run.holds) {
                enter(i, 0);
                return i + 1;
            }
            if (const std::size_t other = blocks_.elseOf[i]; other != script::kNoStep) {
                enter(i, 0);
                return other + 1;
            }
            return end + 1;
        case atRepeat:
            if (run.count == 0)
                return end + 1;
            enter(i, run.count);
            return i + 1;
        case atExitLoop:
            while (!open_.empty()) {
                const OpenBlock block = open_.back();
                open_.pop_back();
                if (entries_[block.opening].step.type == atRepeat) {
                    repeatIndexChanged();
                    return blocks_.partner[block.opening] + 1;
                }
            }
            return entries_.size();
        case atEndScript:
            return entries_.size();
        default:
            return i + 1;
        }
    }

    // The bounds were checked when the opening ran.
    void enter(std::size_t opening, int passes) {
        open_.push_back(OpenBlock{opening, passes, 0});
        if (passes > 0)
            nextPass();
    }

    void nextPass() {
        OpenBlock& block = open_.back();
        ++block.pass;
        ++passes_[block.opening];
        repeatIndexChanged();
    }

    std::size_t blockEnd(std::size_t i) {
        const std::size_t opening = blocks_.partner[i];
        // Only the innermost block ends here: the structure was checked before.
        if (open_.empty() || open_.back().opening != opening)
            return i + 1;
        OpenBlock& block = open_.back();
        if (block.passes > 0 && block.pass < block.passes) {
            // Past the bound, the Repeat fails as if it ran again.
            if (passes_[opening] >= kMaxLoopPasses)
                failAt(opening, Reason(ReasonId::LoopTooLong, {std::to_string(kMaxLoopPasses)}));
            nextPass();
            return opening + 1;
        }
        open_.pop_back();
        repeatIndexChanged();
        return i + 1;
    }

    void repeatIndexChanged() {
        for (auto block = open_.rbegin(); block != open_.rend(); ++block)
            if (block->passes > 0) {
                variables_->setRepeatIndex(block->pass);
                return;
            }
        variables_->setRepeatIndex(std::nullopt);
    }

    // Runs the step at i and reports it; an unguarded failure is reported and let out. check, given the
    // step's run, may fail it after its work.
    StepRun step(std::size_t i, const std::function<void(const StepRun&)>& check = {}) {
        at_ = i;
        const auto& entry = entries_[i];
        c_.observer.stepStarted(i, entries_.size(), entry.step.type);
        StepResult step = stepResult(i, entry);
        StepRun run;
        const auto begin = std::chrono::steady_clock::now();
        auto finish = [&] {
            step.outcome = run.outcome;
            step.error = run.error;
            step.screenshotFile = run.screenshotFile;
            step.milliseconds =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                    .count();
            const long long paused = interpreter_.takePausedMs();
            // The timeline comes with the failure evidence: without it the report stays as it was.
            if (c_.screenshotOnFailure) {
                step.startMs = std::chrono::duration_cast<std::chrono::milliseconds>(begin - scriptBegin_).count();
                step.pauseMs = paused;
            }
            // After the step's time is taken: the picture is not part of the step.
            if (c_.screenshotOnFailure && (run.outcome == StepOutcome::Failed || run.outcome == StepOutcome::NotFound)) {
                // Past the profile's bound nothing more is saved, the picture included.
                if (c_.evidence && !c_.evidence->hasRoom()) {
                    step.failureScreenshotError =
                        Reason(ReasonId::EvidenceLimit, {std::to_string(kMaxEvidenceBytes / (1024 * 1024))});
                } else {
                    interpreter_.takeFailureScreenshot(i, step);
                    if (c_.evidence)
                        c_.evidence->collect(step);
                }
            }
            c_.observer.stepFinished(step);
            result_.steps.push_back(step);
        };
        try {
            if (entry.problem != script::StepProblem::None)
                throw ScriptEnded(entryReason(entry.problem));
            if (flow_ && script::isFlowType(entry.step.type)) {
                // Flow steps expand the parts of their content themselves.
                interpreter_.run(entry.step, run);
                if (check)
                    check(run);
            } else if (variables_) {
                auto content = variables_->expand(entry.step.content);
                if (!content)
                    throw ScriptEnded(Reason::verbatim(content.message()));
                interpreter_.run(script::Step{entry.step.type, std::move(*content)}, run);
            } else if (c_.values) {
                auto content = c_.values->expand(entry.step.content);
                if (!content)
                    throw ScriptEnded(Reason::verbatim(content.message()));
                interpreter_.run(script::Step{entry.step.type, std::move(*content)}, run);
            } else {
                interpreter_.run(entry.step, run);
            }
        } catch (const std::exception& e) {
            // An unguarded step's failure ends this profile's script. An entry that cannot run ends it with
            // the script reader's (English) reason.
            run.failed(reasonOf(e));
            finish();
            throw;
        }
        finish();
        return run;
    }

    const std::vector<script::ReadStep>& entries_;
    ScriptContext& c_;
    ProfileResult& result_;
    Interpreter interpreter_;
    const std::chrono::steady_clock::time_point scriptBegin_ = std::chrono::steady_clock::now();
    bool flow_ = false;
    script::StepBlocks blocks_;
    std::optional<data::ProfileValues> ownValues_;
    std::optional<StepVariables> variables_;
    std::vector<OpenBlock> open_;
    std::vector<int> passes_; // by Repeat step: its passes in this profile
    std::size_t at_ = 0;      // the step running
    bool inCleanup_ = false;
};

} // namespace

void RunScript(const script::ScriptSteps& script, ScriptContext& context, ProfileResult& result) {
    if (script)
        ScriptRun(*script, context, result).run();
    context.sleeper.sleepMs(kPauseAfterScriptMs);
}

} // namespace zelvane::runner
