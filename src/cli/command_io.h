#pragma once
// What a subcommand reads and writes: the script text it is given (a file, or standard input for "-"; a
// UTF-8 byte order mark at the start is dropped, as editors on some systems write one and the window's
// Import never sees it), and its result on standard output. Failures come back as Result; nothing throws.

#include "base/result.h"

#include <string>
#include <string_view>

namespace zelvane::cli {

// Why a script input could not be read, with the system's reason as a value.
struct ScriptInputError {
    enum class Kind {
        NoSuchFile,
        Folder,
        NotRead,  // a read failure (standard input, permissions, ...)
        TooLarge, // more than platform::kMaxScriptFileBytes
    };
    Kind kind = Kind::NotRead;
    std::string source; // the file name, or "-" for standard input
    std::string why;    // the system's reason ("No such file or directory"), empty when it gave none; for
                        // TooLarge the limit ("64 MiB")

    // "standard input" or the file name.
    std::string name() const { return source == "-" ? "standard input" : source; }
    // What follows the name: "larger than 64 MiB", or the system's reason; empty when there is none.
    std::string reason() const { return kind == Kind::TooLarge ? "larger than " + why : why; }
    // As the script commands print it: "cannot read FILE: no such file", ": is a folder", ": larger than
    // 64 MiB", or "cannot read FILE" alone.
    std::string text() const;
};

// The script text of source, or why it cannot be read: no such file, a folder, a read failure, more than
// platform::kMaxScriptFileBytes (refused before it is read whole).
base::Result<std::string, ScriptInputError> readScriptInput(const std::string& source);

// Writes a command's result to standard output. 0, or 2 after "zelvanetool-run <command>: cannot write
// the output" on standard error when it could not be written whole (a closed pipe, a full disk).
int writeStandardOutput(std::string_view out, std::string_view command);

} // namespace zelvane::cli
