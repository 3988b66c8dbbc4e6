#pragma once
// last.json: the action list saved at close and restored at start. The file is UTF-8 with a byte-order
// mark, the script text and a CR LF, written through a temporary file and a rename so a crash never
// leaves half a file. A last.json that exists but does not hold a script (its text is not a JSON array)
// is copied to last.json.bak when it is loaded, before the window can overwrite it at close.
// Failures come back as a FileError (save) or in the load result, which carries more than a value or an
// error; nothing throws. Called from the window's (or tool's) own thread.

#include "base/result.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::script {

// text without a leading UTF-8 byte-order mark (EF BB BF).
std::string_view skipUtf8Bom(std::string_view text);

namespace last_json {

// last.json.bak beside last.json.
std::filesystem::path backupPath(const std::filesystem::path& lastJson);

// Writes the byte-order mark, scriptText and "\r\n". The error when the file cannot be written; the
// previous file is then left as it was.
base::Result<void, platform::FileError> save(const std::filesystem::path& path, std::string_view scriptText);

struct LoadResult {
    std::optional<std::string> text;  // the file's text without the byte-order mark; nothing when missing
                                      // or unreadable
    bool backedUp = false;            // the text is no script and was copied to backupPath()
    bool replacedOlderBackup = false; // ... replacing an older last.json.bak
    std::string error;                // why the file could not be read or backed up; empty otherwise
};

// Reads last.json. A missing file gives no text and no error; one larger than platform::kMaxScriptFileBytes
// (64 MiB) is not read ("cannot read PATH: larger than 64 MiB") and is left for the caller to keep. A file
// whose text is not a JSON array is copied to last.json.bak first; a file holding nothing but blanks holds
// no script worth keeping and is not copied (so it cannot push out an older backup).
LoadResult load(const std::filesystem::path& path);

} // namespace last_json

} // namespace zelvane::script
