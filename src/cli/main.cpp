#include "cli/commands.h"
#include "cli/option_table.h"

#include "platform/http_client.h"
#include "platform/program_start.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int printOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts.
    zelvane::platform::HttpGlobal http;
    // Under a file-size limit a write past it would kill the program; ignored, the write fails with EFBIG
    // and that step, report or log line fails like any other write.
    zelvane::platform::ignoreFileSizeSignal();
    // What it prints and reads goes byte for byte, as on Linux ("\n", not "\r\n", on Windows too).
    zelvane::platform::useBinaryStandardStreams();
    // UTF-8 arguments on every system (profile IDs and file names in Chinese).
    std::vector<std::string> args = zelvane::platform::utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argv = pointers.data();
    if (argc < 2) {
        const std::string text = zelvane::cli::topLevelHelp();
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help COMMAND" is "COMMAND --help".
        if (first == "help" && argc > 2) {
            std::string name = argv[2];
            if (argc > 3)
                name += std::string(" ") + argv[3];
            if (const std::string text = zelvane::cli::helpOf(name); !text.empty())
                return printOut(text);
            std::fprintf(stderr, "zelvanetool-run: no command '%s' (zelvanetool-run --help lists them)\n",
                         name.c_str());
            return 2;
        }
        return printOut(zelvane::cli::topLevelHelp());
    }
    if (first == "--version")
        return printOut("zelvanetool-run " ZELVANE_VERSION "\n");
    if (first == "run")
        return zelvane::cli::runCommand(argc - 2, argv + 2);
    if (first == "report")
        return zelvane::cli::reportCommand(argc - 2, argv + 2);
    if (first == "record")
        return zelvane::cli::recordCommand(argc - 2, argv + 2);
    if (first == "script")
        return zelvane::cli::scriptCommand(argc - 2, argv + 2);
    std::fprintf(stderr, "zelvanetool-run: unknown command '%s' (zelvanetool-run --help lists the commands)\n",
                 first.c_str());
    return 2;
}
