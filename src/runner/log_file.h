#pragma once
// A run's log kept in a file as it is written: each piece is appended and handed to the system at once, so
// a crash of the program leaves every line before it. Nothing already in the file is rewritten: an
// existing file is appended to. Bytes go as given (UTF-8 everywhere here). Failures: open() says why; a
// write that fails is remembered (writeFailed()) and later writes are dropped. One thread at a time.

#include "base/result.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace zelvane::runner {

class LogFile {
public:
    // Opens path for appending, creating it (not its folder). The error names the path.
    base::Status open(const std::filesystem::path& path);
    bool isOpen() const { return out_.is_open(); }
    const std::filesystem::path& path() const { return path_; }

    void write(std::string_view bytes);
    bool writeFailed() const { return failed_; }
    void close();

private:
    std::ofstream out_;
    std::filesystem::path path_;
    bool failed_ = false;
};

// The window's log file for a run started at now (local time): <folder>/run-<yyyymmdd>-<hhmmss>.log, or
// with "-2", "-3", ... before ".log" when that name is taken, so an earlier run's log is never written over.
std::filesystem::path runLogPath(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);

} // namespace zelvane::runner
