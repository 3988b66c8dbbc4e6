#pragma once
// Writing a whole file so that readers see either the old or the new content, never a torn one:
// the bytes go to a temporary file in the same folder, are flushed, and the file is renamed into place.
// A symbolic link is written through: the temporary file goes beside the link's final target, which is
// replaced, and the link stays. When no temporary file can be made there but the file itself can be
// opened for writing, it is rewritten in place (not torn-proof, but better than losing the write).
// Failures: Status/Result (base/result.h), kind Io, with the system's reason in the text; never
// throws. Any thread.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelvane::platform {

enum class FileAccess {
    Default,   // the process umask decides (a new file), an existing file keeps its mode
    OwnerOnly, // readable and writable by the owner only (0600)
};

base::Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           FileAccess access = FileAccess::Default);

// Reads a whole file as bytes; an error when it cannot be opened or read (or is a folder).
base::Result<std::string> readWholeFile(const std::filesystem::path& path);

// The most a script or an imported file may hold (64 MiB): far above any script a person or a recording
// makes, far below what would starve the machine.
inline constexpr std::uintmax_t kMaxScriptFileBytes = 64u * 1024 * 1024;

// As readWholeFile, but a file of more than maxBytes bytes is refused (kind InvalidInput, "cannot read
// <path>: larger than <size>") before it is read whole: by its size when it has one, otherwise (a pipe, a
// device) as soon as more than maxBytes have come.
base::Result<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// "64 MiB" for a whole number of MiB, otherwise the number of bytes ("1000 bytes").
std::string sizeLimitText(std::uintmax_t bytes);

} // namespace zelvane::platform
