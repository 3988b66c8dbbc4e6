#include "platform/interrupt_watch.h"

#include <csignal>

namespace zelvane::platform {

namespace {

// A signal handler may only store to a lock-free atomic.
std::atomic<bool> interruptedFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previousAction {};

extern "C" void onInterrupt(int) {
    interruptedFlag.store(true);
}

} // namespace

InterruptWatch::InterruptWatch() {
    interruptedFlag.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // a second Ctrl-C ends the program at once
    sigaction(SIGINT, &action, &previousAction);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &previousAction, nullptr);
}

const std::atomic<bool>& InterruptWatch::flag() const {
    return interruptedFlag;
}

} // namespace zelvane::platform
