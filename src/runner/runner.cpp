#include "runner/runner.h"

#include "platform/text_util.h"
#include "profileservice/local_api.h"
#include "profileservice/online_api.h"
#include "runner/action_interpreter.h"
#include "runner/driver_attach.h"
#include "runner/run_text.h"

#include <exception>
#include <stdexcept>

namespace zelvane::runner {

TBxZelrunThread::TBxZelrunThread(RunSettings settings, RunObserver& observer, const StringTable& strings,
                                 platform::Sleeper& sleeper)
    : settings_(std::move(settings)), observer_(observer), strings_(strings), sleeper_(sleeper),
      random_(clockSeededRandom()) {}

TBxZelrunThread::~TBxZelrunThread() {
    Terminate();
    if (thread_.joinable())
        thread_.join();
}

void TBxZelrunThread::Start() {
    if (thread_.joinable() || finished_.load())
        return;
    thread_ = std::thread([this] { Execute(); });
}

void TBxZelrunThread::Terminate() {
    terminated_.store(true);
}

void TBxZelrunThread::Execute() {
    log(timeStampedLine(strings_.lookup(StringId::IDS_7)));

    std::vector<std::string> entries;
    if (settings_.FUseAPiProifle) {
        log(timeStampedLine(strings_.lookup(StringId::IDS_6)));
        profileservice::OnlineApi api(settings_.apiBaseUrl, sleeper_);
        auto list = api.ReadProfileList(settings_.FAPiToken);
        if (!list.complete)
            observer_.profileListFailed();
        entries = std::move(list.ids);
    } else {
        entries = platform::splitKeepEmpty(settings_.FProfileList, ';');
    }
    log(profileListText(entries));

    const auto script = ReadScript(settings_.FactionList);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string profileId = platform::trimBlanks(entries[i]);
        if (profileId.empty())
            continue;
        if (terminated_.load()) {
            // Not run, but reported, so a report lists every profile the run was given.
            ProfileResult skipped;
            skipped.profileId = profileId;
            skipped.error = "the run was stopped before this profile";
            observer_.profileFinished(skipped);
            continue;
        }
        runProfile(i, entries.size(), profileId, script);
    }

    log(timeStampedLine(strings_.lookup(StringId::IDS_5)));
    if (!terminated_.load())
        sleeper_.sleepMs(1000);
    observer_.finished();
    finished_.store(true);
}

void TBxZelrunThread::runProfile(std::size_t index, std::size_t count, const std::string& profileId,
                                 const std::optional<std::vector<ScriptEntry>>& script) {
    ProfileResult result;
    result.profileId = profileId;
    observer_.profileStarted(index, count, profileId);
    // A failure anywhere in one profile's work ends that profile only; the run goes on with the next.
    try {
        log(profileId);
        log("profileid=" + profileId);
        auto start =
            profileservice::RequestProfileStart(settings_.FBrennixIP, settings_.FBrennixPort, profileId, sleeper_);
        if (!start.requestOk) {
            result.error = "the profile start request failed";
        } else {
            log(start.answer);
            const auto& answer = start.parsed;
            if (!answer.json)
                throw std::runtime_error("the start answer is not JSON");
            if (!answer.ok) {
                result.error = answer.hasStatus ? "the profile was not started: status " + answer.status
                                                : "the start answer has no status";
            } else {
                result.started = true;
                if (!answer.hasValue)
                    throw std::runtime_error("the start answer has no \"value\"");
                auto logLine = [this](const std::string& line) { log(line); };
                const AttachRequest request{answer.value, answer.chromedriver, settings_.paths.programFolder()};
                // The driver is released when this block ends, also by a failure: that ends its process.
                AttachedBrowser attached = AttachDriver(request, logLine, sleeper_, random_, result);
                ScriptContext context{*attached.driver,
                                      profileId,
                                      attached.debuggerHost,
                                      attached.debuggerPort,
                                      settings_.FBrennixIP,
                                      settings_.FBrennixPort,
                                      request.programFolder,
                                      logLine,
                                      sleeper_,
                                      random_,
                                      terminated_,
                                      observer_};
                RunScript(script, context, result);
                if (terminated_.load() && result.error.empty())
                    result.error = "the run was stopped during this profile";
            }
        }
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    observer_.profileFinished(result);
}

} // namespace zelvane::runner
