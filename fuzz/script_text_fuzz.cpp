// Script text as pasted into the action list (import) and as handed to a run: both readings of
// ReadScriptElements on any bytes, after the byte-order mark skip that comes before them.

#include "fuzz_support.h"

#include "script/last_json.h"
#include "script/script_reader.h"

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = script::skipUtf8Bom(fuzz::asText(data, size));
    const auto list = script::ReadScriptElements(text, script::ScriptReading::List);
    const auto run = script::ReadScriptElements(text, script::ScriptReading::Run);
    // The run's reading is the stricter one: an array it reads is read by the import too, element for
    // element.
    if (run && (!list || list->size() != run->size()))
        std::abort();
    return 0;
}
