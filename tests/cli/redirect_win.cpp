// What /bin/sh -c 'exec "$0" "$@" <in >out 2>err' does for the command-line tests on Linux, for Windows:
//   zelvane_redirect IN OUT ERR PROGRAM [ARG...]
// starts PROGRAM with ARG... (each passed on as one argument, whatever it holds), its standard input
// read from IN and its standard output and error written to OUT and ERR (created or emptied; NUL for
// none), waits for it and exits with its exit status. 125 when the files cannot be opened, 127 when the
// program cannot be started. Started inside the test's Job object, PROGRAM ends with it.

#include <windows.h>

#include <string>

namespace {

// One argument on a command line as the C runtime's parser reads it back: in quotes, a quote escaped,
// and backslashes doubled where they come before a quote.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

HANDLE openInherited(const wchar_t* path, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path, forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5)
        return 125;
    HANDLE in = openInherited(argv[1], false);
    HANDLE out = openInherited(argv[2], true);
    HANDLE err = openInherited(argv[3], true);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
        return 125;

    std::wstring commandLine = quoted(argv[4]);
    for (int i = 5; i < argc; ++i)
        commandLine += L" " + quoted(argv[i]);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(argv[4], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return 127;
    ::CloseHandle(info.hThread);
    ::WaitForSingleObject(info.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(info.hProcess, &status);
    ::CloseHandle(info.hProcess);
    return static_cast<int>(status);
}
