#include "runner/action_interpreter.h"

#include "devtools/devtools_navigation.h"
#include "platform/utf8_path.h"
#include "profileservice/local_api.h"
#include "runner/action_rules.h"
#include "runner/failure_reason.h"
#include "runner/safe_file_name.h"
#include "runner/script_ended.h"
#include "script/action_catalogue.h"
#include "script/script_reader.h"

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
        default:
            return step.skipped();
        }
    }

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

void RunScript(const script::ScriptSteps& script, ScriptContext& context, ProfileResult& result) {
    if (script) {
        Interpreter interpreter(context);
        const auto& entries = *script;
        const auto scriptBegin = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (context.terminated.load()) {
                for (std::size_t k = i; k < entries.size(); ++k)
                    result.steps.push_back(stepResult(k, entries[k]));
                break;
            }
            const auto& entry = entries[i];
            context.observer.stepStarted(i, entries.size(), entry.step.type);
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
                const long long paused = interpreter.takePausedMs();
                // The timeline comes with the failure evidence: without it the report stays as it was.
                if (context.screenshotOnFailure) {
                    step.startMs =
                        std::chrono::duration_cast<std::chrono::milliseconds>(begin - scriptBegin).count();
                    step.pauseMs = paused;
                }
                // After the step's time is taken: the picture is not part of the step.
                if (context.screenshotOnFailure &&
                    (run.outcome == StepOutcome::Failed || run.outcome == StepOutcome::NotFound))
                {
                    // Past the profile's bound nothing more is saved, the picture included.
                    if (context.evidence && !context.evidence->hasRoom()) {
                        step.failureScreenshotError =
                            Reason(ReasonId::EvidenceLimit, {std::to_string(kMaxEvidenceBytes / (1024 * 1024))});
                    } else {
                        interpreter.takeFailureScreenshot(i, step);
                        if (context.evidence)
                            context.evidence->collect(step);
                    }
                }
                context.observer.stepFinished(step);
                result.steps.push_back(step);
            };
            try {
                if (entry.problem != script::StepProblem::None)
                    throw ScriptEnded(entryReason(entry.problem));
                if (context.values) {
                    auto content = context.values->expand(entry.step.content);
                    if (!content)
                        throw ScriptEnded(Reason::verbatim(content.message()));
                    interpreter.run(script::Step{entry.step.type, std::move(*content)}, run);
                } else {
                    interpreter.run(entry.step, run);
                }
            } catch (const std::exception& e) {
                // An unguarded step's failure ends this profile's script; what is left is reported skipped.
                // An entry that cannot run ends it with the script reader's (English) reason.
                run.failed(reasonOf(e));
                finish();
                for (std::size_t k = i + 1; k < entries.size(); ++k)
                    result.steps.push_back(stepResult(k, entries[k]));
                throw;
            }
            finish();
            context.sleeper.sleepMs(kPauseAfterStepMs);
        }
    }
    context.sleeper.sleepMs(kPauseAfterScriptMs);
}

} // namespace zelvane::runner
