// config.ini as the window reads it at start: any bytes in the file, then every key the window reads.
// Built from the settings file's own source, without Qt.

#include "fuzz_support.h"

#include "shell/settings_file.h"

#include <fstream>

using namespace zelvane;
using namespace zelvane::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::scratchDir() / "config.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SettingsFile settings(path);
    if (!settings.reload())
        std::abort();
    for (const SettingRow& row : settingsTable()) {
        switch (row.type) {
        case SettingType::Text:
            if (settings.readText(row.setting).size() > 4 * 2047)
                std::abort();
            break;
        case SettingType::Int:
            settings.readInt(row.setting);
            break;
        case SettingType::Bool:
            settings.readBool(row.setting);
            break;
        }
    }
    return 0;
}
