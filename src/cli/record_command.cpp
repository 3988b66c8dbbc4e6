// zelvanetool-run record --profile ID [--host H] [--port N] [--lang en|zh]: starts the profile through the
// local API, records what the user does in its browser, and prints the script text (as "script export"
// does) when the browser closes or on Ctrl-C. Progress and notes go to standard error.
#include "cli/commands.h"
#include "cli/command_io.h"
#include "cli/interrupt_watch.h"
#include "cli/option_table.h"

#include "runner/recording.h"
#include "runner/run_settings.h"
#include "script/action_list.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::cli {

namespace {

int usageError(const std::string& why) {
    return cli::usageError(command("record"), why);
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
    const ParseOutcome parsed = parseOptions(command("record"), argumentsOf(argc, argv));
    if (auto status = helpOrUsageError(command("record"), parsed))
        return *status;
    const ParsedOptions& options = parsed.options;
    script::Language language = script::Language::English;
    if (const auto code = options.value("--lang")) {
        const auto chosen = script::languageFromCode(*code);
        if (!chosen)
            return usageError("--lang needs en or zh, not '" + *code + "'");
        language = *chosen;
    }
    const auto profile = options.value("--profile");
    const auto host = options.value("--host");
    const auto port = options.number("--port");

    runner::RunSettings defaults;
    runner::RecordingRequest request;
    request.apiHost = host ? *host : defaults.FBrennixIP;
    request.apiPort = port ? static_cast<std::uint16_t>(*port) : defaults.FBrennixPort;
    request.profileId = *profile;
    request.language = language;
    StandardErrorRecording shown;
    runner::ProfileRecording recording(std::move(request), shown);
    if (auto started = recording.startProfile(); !started) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", started.error().text(language).c_str());
        return 1;
    }
    // Ctrl-C ends the recording only: during the profile's start it still ends the program.
    const auto end = [&] {
        InterruptWatch ctrlC;
        return recording.record(ctrlC.flag());
    }();

    if (!end) {
        std::fprintf(stderr, "zelvanetool-run record: %s\n", end.error().text(language).c_str());
        return 1;
    }
    if (!end->stopped)
        std::fprintf(stderr, "recording ended: %s\n", end->reason.text(language).c_str());
    const std::vector<script::ActionRow>& rows = shown.rows();
    std::string out = script::ReadListViewToJson(rows);
    out += '\n';
    return writeStandardOutput(out, "record");
}

} // namespace zelvane::cli
