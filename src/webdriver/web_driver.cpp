#include "webdriver/web_driver.h"

#include "base/url_text.h"
#include "platform/utf8_path.h"
#include "webdriver/detail/json_answer.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zelvane::webdriver {

using detail::Json;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at runs of blanks; no quoting, as the command line has none.
std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            parts.emplace_back(text.substr(start, i - start));
    }
    return parts;
}

} // namespace

TWebDriver::TWebDriver() : FOwnCmd(std::make_unique<TTarvelCommand>()), FCmd(FOwnCmd.get()) {
    FSleeper = &platform::realSleeper();
}

TWebDriver::~TWebDriver() {
    if (FProcess.valid())
        TerminateWebDriver();
}

void TWebDriver::Assign(const TWebDriver& Source) {
    if (&Source == this)
        return;
    FAddress = Source.FAddress;
    FPort = Source.FPort;
    FPath = Source.FPath;
    SetTimeout(Source.Timeout());
}

std::string TWebDriver::Host() const {
    return "http://" + FAddress + ":" + std::to_string(FPort) + FPath;
}

std::string TWebDriver::SessionUrl(std::string_view suffix, const std::string& ParamSessionID) const {
    std::string url = Host();
    url += "/session/";
    url += base::percentEncode(ParamSessionID.empty() ? FSessionID : ParamSessionID);
    url += suffix;
    return url;
}

std::string TWebDriver::SessionCommand(TCommandType CommandType, std::string_view suffix, const std::string& Param) {
    return ProcResponse(ExecuteCommand(CommandType, SessionUrl(suffix), Param));
}

std::string TWebDriver::ExecuteCommand(TCommandType CommandType, const std::string& Command, const std::string& Param) {
    FErrorMessage.clear();
    std::string result;
    switch (CommandType) {
    case cGet:
        result = FCmd->ExecuteGet(Command);
        break;
    case cPost:
        result = FCmd->ExecutePost(Command, Param);
        break;
    case cDelete:
        FCmd->ExecuteDelete(Command);
        break;
    case cPut:
        result = FCmd->ExecutePut(Command, Param);
        break;
    }
    if (FOnResponse)
        FOnResponse(result);
    return result;
}

std::string TWebDriver::ProcResponse(const std::string& Resp) {
    FErrorMessage.clear();
    if (Resp.empty()) {
        FErrorMessage = "http request error";
        return {};
    }
    const Json answer = detail::readObject(Resp);
    if (auto value = answer.find("value"); value != answer.end()) {
        if (value->is_object()) {
            if (auto message = value->find("message"); message != value->end()) {
                FErrorMessage = detail::valueText(*message);
                return {};
            }
        }
        return detail::valueText(*value);
    }
    if (auto message = answer.find("message"); message != answer.end())
        FErrorMessage = detail::valueText(*message);
    else
        FErrorMessage = Resp;
    if (FPopup_Error)
        throw WebDriverError(FErrorMessage);
    return {};
}

std::string TWebDriver::GetDefaultArgs() {
    return {};
}

void TWebDriver::StartDriver(const std::string& ExeName, const std::string& Args) {
    StartDriverProcess(ExeName, Args, true);
}

void TWebDriver::StartDriverProcess(const std::string& ExeName, const std::string& Args, bool blankBetween) {
    std::error_code ec;
    if (ExeName.empty() || !std::filesystem::exists(platform::pathFromUtf8(ExeName), ec))
        throw WebDriverError("driver file not exists." + ExeName);
    FDriverName = ExeName;
    if (FProcess.valid())
        return;
    const std::string args = Args.empty() ? GetDefaultArgs() : Args;
    // The command line is the path and the argument text; without a blank between them the first word of
    // the arguments belongs to the program's name, as it would on a command line.
    std::string program = ExeName;
    std::string_view rest = args;
    if (!blankBetween) {
        size_t glued = 0;
        while (glued < rest.size() && !isBlank(rest[glued]))
            ++glued;
        program += rest.substr(0, glued);
        rest.remove_prefix(glued);
    }
    platform::SpawnOptions options;
    options.dieWithParent = true; // no driver outlives the program, however it ends
    // A driver that cannot be started is seen when the session cannot be reached, as with one that ends.
    if (auto spawned = platform::Process::spawn(program, splitAtBlanks(rest), options))
        FProcess = std::move(spawned).value();
    else
        FProcess = platform::Process();
}

void TWebDriver::TerminateWebDriver() {
    // A driver the system cannot end (a Linux ChromeDriver that the Windows build started under Wine) is
    // asked to end itself through its shutdown command. Everywhere else the system ends it.
    if (FProcess.valid() && !FProcess.systemCanEnd()) {
        try {
            FCmd->ExecuteGet(Host() + "/shutdown");
        } catch (const std::exception&) {
            // gone already, or not a ChromeDriver: nothing more can be done from here
        }
    }
    FProcess.terminate();
}

void TWebDriver::DeleteSession(const std::string& ParamSessionID) {
    ExecuteCommand(cDelete, SessionUrl({}, ParamSessionID));
}

void TWebDriver::CloseWindow(const std::string& ParamSessionID) {
    ExecuteCommand(cDelete, SessionUrl("/window", ParamSessionID));
}

void TWebDriver::Quit() {
    if (FSessionID.empty())
        return;
    DeleteSession(FSessionID);
    FSessionID.clear();
}

std::string TWebDriver::GetAllSession() {
    const std::string answer = ExecuteCommand(cGet, Host() + "/sessions");
    if (answer.empty())
        return {};
    return ProcResponse(answer);
}

void TWebDriver::Clear() {
    const std::string list = GetAllSession();
    if (list.empty())
        return;
    const Json sessions = detail::readArray(list);
    for (const Json& session : sessions) {
        if (!session.is_object())
            throw AnswerFormatError("session list entry is not an object");
        std::string id;
        if (auto it = session.find("id"); it != session.end())
            id = detail::valueText(*it);
        CloseWindow(id);
        DeleteSession(id);
    }
}

} // namespace zelvane::webdriver
