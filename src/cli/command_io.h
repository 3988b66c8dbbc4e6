#pragma once
// What a subcommand reads and writes: the script text it is given (a file, or standard input for "-"; a
// UTF-8 byte order mark at the start is dropped, as editors on some systems write one and the window's
// Import never sees it), and its result on standard output. Failures come back as Result; nothing throws.

#include "base/result.h"

#include <string>
#include <string_view>

namespace zelvane::cli {

// The script text of source, or why it cannot be read (one phrase naming source): no such file, a
// folder, a read failure, more than platform::kMaxScriptFileBytes (refused before it is read whole).
base::Result<std::string> readScriptInput(const std::string& source);

// Writes a command's result to standard output. 0, or 2 after "zelvanetool-run <command>: cannot write
// the output" on standard error when it could not be written whole (a closed pipe, a full disk).
int writeStandardOutput(std::string_view out, std::string_view command);

} // namespace zelvane::cli
