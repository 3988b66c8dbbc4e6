#pragma once
// TWebDriver: the client object for one WebDriver server (a driver executable listening for HTTP on a
// local port and controlling one browser). It holds the endpoint, the current session, the transport and,
// when it started the driver itself, the driver process. Every command goes out through ExecuteCommand
// and almost every answer is read by ProcResponse.
// Failures: the outcome of the last command is kept in ErrorMessage()/HasError(); exceptions derived from
// WebDriverError (errors.h, a std::runtime_error) are thrown only for an answer without "value" while
// Popup_Error is on, for an answer that is not JSON, for a missing driver file and for image and file
// errors.
// Threads: a driver, its transport, its process and its elements are used by one thread at a time.

#include "platform/process.h"
#include "platform/sleeper.h"
#include "webdriver/driver_command.h"
#include "webdriver/errors.h"
#include "webdriver/web_element.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelvane::webdriver {

class Bitmap;

enum TCommandType { cGet = 0, cPost = 1, cDelete = 2, cPut = 3 };

// Called after every command with the raw answer text (empty for DELETE and failed requests).
using TExecCommandEvent = std::function<void(const std::string& response)>;

class TWebDriver {
public:
    TWebDriver();
    virtual ~TWebDriver();
    TWebDriver(const TWebDriver&) = delete;
    TWebDriver& operator=(const TWebDriver&) = delete;

    // Copies Address, Port, Path and Timeout of another driver.
    void Assign(const TWebDriver& Source);

    // ---- properties
    const std::string& ErrorMessage() const { return FErrorMessage; }
    bool HasError() const { return !FErrorMessage.empty(); }
    const std::string& LogFile() const { return FLogFile; }
    void SetLogFile(const std::string& value) { FLogFile = value; }
    // Base URL: "http://" + Address + ":" + Port + Path.
    std::string Host() const;
    const std::string& Address() const { return FAddress; }
    void SetAddress(const std::string& value) { FAddress = value; }
    TDriverCommand& Cmd() const { return *FCmd; }
    // The transport stays its creator's; it must outlive its use by this driver.
    void SetCmd(TDriverCommand& value) { FCmd = &value; }
    bool DriverIsRunning() const { return FProcess.valid(); }
    const std::string& DriverName() const { return FDriverName; }
    int Port() const { return FPort; }
    void SetPort(int value) { FPort = value; }
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& value) { FPath = value; }
    bool Popup_Error() const { return FPopup_Error; }
    void SetPopup_Error(bool value) { FPopup_Error = value; }
    const std::string& SessionID() const { return FSessionID; }
    void SetSessionID(const std::string& value) { FSessionID = value; }
    bool W3C() const { return FW3C; }
    int Timeout() const { return FCmd->GetTimeout(); }
    void SetTimeout(int value) { FCmd->SetTimeout(value); }
    const TExecCommandEvent& OnResponse() const { return FOnResponse; }
    void SetOnResponse(TExecCommandEvent handler) { FOnResponse = std::move(handler); }
    // Every pause (WaitForLoaded) goes through this sleeper; tests inject a recording one.
    void SetSleeper(platform::Sleeper& sleeper) { FSleeper = &sleeper; }

    // ---- session core
    // Sends one command; never throws and never sets an error (it empties ErrorMessage first).
    std::string ExecuteCommand(TCommandType CommandType, const std::string& Command, const std::string& Param = {});
    // The answer's "value" as text; sets ErrorMessage. Throws WebDriverError for an answer without
    // "value" while Popup_Error is on, AnswerFormatError for text that is not a JSON object.
    std::string ProcResponse(const std::string& Resp);
    virtual std::string GetDefaultArgs();
    // Throws WebDriverError("driver file not exists." + ExeName) when there is no such file.
    virtual void StartDriver(const std::string& ExeName, const std::string& Args);
    virtual std::string NewSession(const std::string& debuggerAddress) = 0;
    void DeleteSession(const std::string& ParamSessionID = {});
    void CloseWindow(const std::string& ParamSessionID = {});
    void Quit();
    std::string GetAllSession();
    void Clear();
    void TerminateWebDriver();

    // ---- browser-level commands
    void GetURL(const std::string& URL, bool ForWait);
    std::string GetCurUrl();
    void Refresh(const std::string& ParamSessionID = {});
    std::string GetDocument();
    std::string GetCurrentWindowHandle();
    void Set_Window_Size(int Width, int Height, const std::string& WindowHandle);
    virtual std::string ExecuteScript(const std::string& Script, const std::string& Args = "[]");
    virtual void ExecuteScriptByASync(const std::string& Script, const std::string& Args = "[]");
    virtual void SwitchToFrame(const std::string& FrameID);
    virtual void SwitchToParentFrame();
    TWebElement SwitchToActive_element();
    void SetTimeOutEx(int TimeOut);
    void Implicitly_Wait(double waitTime);
    void PageLoadTimeout(int Timeout);
    std::string AddCookie(const std::string& cookieName, const std::string& cookieValue);
    void DeleteAllCookie();
    void DeleteCookie(const std::string& cookieName);
    std::string GetAllCookieJsonArray();
    std::string GetAllCookie();
    std::string GetCookieByName(const std::string& cookieName);
    void WaitForLoaded();

    // ---- element location (element_location.cpp)
    TWebElement FindElement(const std::string& UsingName, const std::string& KeyName);
    TWebElement FindElementByID(const std::string& ID);
    TWebElement FindElementByTag(const std::string& TagName);
    TWebElement FindElementByClassName(const std::string& ClasName);
    TWebElement FindElementByLinkText(const std::string& LinkText);
    TWebElement FindElementByXPath(const std::string& XPath);
    TWebElements FindElements(const std::string& UsingName, const std::string& KeyName);
    TWebElements FindElementsByID(const std::string& ID);
    TWebElements FindElementsByTag(const std::string& TagName);
    TWebElements FindElementsByClassName(const std::string& ClasName);
    TWebElements FindElementsByLinkText(const std::string& LinkText);
    TWebElements FindElementsByXPath(const std::string& XPath);

    // ---- screenshots and images (screenshots.cpp)
    void ScreenShot(Bitmap& bmp);
    void ScreenShot(const std::string& FileName);
    static void CutImage(const std::string& Pic, int X, int Y, int Width, int Height, Bitmap& bmp);
    static void Base64ToBmp(const std::string& Pic, Bitmap& bmp);
    static void BmpToPng(const Bitmap& bmp, const std::string& FileName);
    void SaveCurDocToFile(const std::string& FileName);

protected:
    // The address of a session command: Host, "/session/", the session id (ParamSessionID when given,
    // else SessionID; percent-encoded) and suffix.
    std::string SessionUrl(std::string_view suffix, const std::string& ParamSessionID = {}) const;
    // Sends a command of the current session to SessionUrl(suffix) and reads the answer with ProcResponse.
    std::string SessionCommand(TCommandType CommandType, std::string_view suffix, const std::string& Param = {});
    // Starts ExeName with the argument text (Args, or GetDefaultArgs when empty). With blankBetween the
    // command line is ExeName, a blank and the arguments; without, the argument text follows the path
    // directly. The command line is split at blanks into the program and its arguments (no shell).
    void StartDriverProcess(const std::string& ExeName, const std::string& Args, bool blankBetween);
    void SetErrorMessage(std::string text) { FErrorMessage = std::move(text); }
    int DriverPID() const { return FProcess.valid() && FProcess.pid() > 0 ? FProcess.pid() : 0; }
    bool DriverProcessExited() { return !FProcess.running(); }

    std::string FDriverName;
    std::string FLogFile;
    std::string FPath;
    int FPort = 0;
    std::string FSessionID;
    bool FW3C = false;

private:
    std::string FAddress = "127.0.0.1";
    std::unique_ptr<TDriverCommand> FOwnCmd;
    TDriverCommand* FCmd = nullptr;
    std::string FErrorMessage;
    TExecCommandEvent FOnResponse;
    bool FPopup_Error = true;
    platform::Process FProcess; // stands for the process information record
    platform::Sleeper* FSleeper = nullptr;

    friend class TWebElement;
};

} // namespace zelvane::webdriver
