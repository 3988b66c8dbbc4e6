#pragma once
// A scratch folder with fake driver executables: shell scripts that write their argv (program name
// first, one a line) to the file "argv" beside them and then stay alive until ended.

#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::test {

class FakeDriverFolder {
public:
    explicit FakeDriverFolder(const std::string& tag) : dir_("wdcore-" + tag) {}

    const std::filesystem::path& dir() const { return dir_.path(); }

    // body runs after the argv is written; the default keeps the process alive.
    std::string makeScript(const std::string& name, const std::string& body = "exec sleep 60") {
        const auto path = dir() / name;
        const std::string tmp = (dir() / "argv.tmp").string();
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << tmp << "'\nmv '" << tmp << "' '"
                            << (dir() / "argv").string() << "'\n"
                            << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    // The argv a script recorded; waits (bounded) for the child to write it.
    std::vector<std::string> recordedArgv() const {
        const auto file = dir() / "argv";
        for (int i = 0; i < 5000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void forgetArgv() const { std::filesystem::remove(dir() / "argv"); }

private:
    TempDir dir_;
};

} // namespace zelvane::test
