/*
 * Keeps one append-only log file open through a std::ofstream: open() drops any earlier file,
 * write() pushes each piece to the system at once and latches the first failure, and close()
 * clears that latch; runLogPath picks a file name not yet taken.
 */
#include "runner/log_file.h"

#include "platform/utf8_path.h"
#include "runner/log_text.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace zelvane::runner {

base::Status LogFile::open(const std::filesystem::path& path) {
    // Closing first makes a second open() start afresh, with the failure flag cleared.
    close();
    path_ = path;
    // Cleared so that a value left by an earlier call is not reported; the stream need not set
    // errno, so the system's reason is added only when it did.
    errno = 0;
    out_.open(path, std::ios::binary | std::ios::app);
    if (!out_.is_open()) {
        const std::string why = errno ? std::string(": ") + std::strerror(errno) : std::string();
        return base::fail(base::Failure::Io, "cannot open " + platform::utf8FromPath(path) + why);
    }
    return {};
}

void LogFile::write(std::string_view bytes) {
    if (!out_.is_open() || failed_)
        return;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (!out_)
        failed_ = true;
}

void LogFile::close() {
    if (out_.is_open())
        out_.close();
    failed_ = false;
}

std::filesystem::path runLogPath(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
    // "yyyy-mm-dd hh:nn:ss" becomes "run-yyyymmdd-hhnnss".
    std::string stamp = "run-";
    for (const char c : timeStamp(now))
        if (c == ' ')
            stamp += '-';
        else if (c != '-' && c != ':')
            stamp += c;
    std::filesystem::path candidate = folder / (stamp + ".log");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(candidate, ec) && n < 10000; ++n)
        candidate = folder / (stamp + "-" + std::to_string(n) + ".log");
    return candidate;
}

} // namespace zelvane::runner
