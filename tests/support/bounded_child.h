#pragma once
// Runs a program to its end under a time bound, for end-to-end tests that need more of the child than
// platform::Process gives: a process group of its own (so whatever it leaves behind can be found and
// ended), the environment plus some variables, a file-size limit, SIGINT once its log holds a text, and
// whether it ended by a signal or with a status. Standard input is /dev/null; standard output and error go
// to logFile. A child still running at the bound is killed (SIGKILL) and reaped. Linux only; the calling
// thread waits.

#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelvane::test {

struct BoundedLaunch {
    std::vector<std::string> argv;        // argv[0] is the program's path
    std::vector<std::string> environment; // "NAME=value" added to this process's environment
    std::filesystem::path logFile;        // standard output and error, truncated first
    std::chrono::milliseconds bound{60000};
    std::string interruptAfter;          // send SIGINT once the log holds this text; empty: never
    rlim_t fileSizeLimit = 0;            // soft RLIMIT_FSIZE of the child (the hard one stays); 0: none
    std::function<void()> whileRunning;  // called about every 200 ms while the child runs
};

struct BoundedEnd {
    bool started = false;  // false: fork failed
    bool ended = false;    // false: it was killed at the bound
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    bool interruptSent = false;
    std::chrono::milliseconds took{0};
};

inline BoundedEnd runBounded(const BoundedLaunch& launch) {
    std::vector<std::string> argStore = launch.argv;
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), launch.environment.begin(), launch.environment.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto logText = [&] {
        std::ifstream in(launch.logFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const int logFd = ::open(launch.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const rlimit limit{launch.fileSizeLimit, RLIM_INFINITY};

    BoundedEnd out;
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        if (launch.fileSizeLimit != 0)
            ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(logFd);
    if (pid < 0)
        return out;
    out.started = true;
    int status = 0;
    auto lastCall = Clock::now() - std::chrono::seconds(1);
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            out.ended = true;
            break;
        }
        if (Clock::now() - begin > launch.bound) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        if (!launch.interruptAfter.empty() && !out.interruptSent &&
            logText().find(launch.interruptAfter) != std::string::npos) {
            ::kill(pid, SIGINT);
            out.interruptSent = true;
        }
        if (launch.whileRunning && Clock::now() - lastCall >= std::chrono::milliseconds(200)) {
            launch.whileRunning();
            lastCall = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
    if (out.ended && WIFSIGNALED(status)) {
        out.signalled = true;
        out.signal = WTERMSIG(status);
    } else if (out.ended && WIFEXITED(status)) {
        out.exitCode = WEXITSTATUS(status);
    }
    return out;
}

} // namespace zelvane::test
