// zelvanetool-run record --profile ID [--host H] [--port N] [--lang en|zh]: starts the profile through the
// local API, records what the user does in its browser, and prints the script text (as "script export"
// does) when the browser closes or on Ctrl-C. Progress and notes go to standard error.
#include "cli/commands.h"
#include "cli/interrupt_watch.h"

#include "devtools/recorder_session.h"
#include "runner/recording.h"
#include "runner/run_settings.h"
#include "script/action_list.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::cli {

namespace {

int usageError(const std::string& why) {
    std::fprintf(stderr,
                 "zelvanetool-run record: %s (usage: zelvanetool-run record --profile ID [--host H] [--port N] "
                 "[--lang en|zh])\n",
                 why.c_str());
    return 2;
}

} // namespace

int recordCommand(int argc, char** argv) {
    std::optional<std::string> profile, host, port;
    script::Language language = script::Language::English;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::optional<std::string>* target = arg == "--profile" ? &profile
                                             : arg == "--host"  ? &host
                                             : arg == "--port"  ? &port
                                                                : nullptr;
        if (target != nullptr || arg == "--lang") {
            if (i + 1 >= argc)
                return usageError(std::string(arg) + " needs a value");
            const std::string value = argv[++i];
            if (target != nullptr) {
                *target = value;
            } else if (auto chosen = script::languageFromCode(value)) {
                language = *chosen;
            } else {
                return usageError("--lang needs en or zh, not '" + value + "'");
            }
        } else {
            return usageError("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (!profile)
        return usageError("missing --profile");

    runner::RunSettings defaults;
    const std::string apiHost = host ? *host : defaults.FBrennixIP;
    const std::uint16_t apiPort = port ? runner::portFromText(*port) : defaults.FBrennixPort;
    const runner::RecordingTarget target = runner::StartProfileForRecording(apiHost, apiPort, *profile);
    if (!target.startAnswer.empty())
        std::fprintf(stderr, "%s\n", target.startAnswer.c_str());
    if (!target.error.empty()) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", target.error.c_str());
        return 1;
    }

    std::vector<script::ActionRow> rows;
    devtools::RecorderCallbacks callbacks;
    callbacks.ready = [] {
        std::fputs("recording: use the browser; close it or press Ctrl-C to print the script\n", stderr);
    };
    callbacks.recorded = [&](const script::RecordedBatch& batch) {
        for (const auto& step : batch.steps) {
            rows.push_back(script::rowOf(step, language));
            std::fprintf(stderr, "recorded: %s :%s\n", rows.back().action.c_str(), rows.back().content.c_str());
        }
        for (const auto& note : batch.notes)
            std::fprintf(stderr, "note: %s\n", note.text(language).c_str());
    };

    devtools::RecordingEnd end;
    {
        InterruptWatch ctrlC;
        end = devtools::RecordInBrowser(target.debuggerHost, target.debuggerPort, ctrlC.flag(), callbacks);
    }

    if (!end.started) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", end.reason.c_str());
        return 1;
    }
    if (!end.stopped)
        std::fprintf(stderr, "recording ended: %s\n", end.reason.c_str());
    std::string out = script::ReadListViewToJson(rows);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        std::fputs("zelvanetool-run record: cannot write the output\n", stderr);
        return 2;
    }
    return 0;
}

} // namespace zelvane::cli
