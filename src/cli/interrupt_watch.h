#pragma once
// Ctrl-C for the commands that run until the user ends them: while an InterruptWatch lives, SIGINT only
// sets a flag the command polls, and a second Ctrl-C ends the program at once as it would without it.
// The previous handler comes back with the watch's end. One watch at a time, on the main thread.

#include <atomic>
#include <csignal>

namespace zelvane::cli {

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // True once Ctrl-C came while the watch lived.
    const std::atomic<bool>& flag() const;
    bool interrupted() const { return flag().load(); }

private:
    struct sigaction previous_ {};
};

} // namespace zelvane::cli
