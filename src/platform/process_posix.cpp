/*
 * Starts, watches and ends child processes on Linux. spawn forks and execs the program directly
 * and learns of exec failure through a close-on-exec pipe. running reaps with a non-blocking
 * waitpid and caches the raw wait status in status_. waitFor polls running with a growing sleep.
 * terminate sends SIGTERM, then SIGKILL after the grace, and sets pid_ to -1, after which waitFor
 * only converts the cached status.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelvane::platform {

base::Result<Process> Process::spawn(const std::string& program, const std::vector<std::string>& args,
                               const SpawnOptions& options) {
    // The strings are stored first and stay alive until exec, since execv needs a null-ended array
    // of char* into them.
    std::vector<std::string> argvStore;
    argvStore.reserve(args.size() + 1);
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A pipe with close-on-exec tells the parent whether exec succeeded.
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return base::fail(base::Failure::Io, std::string("pipe: ") + std::strerror(errno));
    // Taken before fork, so the child can tell whether its parent died before PR_SET_PDEATHSIG
    // took effect.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        base::Error error = base::fail(base::Failure::Io, std::string("fork: ") + std::strerror(errno));
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return error;
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls from here on.
        if (options.dieWithParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A parent gone before prctl would never send the signal, so the reparented child
            // exits at once.
            if (::getppid() != parent)
                ::_exit(127);
        }
        ::setpgid(0, 0);
        int in = ::open("/dev/null", O_RDONLY);
        int out = options.stdoutPath.empty() ? -1
                                             : ::open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out < 0) // never let the child write into our own standard output
            out = ::open("/dev/null", O_WRONLY);
        if (in >= 0)
            ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // The pipe's write end moves to fd 3 so closing from 4 upward keeps it; dup2 clears
        // close-on-exec on the copy, hence the fcntl.
        int keep = errPipe[1];
        if (keep != 3) {
            ::dup2(keep, 3);
            keep = 3;
        }
        ::fcntl(keep, F_SETFD, FD_CLOEXEC);
        // Close everything above 3 (3 is the close-on-exec error pipe).
#ifdef SYS_close_range
        if (::syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
#endif
        {
            long max = ::sysconf(_SC_OPEN_MAX);
            // Without close_range, or when it fails, closes 4 up to the open-file limit, or to
            // 1024 when sysconf gives none.
            for (long fd = 4; fd < (max > 0 ? max : 1024); ++fd)
                ::close(static_cast<int>(fd));
        }
        if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) {
            int e = errno;
            // The errno goes through the pipe so the parent's spawn fails with its reason.
            [[maybe_unused]] auto n = ::write(keep, &e, sizeof e);
            ::_exit(127);
        }
        // Blocked signals and an ignored SIGPIPE survive exec, so both are reset before the
        // program starts.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(program.c_str(), argv.data());
        int e = errno;
        [[maybe_unused]] auto n = ::write(keep, &e, sizeof e);
        ::_exit(127);
    }
    ::close(errPipe[1]);
    int childErrno = 0;
    ssize_t n;
    // read gives 0 when exec closed the pipe and sizeof(int) when the child wrote its errno; EINTR
    // is retried.
    do {
        n = ::read(errPipe[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(errPipe[0]);
    // The failed child is reaped before reporting; ENOENT, such as a missing program path, becomes
    // NotFound.
    if (n > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return base::fail(childErrno == ENOENT ? base::Failure::NotFound : base::Failure::Io,
                    "cannot run " + program + ": " + std::strerror(childErrno));
    }
    return Process(pid);
}

// A stored status means the child was already reaped; r == 0 means it still runs, and a waitpid
// error counts as not running.
bool Process::running() {
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = status;
        return false;
    }
    return r == 0;
}

namespace {

// A wait status as an exit status: the exit code, or 128 plus the signal that ended the child.
std::optional<int> exitStatus(std::optional<int> status) {
    // E.g. a child ended by SIGTERM (15) gives 143; a status that is neither comes back raw.
    if (status && WIFEXITED(*status))
        return WEXITSTATUS(*status);
    if (status && WIFSIGNALED(*status))
        return 128 + WTERMSIG(*status);
    return status;
}

} // namespace

std::optional<int> Process::waitFor(std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return exitStatus(status_); // ended by terminate(): the status it was reaped with
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The pause doubles while under 20 ms: 1, 2, 4, 8, 16, then 32 ms for every later round.
    auto step = std::chrono::milliseconds(1);
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(step);
        if (step < std::chrono::milliseconds(20))
            step *= 2;
    }
    return exitStatus(status_);
}

void Process::terminate(std::chrono::milliseconds grace) {
    if (pid_ <= 0)
        return;
    if (running()) {
        ::kill(pid_, SIGTERM);
        // An empty result means the child outlived the grace, so SIGKILL follows and a blocking
        // waitpid, retried on EINTR, reaps it.
        if (!waitFor(grace)) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
    }
    // With pid_ at -1, later terminate calls return at once and waitFor answers from status_.
    pid_ = -1;
}

} // namespace zelvane::platform
