#pragma once
// The script text a subcommand is given: a file, or standard input for "-". A UTF-8 byte order mark at
// the start is dropped, as editors on some systems write one and the window's Import never sees it.

#include <string>

namespace zelvane::cli {

// Reads the script text of source into text. False with why in error (one phrase naming source) when it
// cannot be read: no such file, a folder, a read failure.
bool readScriptInput(const std::string& source, std::string& text, std::string& error);

} // namespace zelvane::cli
