#pragma once
// Which ChromeDriver file serves which browser major version. The table is data, kept here only: the
// version is compared as text, exactly, with no rounding and no fallback. File names carry the
// platform's executable suffix (none on Linux) and live in the program folder. Pure, any thread.

#include "platform/app_paths.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvane::runner {

using platform::kExecutableSuffix;

struct DriverTableEntry {
    std::string_view majorVersion;
    std::string_view baseName; // without the executable suffix
};

std::span<const DriverTableEntry> driverTable();

// The driver's file name (with the executable suffix) for a major version text; nothing when no driver
// serves that version.
std::optional<std::string> driverFileNameForVersion(std::string_view majorVersion);

} // namespace zelvane::runner
