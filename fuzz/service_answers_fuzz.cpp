// Answers of the profile client application's local interface (start, stop, port test) and of the
// online API (profile list, token test), read as the runner and the window read them. The stop and
// token answers are only cut (CutAnswer) and searched, never parsed.

#include "fuzz_support.h"

#include "profileservice/local_api.h"
#include "profileservice/online_api.h"

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer = fuzz::asText(data, size);
    const std::string cut = profileservice::CutAnswer(answer);
    if (cut.size() > answer.size() || answer.substr(answer.size() - cut.size()) != cut)
        std::abort(); // the cut answer is a tail of the answer
    const auto start = profileservice::ParseStartAnswer(cut);
    if (start.ok && (!start.json || !start.hasStatus || start.status != "OK"))
        std::abort();
    profileservice::ParseProfileList(answer);
    return 0;
}
