/*
 * On Windows there is no signal to ignore, the three standard streams switch to binary mode, and
 * the arguments are read again as UTF-16 and narrowed to UTF-8.
 */
#include "platform/program_start.h"

#include "platform/win_support.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace zelvane::platform {

void ignoreFileSizeSignal() {}

void useBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr})
        ::_setmode(::_fileno(stream), _O_BINARY);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the two splits disagree on the count, argv is kept, so the result always has argc
    // entries.
    if (!wide || count != argc) { // not the same split: keep what the C runtime gave
        if (wide)
            ::LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(win::narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

} // namespace zelvane::platform
