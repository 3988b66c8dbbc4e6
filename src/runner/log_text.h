#pragma once
// Texts of the run's log lines: the time stamp in front of the start, online-list and end lines, and the
// profile list line. Pure functions (the stamp reads the local clock), any thread.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::runner {

// "yyyy-mm-dd hh:nn:ss" in local time.
std::string timeStamp(std::chrono::system_clock::time_point when);

// The stamp of now, one blank, then text.
std::string timeStampedLine(std::string_view text);

// Every entry followed by a line break, as one text.
std::string profileListText(const std::vector<std::string>& entries);

} // namespace zelvane::runner
