#include "platform/process.h"

#include "platform/win_support.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace zelvane::platform {

namespace {

constexpr DWORD kTerminatedStatus = 128 + 15; // the status a terminated child has on Linux

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a space, a tab
// or a quote (or is empty), with the backslashes before a quote doubled.
void appendArgument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty())
        line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE value) : h(value) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    HANDLE release() {
        HANDLE value = h;
        h = INVALID_HANDLE_VALUE;
        return value;
    }
    void reset() {
        if (ok())
            ::CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

// An inheritable handle on NUL or on the log file (appended to, shared with other writers).
Handle openStream(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (write && !path.empty()) {
        Handle file(::CreateFileW(win::widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.ok())
            return Handle(file.release());
        // never let the child write into our own standard output: NUL instead
    }
    return Handle(::CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Closing the job ends whatever the child started and left behind (a driver's browsers).
void closeHandles(void*& process, void*& job) {
    if (job)
        ::CloseHandle(static_cast<HANDLE>(job));
    if (process)
        ::CloseHandle(static_cast<HANDLE>(process));
    job = nullptr;
    process = nullptr;
}

} // namespace

base::Result<Process> Process::spawn(const std::string& program, const std::vector<std::string>& args,
                               const SpawnOptions& options) {
    const std::wstring application = win::widen(program);
    std::wstring commandLine;
    appendArgument(commandLine, application);
    for (const auto& arg : args)
        appendArgument(commandLine, win::widen(arg));

    Handle in = openStream({}, false);
    Handle out = openStream(options.stdoutPath, true);
    if (!in.ok() || !out.ok())
        return base::fail(base::Failure::Io, "cannot open NUL: " + win::errorText(::GetLastError()));

    // Only the three stream handles are inherited, whatever else this process holds open.
    HANDLE inherited[] = {in.h, out.h};
    SIZE_T attributeSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
    auto attributeStore = std::make_unique<unsigned char[]>(attributeSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStore.get());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize))
        return base::fail(base::Failure::Io, "cannot run " + program + ": " + win::errorText(::GetLastError()));
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in.h;
    startup.StartupInfo.hStdOutput = out.h;
    startup.StartupInfo.hStdError = out.h;
    startup.lpAttributeList = attributes;

    Handle job;
    if (options.dieWithParent) {
        job.h = ::CreateJobObjectW(nullptr, nullptr);
        if (!job.ok()) {
            ::DeleteProcThreadAttributeList(attributes);
            return base::fail(base::Failure::Io, "cannot run " + program + ": " + win::errorText(::GetLastError()));
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    const std::wstring workingDir = win::widen(options.workingDir);
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
    const BOOL started = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                          nullptr, workingDir.empty() ? nullptr : workingDir.c_str(),
                                          &startup.StartupInfo, &info);
    const DWORD error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return base::fail(missing && options.workingDir.empty() ? base::Failure::NotFound : base::Failure::Io,
                    "cannot run " + program + ": " + win::errorText(error));
    }
    if (!info.hProcess) {
        // Wine runs a program of the host system (not a Windows one) outside its process table: the call
        // succeeds, but there is no handle, no id and no job for it. It runs; only its owner can end it.
        Process child;
        child.untracked_ = true;
        return child;
    }
    // In the job before its first instruction, so everything it starts is in the job too.
    if (job.ok() && !::AssignProcessToJobObject(job.h, info.hProcess)) {
        const DWORD assignError = ::GetLastError();
        ::TerminateProcess(info.hProcess, kTerminatedStatus);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        return base::fail(base::Failure::Io, "cannot run " + program + ": " + win::errorText(assignError));
    }
    ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);

    Process child(static_cast<int>(info.dwProcessId));
    child.process_ = info.hProcess;
    child.job_ = job.ok() ? job.release() : nullptr;
    return child;
}

bool Process::running() {
    if (untracked_)
        return !status_;
    if (pid_ <= 0 || status_ || !process_)
        return false;
    if (::WaitForSingleObject(static_cast<HANDLE>(process_), 0) != WAIT_OBJECT_0)
        return true;
    DWORD code = 0;
    ::GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
    status_ = static_cast<int>(code);
    return false;
}

std::optional<int> Process::waitFor(std::chrono::milliseconds timeout) {
    if (untracked_ && !status_) { // its end cannot be seen: it still runs, as far as anyone here knows
        ::Sleep(static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, 24LL * 3600 * 1000)));
        return std::nullopt;
    }
    if (pid_ <= 0 || !process_ || status_)
        return status_;
    const auto ms = timeout.count() < 0 ? 0 : timeout.count();
    ::WaitForSingleObject(static_cast<HANDLE>(process_), ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms));
    running();
    return status_;
}

void Process::terminate(std::chrono::milliseconds) {
    if (untracked_) {
        untracked_ = false;
        if (!status_)
            status_ = static_cast<int>(kTerminatedStatus);
        return;
    }
    if (pid_ <= 0)
        return;
    if (running()) {
        if (job_)
            ::TerminateJobObject(static_cast<HANDLE>(job_), kTerminatedStatus);
        else
            ::TerminateProcess(static_cast<HANDLE>(process_), kTerminatedStatus);
        ::WaitForSingleObject(static_cast<HANDLE>(process_), 5000);
        if (!running() && !status_)
            status_ = static_cast<int>(kTerminatedStatus);
        if (!status_)
            status_ = static_cast<int>(kTerminatedStatus);
    }
    closeHandles(process_, job_);
    pid_ = -1;
}

} // namespace zelvane::platform
