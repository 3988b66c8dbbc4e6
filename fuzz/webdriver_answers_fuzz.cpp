// A WebDriver server's answers: any command's answer through ProcResponse (with Popup_Error on and off)
// and the new-session answer through NewSession, fed in by a transport that hands back the input.

#include "fuzz_support.h"

#include "webdriver/chrome_driver.h"
#include "webdriver/driver_command.h"

using namespace zelvane;
using namespace zelvane::webdriver;

namespace {

class InputCommand final : public TDriverCommand {
public:
    std::string answer;
    void SetRequestHeaders() override {}
    int GetTimeout() const override { return 1000; }
    void SetTimeout(int) override {}
    void ExecuteDelete(const std::string&) override {}
    std::string ExecuteGet(const std::string&) override { return answer; }
    std::string ExecutePost(const std::string&, const std::string&) override { return answer; }
    std::string ExecutePut(const std::string&, const std::string&) override { return answer; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputCommand command;
    static TChromeDriver driver;
    static const bool wired = (driver.SetCmd(command), true);
    (void)wired;
    const std::string answer(fuzz::asText(data, size));
    command.answer = answer;

    for (bool popup : {true, false}) {
        driver.SetPopup_Error(popup);
        try {
            const std::string value = driver.ProcResponse(answer);
            if (!value.empty() && driver.HasError())
                std::abort(); // an error answer hands back no value
        } catch (const WebDriverError&) {
            // documented: not JSON, or no "value" while Popup_Error is on
        }
    }
    try {
        const std::string id = driver.NewSession(R"("debuggerAddress":"127.0.0.1:9222",)");
        if (id != driver.SessionID() && !id.empty())
            std::abort();
    } catch (const WebDriverError&) {
    }
    return 0;
}
