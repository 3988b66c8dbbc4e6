#pragma once
// What a command-line program does first, the same on both systems. Call before any thread starts.

#include <string>
#include <vector>

namespace zelvane::platform {

// Linux: SIGXFSZ ignored, so a write past a file-size limit fails (EFBIG) like any other write instead
// of killing the program. Windows has no such signal: nothing to do.
void ignoreFileSizeSignal();

// The program's arguments (argv[0] included) as UTF-8: Linux hands them over as they are; Windows reads
// them from GetCommandLineW, since main's argv holds them in the ANSI code page, which loses Chinese.
std::vector<std::string> utf8Arguments(int argc, char** argv);

} // namespace zelvane::platform
