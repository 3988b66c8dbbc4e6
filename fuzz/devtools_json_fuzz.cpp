// The browser's DevTools endpoint answers: "/json/version" (the major version the driver must match)
// and "/json/list" (the first page's WebSocket address).

#include "fuzz_support.h"

#include "devtools/devtools_navigation.h"
#include "runner/attach_rules.h"

#include <nlohmann/json.hpp>

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(fuzz::asText(data, size));
    try {
        runner::majorVersionFromVersionAnswer(answer);
    } catch (const nlohmann::json::exception&) {
        // documented: an answer that is not JSON (or holds a number past double's range) throws; the
        // profile loop catches it and reports the profile as failed
    } catch (const std::invalid_argument&) {
        // documented likewise: nested too deeply, or not JSON
    }
    devtools::PageWebSocketUrlFromList(answer);
    return 0;
}
