// last.json as found at start: any bytes in the file, loaded (and backed up when it holds no script),
// then the loaded text read as the action list reads it.

#include "fuzz_support.h"

#include "script/last_json.h"
#include "script/script_reader.h"

#include <fstream>

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::scratchDir() / "last.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto loaded = script::last_json::load(path);
    if (!loaded.text || !loaded.error.empty())
        std::abort(); // the file is there and readable
    if (loaded.text->size() > size)
        std::abort();
    script::ReadScriptElements(*loaded.text, script::ScriptReading::List);
    return 0;
}
