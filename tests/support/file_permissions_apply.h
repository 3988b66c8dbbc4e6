#pragma once
// Makes file permissions bind the calling thread even when it runs as root, for tests of what happens
// when a folder may not be written or a file may not be read. Root passes those checks through two
// capabilities (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH); while a FilePermissionsApply lives they are out
// of the thread's effective set, so root meets the modes as any owner does. They stay in the permitted
// set and come back when it ends. For a user without them it changes nothing. Linux only; the thread
// that made it must end it.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zelvane::test {

class FilePermissionsApply {
public:
    FilePermissionsApply() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            throw std::runtime_error(std::string("capget: ") + std::strerror(errno));
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        header_.pid = 0;
        if (::syscall(SYS_capset, &header_, lowered) != 0)
            throw std::runtime_error(std::string("capset: ") + std::strerror(errno));
    }
    ~FilePermissionsApply() {
        header_.pid = 0;
        ::syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

} // namespace zelvane::test
