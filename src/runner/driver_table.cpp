/*
 * Maps a browser major version, as text, to the ChromeDriver file name that serves it, by a linear
 * search of one fixed table.
 */
#include "runner/driver_table.h"

#include <array>

namespace zelvane::runner {

namespace {

// Sixteen entries; a version not listed, such as 80, has no driver.
constexpr std::array<DriverTableEntry, 16> kDriverTable{{
    {"79", "chromedriver79"},
    {"86", "chromedriver86"},
    {"89", "chromedriver89"},
    {"90", "chromedriver90"},
    {"92", "chromedriver92"},
    {"94", "chromedriver94"},
    {"96", "chromedriver96"},
    {"98", "chromedriver98"},
    {"100", "chromedriver100"},
    {"101", "chromedriver101"},
    {"102", "chromedriver102"},
    {"103", "chromedriver103"},
    {"104", "chromedriver104"},
    {"105", "chromedriver105"},
    {"106", "chromedriver106"},
    {"107", "chromedriver107"},
}};

} // namespace

std::span<const DriverTableEntry> driverTable() {
    return kDriverTable;
}

std::optional<std::string> driverFileNameForVersion(std::string_view majorVersion) {
    // The comparison is exact text: "107" finds chromedriver107 plus the suffix, while "107.0",
    // "0107" or "108" find nothing.
    for (const auto& entry : kDriverTable)
        if (entry.majorVersion == majorVersion)
            return std::string(entry.baseName) + std::string(kExecutableSuffix);
    return std::nullopt;
}

} // namespace zelvane::runner
