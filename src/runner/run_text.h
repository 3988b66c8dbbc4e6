#pragma once
// Small texts of a run: the time stamp in front of the start, online-list and end lines, the profile
// list line, and the default screenshot file name made safe. Pure functions (the stamp reads the local
// clock), any thread.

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

// A profile ID as a file name: path separators, control characters and the characters no file system
// takes are replaced by "_", and a name holding ".." has its dots replaced as well, so the name can
// never leave the folder it is put in.
std::string safeFileName(std::string_view profileId);

} // namespace zelvane::runner
