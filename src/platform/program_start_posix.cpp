/*
 * On Linux SIGXFSZ is ignored, the standard streams stay as they are, and argv, argv[0] included,
 * is copied unchanged.
 */
#include "platform/program_start.h"

#include <csignal>

namespace zelvane::platform {

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void useBinaryStandardStreams() {}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace zelvane::platform
