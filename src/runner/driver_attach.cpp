#include "runner/driver_attach.h"

#include "platform/port_reservation.h"
#include "profileservice/fetch.h"
#include "runner/attach_rules.h"
#include "runner/driver_table.h"

#include <chrono>

namespace zelvane::runner {

namespace {

constexpr int kVersionFetchAttempts = 100;
constexpr long long kPauseBeforeAttachMs = 2000;

// The driver executable for the browser, or empty when none serves it (no line is logged then).
std::string chooseDriverFile(const AttachRequest& request, platform::Sleeper& sleeper) {
    const auto answer =
        profileservice::HttpGetText(request.debuggerUrl + "/json/version", kVersionFetchAttempts, sleeper);
    if (!answer)
        return {};
    auto fileName = driverFileNameForVersion(majorVersionFromVersionAnswer(*answer));
    return fileName ? request.programFolder + *fileName : std::string();
}

} // namespace

AttachedBrowser AttachDriver(const AttachRequest& request, const std::function<void(const std::string&)>& log,
                             platform::Sleeper& sleeper, const RandomSource& random, ProfileResult& result) {
    sleeper.sleepMs(kPauseBeforeAttachMs);
    // Profiles run at the same time probe the same range: a port stays reserved in this process from the
    // pick until the driver listens or has failed, so two drivers never get the same one.
    auto& reservations = platform::driverPortReservations();
    bool reserved = false;
    auto reserveIfFree = [&reservations, &reserved](std::uint16_t candidate) {
        if (!reservations.tryReserve(candidate))
            return false;
        if (profileservice::IsLocalPortFree(candidate))
            return reserved = true;
        reservations.release(candidate);
        return false;
    };
    const std::uint16_t port = chooseDriverPort(reserveIfFree, random, sleeper);
    // The untested fallback port has not gone through reserveIfFree.
    if (!reserved)
        reserved = reservations.tryReserve(port);
    platform::PortReservation reservation;
    if (reserved)
        reservation = platform::PortReservation(reservations, port);
    log("port:" + std::to_string(port));

    AttachedBrowser attached;
    attached.driver = std::make_unique<webdriver::TChromeDriver>();
    auto& driver = *attached.driver;
    driver.SetPort(port);
    driver.SetSleeper(sleeper);

    if (request.chromedriver) {
        driver.StartDriver(*request.chromedriver, "");
        result.driverPath = *request.chromedriver;
        log(*request.chromedriver);
    } else if (std::string path = chooseDriverFile(request, sleeper); !path.empty()) {
        driver.StartDriver(path, "");
        result.driverPath = path;
        log(path);
    }

    const std::string debuggerAddress = debuggerAddressFromUrl(request.debuggerUrl);
    const std::string fragment = webdriver::TChromeDriver::DebuggerAddressCapability(debuggerAddress);
    // A session request sent while the new driver is still starting is refused: wait (bounded) until it
    // listens or its process has gone.
    if (driver.DriverIsRunning())
        driver.WaitUntilReady();
    reservation.release();
    const int usualTimeout = driver.Timeout();
    driver.SetTimeout(request.sessionTimeoutMs);
    const auto asked = std::chrono::steady_clock::now();
    result.sessionOpened = !driver.NewSession(fragment).empty();
    if (!result.sessionOpened &&
        std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(request.sessionTimeoutMs))
        result.error = Reason(ReasonId::SessionNotAnswered, {std::to_string(request.sessionTimeoutMs / 1000)});
    driver.SetTimeout(usualTimeout);

    attached.debuggerHost = debuggerHostFromAddress(debuggerAddress);
    attached.debuggerPort = debuggerPortFromAddress(debuggerAddress);
    log(fragment);
    return attached;
}

} // namespace zelvane::runner
