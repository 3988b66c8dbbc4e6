#pragma once
// Ctrl-C for the commands that run until the user ends them: while an InterruptWatch lives, Ctrl-C only
// sets a flag the command polls, and a second Ctrl-C ends the program at once as it would without it.
// The previous handling comes back with the watch's end. One watch at a time, on the main thread.
// Linux: SIGINT (interrupt_watch_posix.cpp). Windows: SetConsoleCtrlHandler (interrupt_watch_win.cpp) for
// Ctrl-C and Ctrl-Break, and for closing the console, which sets the flag and holds the system's end of
// the program back (a few seconds at most, the system's bound) until the watch ends.

#include <atomic>

namespace zelvane::platform {

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // True once Ctrl-C came while the watch lived.
    const std::atomic<bool>& flag() const;
    bool interrupted() const { return flag().load(); }
};

} // namespace zelvane::platform
