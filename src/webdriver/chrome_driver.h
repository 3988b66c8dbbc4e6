#pragma once
// TChromeDriver: the WebDriver client for ChromeDriver. Adds the driver's default port (9515) and
// command line, starting the executable as a hidden child process that never outlives the program, the
// wait until a freshly started driver accepts connections, and sessions that attach to a running
// browser through its remote-debugging address.
// Failures: StartDriver throws WebDriverError for a missing file; NewSession returns empty text and
// leaves the reason in ErrorMessage ("time out" when no answer came); an answer that is not JSON throws
// AnswerFormatError. One thread at a time (the runner thread).

#include "webdriver/web_driver.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace zelvane::webdriver {

class TChromeDriver : public TWebDriver {
public:
    TChromeDriver();

    // " --port=" and the port.
    std::string GetDefaultArgs() override;
    // Runs ExeName immediately followed by the argument text (Args, or GetDefaultArgs when empty).
    void StartDriver(const std::string& ExeName, const std::string& Args) override;
    // debuggerAddress: a run of JSON members each followed by a comma (see DebuggerAddressCapability),
    // placed inside both options objects of the session request.
    std::string NewSession(const std::string& debuggerAddress) override;
    // Chrome_Param is the complete session request body.
    std::string NewMobileSession(const std::string& Chrome_Param);
    std::uint32_t GetDriverPID() const;

    // Waits until the started driver accepts connections on 127.0.0.1 and its port, polling every few
    // milliseconds; false when its process has exited, none is held, or the limit passed first.
    bool WaitUntilReady(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The capability fragment for NewSession: "debuggerAddress":"<host:port>", with the address escaped.
    static std::string DebuggerAddressCapability(const std::string& hostPort);

private:
    std::string OpenSession(const std::string& body);
};

} // namespace zelvane::webdriver
