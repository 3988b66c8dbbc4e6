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

// A profile ID as a file name that never leaves the folder it is put in and never names the same file
// for two IDs: path separators, control characters, the characters no file system takes and "%" itself
// are percent-encoded ("%2F"); so are the dots of a name holding "..", trailing dots and blanks, and the
// first letter of a name reserved on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
// Any other ID is its own name.
std::string safeFileName(std::string_view profileId);

} // namespace zelvane::runner
