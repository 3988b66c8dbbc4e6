// zelvanetool-run record --profile ID [--host H] [--port N] [--lang en|zh]: starts the profile through the
// local API, records what the user does in its browser, and prints the script text (as "script export"
// does) when the browser closes or on Ctrl-C. Progress and notes go to standard error.
#include "cli/commands.h"
#include "cli/command_io.h"
#include "cli/interrupt_watch.h"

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

// The recording as this command shows it: progress and notes on standard error, the rows kept for the
// script text.
class StandardErrorRecording final : public runner::RecordingObserver {
public:
    void log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
    void ready() override {
        std::fputs("recording: use the browser; close it or press Ctrl-C to print the script\n", stderr);
    }
    void recorded(const script::ActionRow& row) override {
        rows_.push_back(row);
        std::fprintf(stderr, "recorded: %s :%s\n", row.action.c_str(), row.content.c_str());
    }
    void note(const std::string& text) override { std::fprintf(stderr, "note: %s\n", text.c_str()); }

    const std::vector<script::ActionRow>& rows() const { return rows_; }

private:
    std::vector<script::ActionRow> rows_;
};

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
    runner::RecordingRequest request;
    request.apiHost = host ? *host : defaults.FBrennixIP;
    request.apiPort = port ? runner::portFromText(*port) : defaults.FBrennixPort;
    request.profileId = *profile;
    request.language = language;
    StandardErrorRecording shown;
    runner::ProfileRecording recording(std::move(request), shown);
    if (auto started = recording.startProfile(); !started) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", started.message().c_str());
        return 1;
    }
    // Ctrl-C ends the recording only: during the profile's start it still ends the program.
    const auto end = [&] {
        InterruptWatch ctrlC;
        return recording.record(ctrlC.flag());
    }();

    if (!end) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", end.message().c_str());
        return 1;
    }
    if (!end->stopped)
        std::fprintf(stderr, "recording ended: %s\n", end->reason.c_str());
    const std::vector<script::ActionRow>& rows = shown.rows();
    std::string out = script::ReadListViewToJson(rows);
    out += '\n';
    return writeStandardOutput(out, "record");
}

} // namespace zelvane::cli
