#pragma once
// An anonymous scratch file, removed by the system when it is closed (or the program ends). On Linux the C
// library's tmpfile(). On Windows that one would make its file in the root of the current drive, which
// a plain user may not write to, so the file goes to the user's temporary folder (GetTempPathW) instead.
// Any thread.

#include <cstdio>

namespace zelvane::platform {

// Opened for reading and writing in binary mode; nullptr when no such file can be made. Close with fclose.
std::FILE* openTemporaryFile();

} // namespace zelvane::platform
