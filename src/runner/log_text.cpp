/*
 * Builds the texts of the run's log lines: a local-time stamp, a stamped line, and the profile
 * list joined by line breaks.
 */
#include "runner/log_text.h"

#include "platform/local_time.h"

#include <cstdio>
#include <ctime>

namespace zelvane::runner {

std::string timeStamp(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    const std::tm local = platform::localTime(t);
    char buffer[80];
    // std::tm counts years from 1900 and months from 0, hence the additions; the usual result is
    // 19 characters, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string timeStampedLine(std::string_view text) {
    std::string line = timeStamp(std::chrono::system_clock::now());
    line += ' ';
    line += text;
    return line;
}

std::string profileListText(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += entry;
        text += '\n';
    }
    return text;
}

} // namespace zelvane::runner
