#pragma once
// What a command-line program does first, the same on both systems. Call before any thread starts.

#include <string>
#include <vector>

namespace zelvane::platform {

// Linux: SIGXFSZ ignored, so a write past a file-size limit fails (EFBIG) like any other write instead
// of killing the program. Windows has no such signal: nothing to do.
void ignoreFileSizeSignal();

// Standard input, output and error carry bytes as they are. Windows' C runtime would otherwise turn
// "\n" into "\r\n" on output and back on input, and end input at a Ctrl-Z byte: a script exported into a
// file, or read from standard input, would differ from Linux's. Linux: nothing to do.
void useBinaryStandardStreams();

// The program's arguments (argv[0] included) as UTF-8: Linux hands them over as they are; Windows reads
// them from GetCommandLineW, since main's argv holds them in the ANSI code page, which loses Chinese.
std::vector<std::string> utf8Arguments(int argc, char** argv);

} // namespace zelvane::platform
