#include "platform/process.h"

// What both systems share: a Process owns its child, so destroying it or assigning over it ends that
// child first, and a moved-from Process owns nothing.

namespace zelvane::platform {

Process::~Process() { terminate(); }

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), status_(other.status_), process_(other.process_), job_(other.job_),
      untracked_(other.untracked_) {
    other.untracked_ = false;
    other.pid_ = -1;
    other.status_.reset();
    other.process_ = nullptr;
    other.job_ = nullptr;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        terminate();
        pid_ = other.pid_;
        status_ = other.status_;
        process_ = other.process_;
        job_ = other.job_;
        untracked_ = other.untracked_;
        other.untracked_ = false;
        other.pid_ = -1;
        other.status_.reset();
        other.process_ = nullptr;
        other.job_ = nullptr;
    }
    return *this;
}

} // namespace zelvane::platform
