#include "platform/interrupt_watch.h"

#include <windows.h>

namespace zelvane::platform {

namespace {

std::atomic<bool> interruptedFlag{false};
HANDLE watchEnded = nullptr; // set when the watch ends: the command has written its reports

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The first one is ours; a second one goes on to the default handler, which ends the program.
        return interruptedFlag.exchange(true) ? FALSE : TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The program ends when this returns: hold that back until the run has stopped and written its
        // reports (the system allows about five seconds), then leave the exit to the main thread.
        interruptedFlag.store(true);
        if (watchEnded && ::WaitForSingleObject(watchEnded, 4500) == WAIT_OBJECT_0)
            ::Sleep(400);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

InterruptWatch::InterruptWatch() {
    interruptedFlag.store(false);
    if (!watchEnded)
        watchEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ::ResetEvent(watchEnded);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (watchEnded)
        ::SetEvent(watchEnded);
}

const std::atomic<bool>& InterruptWatch::flag() const {
    return interruptedFlag;
}

} // namespace zelvane::platform
