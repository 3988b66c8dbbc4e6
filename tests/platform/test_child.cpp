// A small child program for the process tests, the same on both systems:
//   echo ARG...    writes the arguments as received, separated by spaces, and a newline
//   exit N         writes the working folder (UTF-8) to here.txt and exits with status N
//   sleep S        sleeps S seconds
//   parent FILE    starts "sleep 30" as a child of its own, writes that child's process ID to FILE, sleeps

#include "platform/app_paths.h"
#include "platform/process.h"
#include "platform/program_start.h"
#include "platform/utf8_path.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace platform = zelvane::platform;

int main(int argc, char** argv) {
    platform::useBinaryStandardStreams();
    const std::vector<std::string> args = platform::utf8Arguments(argc, argv);
    if (args.size() < 2)
        return 2;
    const std::string& command = args[1];
    if (command == "echo") {
        std::string line;
        for (std::size_t i = 2; i < args.size(); ++i)
            line += (i > 2 ? " " : "") + args[i];
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        return 0;
    }
    if (command == "exit" && args.size() > 2) {
        std::ofstream("here.txt", std::ios::binary) << platform::utf8FromPath(std::filesystem::current_path());
        return std::stoi(args[2]);
    }
    if (command == "sleep" && args.size() > 2) {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(args[2])));
        return 0;
    }
    if (command == "parent" && args.size() > 2) {
        // Not tied to this program's life on its own: only its owner's ending of this one ends it.
        platform::SpawnOptions options;
        options.dieWithParent = false;
        const auto self =
            platform::executableDir() / ("zelvane_test_child" + std::string(platform::kExecutableSuffix));
        auto child = platform::Process::spawn(platform::utf8FromPath(self), {"sleep", "30"}, options);
        if (!child.ok())
            return 3;
        std::ofstream(platform::pathFromUtf8(args[2]), std::ios::binary) << child->pid();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
    }
    return 2;
}
