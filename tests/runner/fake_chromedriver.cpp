// A stand-in for a ChromeDriver executable in runner tests: listens on 127.0.0.1 at the port given as
// --port=N and passes every request on to the fake WebDriver server named by the environment variable
// ZELVANE_FAKE_DRIVER_UPSTREAM (host:port), answering with its answer. Its process id and command line
// are appended to the file named by ZELVANE_FAKE_DRIVER_ARGS, when set. Ends on SIGTERM like the real driver
// (on Windows it is ended with its Job object).

#include <httplib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#ifdef _WIN32 // Windows seam: the process ID through the C runtime
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    int port = 9515;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--port=", 7) == 0)
            port = std::atoi(argv[i] + 7);
    if (const char* argsFile = std::getenv("ZELVANE_FAKE_DRIVER_ARGS")) {
        std::ofstream out(argsFile, std::ios::app);
        out << getpid() << " ";
        for (int i = 0; i < argc; ++i)
            out << (i ? " " : "") << argv[i];
        out << "\n";
    }
    const char* upstream = std::getenv("ZELVANE_FAKE_DRIVER_UPSTREAM");
    if (!upstream)
        return 3;
    std::string target(upstream);
    auto colon = target.rfind(':');
    httplib::Client client(target.substr(0, colon), std::atoi(target.c_str() + colon + 1));

    httplib::Server server;
    auto pass = [&](const httplib::Request& req, httplib::Response& res) {
        httplib::Result answer = req.method == "GET"      ? client.Get(req.target)
                                 : req.method == "DELETE" ? client.Delete(req.target)
                                                          : client.Post(req.target, req.body, "application/json");
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, "application/json; charset=utf-8");
    };
    server.Get(".*", pass);
    server.Post(".*", pass);
    server.Delete(".*", pass);
    return server.listen("127.0.0.1", port) ? 0 : 4;
}
