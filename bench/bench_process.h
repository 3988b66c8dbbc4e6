#pragma once
// What the benchmarks read about their own process from /proc (Linux): resident memory, open files,
// threads, child processes; the fake driver they start as a child of their own executable; a Sleeper that
// does not wait.

#include "platform/sleeper.h"
#include "support/fake_http_server.h"
#include "support/fake_webdriver.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zelvane::bench {

// Every pause of a run passes at once.
class ZeroSleeper final : public platform::Sleeper {
public:
    void sleepMs(long long) override {}
};

// Serves the fake WebDriver protocol on 127.0.0.1:port until terminated (the benchmark started as
// "<bench> --port=N" stands in for a driver executable).
inline int serveFakeDriver(int port) {
    httplib::Server server;
    server.set_tcp_nodelay(true); // answers leave at once, as a real driver's do
    auto serve = [](const httplib::Request& req, httplib::Response& res) {
        test::RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.body = req.body;
        auto answer = test::browserAnswer(r);
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Delete(".*", serve);
    return server.listen("127.0.0.1", port) ? 0 : 4;
}

inline long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

inline long rssKb() {
    return statusKb("VmRSS");
}

inline int threadCount() {
    return static_cast<int>(statusKb("Threads"));
}

inline int openFiles() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count - 3; // ".", ".." and the directory's own descriptor
}

// Processes whose parent is this process (zombies included).
inline int childProcesses() {
    int count = 0;
    const std::string self = std::to_string(::getpid());
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string text;
            if (!std::getline(stat, text))
                continue;
            // pid (comm) state ppid ...
            auto close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int ppid = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && std::to_string(ppid) == self)
                ++count;
        }
        ::closedir(proc);
    }
    return count;
}

// This executable's path, for starting it as the fake driver; empty when it cannot be read.
inline std::string ownExecutable() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    return std::string(self, static_cast<std::size_t>(n));
}

} // namespace zelvane::bench
