#pragma once
// Child processes without a shell: the program path and its arguments go straight to exec, the child's
// standard streams go to /dev/null (or a log file), no other handle is inherited, and the child is
// reaped. A Process owns its child: destroying it ends the child (SIGTERM, then SIGKILL after a grace
// period) and reaps it. With dieWithParent the kernel also ends the child when the thread that spawned
// it ends, so no child outlives the program however it ends (spawn from a thread that lives as long
// as the child should). Failures: spawn gives a Result (base/result.h) with the reason a child
// could not be started; nothing throws.
// A Process is used by one thread at a time. Ownership (destruction, moves) is shared policy in process.cpp;
// starting, watching and ending a child are each system's (process_posix.cpp, process_win.cpp).
// On Windows (process_win.cpp) the child starts through CreateProcessW without a console window, its
// standard streams on NUL or the log file and no other handle inherited; with dieWithParent it runs in a
// Job object of its own that kills it, and everything it started, when the job's handle closes (at
// terminate(), or by the system when this program ends however it ends). terminate() ends the job at
// once: Windows has no SIGTERM for a program without a console, so there is no grace period, and the
// exit status is 143 (128 plus SIGTERM) as on Linux.
// Under Wine, CreateProcessW starts a program of the host system (a Linux ChromeDriver named by a path
// on drive Z:) outside the Windows process table and gives no handle for it: such a child is valid() and counts
// as running until terminate(), which cannot end it and only lets go of it; systemCanEnd() says so, so
// that its owner can ask it to end by other means.

#include "base/result.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::platform {

struct SpawnOptions {
    bool dieWithParent = true;
    std::string stdoutPath; // empty: /dev/null; otherwise standard output and error are appended here
    std::string workingDir; // empty: inherit
};

class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts program with argv[1..] = args; the error says why it could not be started.
    static base::Result<Process> spawn(const std::string& program, const std::vector<std::string>& args,
                                 const SpawnOptions& options = {});

    bool valid() const { return pid_ > 0 || untracked_; }
    bool systemCanEnd() const { return !untracked_; }
    int pid() const { return pid_; }

    // True while the child has not exited (reaps it when it has).
    bool running();

    // Ends the child: SIGTERM, then SIGKILL when it has not exited within grace; reaps it. Idempotent.
    void terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    // Waits for the child to exit, at most timeout; its exit status, or nothing when it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);

private:
    explicit Process(int pid) : pid_(pid) {}
    int pid_ = -1;
    std::optional<int> status_;
    // Windows only (Linux needs nothing but the pid, and leaves these empty):
    void* process_ = nullptr; // the child's process handle
    void* job_ = nullptr;     // its Job object (kill on close), when dieWithParent
    bool untracked_ = false;  // started, but the system gave no handle (a host program under Wine)
};

} // namespace zelvane::platform
