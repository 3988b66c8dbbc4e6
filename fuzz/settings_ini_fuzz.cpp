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
    for (const char* key : {ini::kToken, ini::kProfileList, ini::kApiBaseUrl}) {
        if (settings.readText(ini::kApi, key, "").size() > 4 * 2047)
            std::abort();
    }
    settings.readText(ini::kBrennix, ini::kIp, "127.0.0.1");
    settings.readInt(ini::kBrennix, ini::kPort, 35000);
    settings.readBool(ini::kApi, ini::kProfile, false);
    settings.readInt(ini::kLanguage, ini::kIndex, 0);
    return 0;
}
