#pragma once
// Writing a whole file so that readers see either the old or the new content, never a torn one:
// the bytes go to a temporary file in the same folder, are flushed, and the file is renamed into place.
// A symbolic link is written through: the temporary file goes beside the link's final target, which is
// replaced, and the link stays. When no temporary file can be made there but the file itself can be
// opened for writing, it is rewritten in place (not torn-proof, but better than losing the write).
// Failures: a FileError (what could not be done, the path, the system's reason as a value), which the
// caller shows in its language; never throws. Any thread.

#include "base/catalogue.h"
#include "base/language.h"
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

// Why a file could not be read or written, with the values a text names.
struct FileError {
    enum class Kind {
        CannotRead,            // "cannot read <path>: <why>"
        TooLarge,              // "cannot read <path>: larger than <limit>"
        CannotWrite,           // "cannot write <path>: <why>"
        CannotCreateTemporary, // "cannot create a temporary file beside <path>: <why>"
        CannotReplace,         // "cannot replace <path>: <why>"
        CannotMakeOwnerOnly,   // "cannot make an owner-only file <path>: <why>"
    };
    Kind kind = Kind::CannotRead;
    std::string path; // as the system names it
    std::string why;  // the system's reason ("No such file or directory"); for TooLarge the limit ("64 MiB")

    // The text in language; English as logs, reports and the command line have always shown it.
    std::string text(base::Language language = base::Language::English) const;
    bool operator==(const FileError&) const = default;
};

// The texts FileError shows, for the catalogues' test.
inline constexpr std::size_t kFileErrorKindCount = static_cast<std::size_t>(FileError::Kind::CannotMakeOwnerOnly) + 1;
using FileErrorCatalogue = base::Catalogue<FileError::Kind, kFileErrorKindCount>;
const FileErrorCatalogue& fileErrorCatalogue();

base::Result<void, FileError> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                  FileAccess access = FileAccess::Default);

// Reads a whole file as bytes; an error when it cannot be opened or read (or is a folder).
base::Result<std::string, FileError> readWholeFile(const std::filesystem::path& path);

// The most a script or an imported file may hold (64 MiB): far above any script a person or a recording
// makes, far below what would starve the machine.
inline constexpr std::uintmax_t kMaxScriptFileBytes = 64u * 1024 * 1024;

// As readWholeFile, but a file of more than maxBytes bytes is refused (TooLarge) before it is read whole:
// by its size when it has one, otherwise (a pipe, a device) as soon as more than maxBytes have come.
base::Result<std::string, FileError> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// "64 MiB" for a whole number of MiB, otherwise the number of bytes ("1000 bytes").
std::string sizeLimitText(std::uintmax_t bytes);

} // namespace zelvane::platform
