#include "cli/commands.h"

#include "platform/http_client.h"
#include "platform/program_start.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage() {
    std::fputs("usage: zelvanetool-run run --script FILE|- (--profiles \"ID;ID\" | --all-profiles --token TOKEN) "
               "[--host H] [--port N] [--api-base URL] [--lang en|zh] [--program-dir DIR] [--report FILE] "
               "[--junit FILE] [--parallel N] [--shard K/N] [--html FILE] [--screenshot-on-failure]\n"
               "       zelvanetool-run script export|list FILE|- [--lang en|zh]\n"
               "       zelvanetool-run script import FILE|- [--format auto|devtools|side] [--test NAME]\n"
               "       zelvanetool-run report merge FILE... [-o FILE] [--junit FILE]\n"
               "       zelvanetool-run report html FILE [-o FILE] [--embed-limit BYTES] [--lang en|zh]\n"
               "       zelvanetool-run record --profile ID [--host H] [--port N] [--lang en|zh]\n",
               stderr);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts.
    zelvane::platform::HttpGlobal http;
    // Under a file-size limit a write past it would kill the program; ignored, the write fails with EFBIG
    // and that step, report or log line fails like any other write.
    zelvane::platform::ignoreFileSizeSignal();
    // UTF-8 arguments on every system (profile IDs and file names in Chinese).
    std::vector<std::string> args = zelvane::platform::utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argv = pointers.data();
    if (argc < 2) {
        usage();
        return 2;
    }
    if (std::strcmp(argv[1], "run") == 0)
        return zelvane::cli::runCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "report") == 0)
        return zelvane::cli::reportCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "record") == 0)
        return zelvane::cli::recordCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "script") == 0)
        return zelvane::cli::scriptCommand(argc - 2, argv + 2);
    usage();
    return 2;
}
