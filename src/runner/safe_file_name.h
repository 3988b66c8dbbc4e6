#pragma once
// The default screenshot file name of a profile, made safe. Pure, any thread.

#include <string>
#include <string_view>

namespace zelvane::runner {

// A profile ID as a file name that never leaves the folder it is put in and never names the same file
// for two IDs: path separators, control characters, the characters no file system takes and "%" itself
// are percent-encoded ("%2F"); so are the dots of a name holding "..", trailing dots and blanks, and the
// first letter of a name reserved on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
// Any other ID is its own name.
std::string safeFileName(std::string_view profileId);

} // namespace zelvane::runner
