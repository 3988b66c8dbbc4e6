#pragma once
// Whether a process has ended, for tests that check no child outlives its owner.

#ifdef _WIN32 // Windows seam: a process handle that is signalled once the process has ended
#include <winsock2.h> // before windows.h, which would otherwise bring the old winsock.h
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace zelvane::test {

// True when no process with this ID runs any more (on Linux: it has also been reaped by its parent).
inline bool processGone(long pid) {
#ifdef _WIN32
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return true;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
#else
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
#endif
}

} // namespace zelvane::test
