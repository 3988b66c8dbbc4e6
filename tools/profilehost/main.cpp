// profilehost: a local stand-in for the profile service's client application and online API, for demos
// and tests. It starts one Chromium per profile on request and answers with its DevTools address, lists
// the configured profiles for a token, and serves a few demo pages under /demo/.
//
//   profilehost [--listen 127.0.0.1:35000] [--browser PATH] [--driver PATH] [--data-dir DIR] [--headful]
//               [--token TOKEN] [--profiles ID,ID,...] [--fault NAME]... [--fault-after SECONDS]
//               [--fault-starts N] [--fault-profiles ID,ID,...] [--wine-paths]
//
// --wine-paths names the driver in start answers as a Windows program under Wine sees it (Z:\usr\bin\...),
// for a run of the Windows build of the tool under Wine against this Linux host.
// --fault makes it misbehave on purpose, for tests of the tool's failure handling (see kFaultHelp).
//
// Prints "profilehost listening on http://HOST:PORT" once it accepts connections (port 0 picks a free
// one), then a line for every browser started or stopped and every demo page requested. Every browser it started ends
// with it: on SIGINT, SIGTERM and SIGHUP through an orderly stop, and through the parent-death signal when it is
// killed.

#include "browser_pool.h"
#include "demo_pages.h"
#include "faults.h"

#include "base/ascii_text.h"
#include "base/number_text.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zelvane::profilehost::BrowserOptions;
using zelvane::profilehost::BrowserPool;
using zelvane::profilehost::FaultPlan;

namespace {

// Settings from the command line; each default here holds until parseArgs sees the matching
// option. The host and port are only checked for form, so binding can still fail in main.
struct Config {
    std::string host = "127.0.0.1";
    int port = 35000;
    std::string browser = "chromium";
    std::string driver = "chromedriver";
    std::string dataDir;
    bool headful = false;
    std::string token = "demo-token";
    std::vector<std::string> profiles = {"demo-1", "demo-2"};
    std::set<std::string> faults;
    int faultAfterSeconds = 8;
    int faultStarts = 1;
    // Filled by --fault-profiles, which adds to the set on each use; --profiles instead replaces
    // the default list.
    std::set<std::string> faultProfiles; // start-fails-first only for these; empty: every profile
    bool winePaths = false;
};

// Printed after every usage error. The names in it match kFaults, which parseArgs checks --fault
// against.
constexpr const char* kFaultHelp =
    "faults (--fault NAME, repeatable):\n"
    "  refuse           the API (start, stop, list) answers 503\n"
    "  garbage          start and list answer HTML instead of JSON\n"
    "  slow             start and list answer only after 20 s (longer than the tool's 15 s limits)\n"
    "  endless          start and list answers stream a body that never ends\n"
    "  driver-missing   the start answer's \"chromedriver\" names a file that does not exist\n"
    "  driver-exits     ... names a driver that exits at once\n"
    "  driver-silent    ... names a driver that runs but never listens\n"
    "  driver-killed    ... names the real driver, killed (SIGKILL) --fault-after seconds after it starts\n"
    "  browser-killed   the profile's browser is killed (SIGKILL) --fault-after seconds after its start answer\n"
    "  no-targets       the start answer gives a DevTools front that forwards /json/version and lists no\n"
    "                   targets ([] for /json/list)\n"
    "  start-fails-first  each profile's first --fault-starts start requests (1 by default) answer\n"
    "                   {\"status\":\"ERROR\"} without starting a browser; with --fault-profiles ID,ID,...\n"
    "                   only those profiles' starts\n";

// The only names --fault accepts; any other name stops parseArgs with "unknown fault".
const std::set<std::string> kFaults = {"refuse",         "garbage",      "slow",          "endless",
                                       "driver-missing", "driver-exits", "driver-silent", "driver-killed",
                                       "browser-killed", "no-targets",    "start-fails-first"};

int usage(const char* why) {
    std::fprintf(stderr,
                 "profilehost: %s\nusage: profilehost [--listen HOST:PORT] [--browser PATH] [--driver PATH] "
                 "[--data-dir DIR] [--headful] [--token TOKEN] [--profiles ID,ID,...] [--fault NAME]... "
                 "[--fault-after SECONDS] [--fault-starts N] [--fault-profiles ID,ID,...] [--wine-paths]\n%s",
                 why, kFaultHelp);
    // Exit code 2 marks a usage or setup error; a failed listen exits with 1.
    return 2;
}

// The full path of an executable: as given when it names a folder, otherwise the first match on PATH.
std::optional<std::string> findExecutable(const std::string& name) {
    // A candidate counts only when it is a regular file this process may execute, so a folder or a
    // file without the exec bit on PATH is skipped.
    auto usable = [](const fs::path& p) { return fs::is_regular_file(p) && ::access(p.c_str(), X_OK) == 0; };
    std::error_code ec;
    // A name with a slash is taken as a path, relative ones against the current folder, and PATH
    // is not searched.
    if (name.find('/') != std::string::npos) {
        fs::path p = fs::absolute(name, ec);
        return !ec && usable(p) ? std::optional<std::string>(p.string()) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    // Without PATH the usual system folders are searched. Empty entries are kept because an empty
    // PATH entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then /bin.
    for (const auto& dir : zelvane::base::splitKeepEmpty(path ? path : "/usr/local/bin:/usr/bin:/bin", ':')) {
        fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        if (usable(p))
            return fs::absolute(p, ec).string();
    }
    return std::nullopt;
}

// An absolute Linux path as Wine's drive Z: shows it to a Windows program: Z: and backslashes.
std::string winePath(const std::string& path) {
    std::string out = "Z:";
    for (char c : path)
        out += c == '/' ? '\\' : c;
    return out;
}

bool parseArgs(int argc, char** argv, Config& config, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this option's value by advancing i, so the loop does not
        // read it again as an option. It fails with a message when the option is last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--listen") {
            if (!value(text))
                return false;
            auto colon = text.rfind(':');
            auto port =
                colon == std::string::npos ? std::nullopt : zelvane::base::parseWholeNumber(text.substr(colon + 1));
            if (!port || *port < 0 || *port > 65535 || colon == 0) {
                error = "--listen wants HOST:PORT, got " + text;
                return false;
            }
            config.host = text.substr(0, colon);
            config.port = static_cast<int>(*port);
        } else if (arg == "--browser") {
            if (!value(config.browser))
                return false;
        } else if (arg == "--driver") {
            if (!value(config.driver))
                return false;
        } else if (arg == "--wine-paths") {
            config.winePaths = true;
        } else if (arg == "--data-dir") {
            if (!value(config.dataDir))
                return false;
        } else if (arg == "--token") {
            if (!value(config.token))
                return false;
        } else if (arg == "--profiles") {
            if (!value(text))
                return false;
            // The list replaces the defaults. Blanks are trimmed and empty entries dropped, so "
            // a, ,b" gives a and b.
            config.profiles.clear();
            for (const auto& id : zelvane::base::splitKeepEmpty(text, ','))
                if (!zelvane::base::trimBlanks(id).empty())
                    config.profiles.push_back(zelvane::base::trimBlanks(id));
        } else if (arg == "--fault") {
            if (!value(text))
                return false;
            if (!kFaults.count(text)) {
                error = "unknown fault " + text;
                return false;
            }
            // Faults are a set, so naming one twice has no further effect.
            config.faults.insert(text);
        } else if (arg == "--fault-after") {
            if (!value(text))
                return false;
            auto seconds = zelvane::base::parseWholeNumber(text);
            // The delay is capped at an hour, and 0 makes the delayed fault act at once.
            if (!seconds || *seconds < 0 || *seconds > 3600) {
                error = "--fault-after wants whole seconds, got " + text;
                return false;
            }
            config.faultAfterSeconds = static_cast<int>(*seconds);
        } else if (arg == "--fault-starts") {
            if (!value(text))
                return false;
            auto starts = zelvane::base::parseWholeNumber(text);
            if (!starts || *starts < 0 || *starts > 1000) {
                error = "--fault-starts wants a whole number from 0 to 1000, got " + text;
                return false;
            }
            config.faultStarts = static_cast<int>(*starts);
        } else if (arg == "--fault-profiles") {
            if (!value(text))
                return false;
            for (const auto& id : zelvane::base::splitKeepEmpty(text, ','))
                if (!zelvane::base::trimBlanks(id).empty())
                    config.faultProfiles.insert(zelvane::base::trimBlanks(id));
        } else if (arg == "--headful") {
            config.headful = true;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    return true;
}

// Compact output with keys in insertion order, so "status" comes before "value". Invalid UTF-8,
// for example in a browser error text, is replaced rather than making dump throw inside a handler.
void answerJson(httplib::Response& res, const nlohmann::ordered_json& body) {
    res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// Guards stdout, because say is called from the server's handler threads, from fault timers and
// from the signal thread.
std::mutex outputMutex;

void say(const std::string& line) {
    std::lock_guard lock(outputMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    // Flushed at once so a test reading the output through a pipe sees each line when it happens.
    std::fflush(stdout);
}

// The two answers the refuse-independent faults (slow, endless, garbage) act on; stop and the tag
// list are left alone.
bool isStartOrList(const std::string& path) {
    return path == "/api/v1/profile/start" || path == "/v1/profile/list";
}

// The service faults act before routing: they replace or delay the answers of the API paths.
void installServiceFaults(httplib::Server& server, FaultPlan& plan) {
    // Runs before any route. Returning Handled sends res as it is and skips the route; Unhandled
    // lets the normal route answer.
    server.set_pre_routing_handler([&plan](const httplib::Request& req, httplib::Response& res) {
        using Handled = httplib::Server::HandlerResponse;
        // refuse covers every API path, including stop and the tag list, and takes precedence over
        // all other service faults.
        const bool api = req.path.rfind("/api/", 0) == 0 || req.path.rfind("/v1/", 0) == 0;
        if (api && plan.has("refuse")) {
            say("fault refuse: 503 for " + req.path);
            res.status = 503;
            res.set_content("service unavailable\n", "text/plain; charset=utf-8");
            return Handled::Handled;
        }
        if (!isStartOrList(req.path))
            return Handled::Unhandled;
        // slow runs before the other faults, so slow combined with endless or garbage delays their
        // answer by 20 s.
        if (plan.has("slow")) {
            say("fault slow: holding " + req.path + " for 20 s");
            // The wait is cut short by shutdown. The held request then gets 503 instead of the
            // delayed answer, so its thread ends quickly.
            if (!plan.wait(std::chrono::seconds(20))) {
                res.status = 503;
                return Handled::Handled;
            }
        }
        if (plan.has("endless")) {
            say("fault endless: streaming " + req.path);
            // Shared so the flag survives copies of the provider and belongs to this one response:
            // the first call writes the opening, later calls write filler.
            auto first = std::make_shared<bool>(true);
            res.set_chunked_content_provider("application/json; charset=utf-8",
                                             [&plan, first](size_t, httplib::DataSink& sink) {
                                                 // Returning false ends the stream. Checking
                                                 // stopping() on each call is how shutdown frees the
                                                 // threads serving endless answers.
                                                 if (plan.stopping())
                                                     return false;
                                                 if (*first) {
                                                     *first = false;
                                                     // Opens a JSON string that is never closed, so a
                                                     // client that reads until the body ends never gets
                                                     // valid JSON.
                                                     static const std::string head = R"({"status":"OK","value":")";
                                                     return sink.write(head.data(), head.size());
                                                 }
                                                 // Each further call writes 64 KiB of filler.
                                                 static const std::string filler(64 * 1024, 'x');
                                                 return sink.write(filler.data(), filler.size());
                                             });
            return Handled::Handled;
        }
        // Checked after endless, so with both faults the stream wins.
        if (plan.has("garbage")) {
            say("fault garbage: HTML for " + req.path);
            res.set_content("<html><body>Service temporarily confused</body></html>\n", "text/html; charset=utf-8");
            return Handled::Handled;
        }
        return Handled::Unhandled;
    });
}

void installRoutes(httplib::Server& server, BrowserPool& pool, const Config& config,
                   const std::optional<std::string>& driverPath, FaultPlan& plan) {
    // A copy of the host name. The route lambdas below copy every config value they need rather
    // than holding config.
    const std::string host = config.host;
    installServiceFaults(server, plan);

    server.Get("/api/v1/profile/start", [&pool, &plan, driverPath, faultStarts = config.faultStarts,
                                           faultProfiles = config.faultProfiles,
                                           winePaths = config.winePaths](const httplib::Request& req,
                                                                         httplib::Response& res) {
        // An absent parameter and one of only blanks are both answered as missing.
        const std::string id = zelvane::base::trimBlanks(req.get_param_value("profileId"));
        if (id.empty()) {
            answerJson(res, {{"status", "ERROR"}, {"value", "profileId is missing"}});
            return;
        }
        // An empty faultProfiles means every profile. Thanks to the short-circuit, refuseStart
        // counts only the starts of the chosen profiles. With --fault-starts 2, a profile's first
        // two starts get ERROR and the third starts a browser.
        if ((faultProfiles.empty() || faultProfiles.count(id) != 0) && plan.refuseStart(id, faultStarts)) {
            say("fault start-fails-first: refused a start of profile " + id);
            answerJson(res, {{"status", "ERROR"}, {"value", "fault start-fails-first"}});
            return;
        }
        // A failed start is reported in the ERROR answer's value with the pool's message; no fault
        // follows it.
        auto started = pool.start(id);
        if (!started.ok) {
            say("profile " + id + ": start failed: " + started.error);
            answerJson(res, {{"status", "ERROR"}, {"value", started.error}});
            return;
        }
        int answerPort = started.port;
        if (plan.has("no-targets")) {
            // The answer names the front's port, while the log line below still names the real
            // browser port.
            answerPort = plan.frontFor(id, started.port);
            say("fault no-targets: DevTools front on 127.0.0.1:" + std::to_string(answerPort) + " for profile " + id);
        }
        nlohmann::ordered_json body{{"status", "OK"}, {"value", "http://127.0.0.1:" + std::to_string(answerPort)}};
        // The key is left out when driverFor gives no path, for instance when the driver was not
        // found in main.
        if (auto driver = plan.driverFor(driverPath))
            body["chromedriver"] = winePaths ? winePath(*driver) : *driver;
        say("profile " + id + ": browser on 127.0.0.1:" + std::to_string(started.port) + " (pid " +
            std::to_string(pool.browserPid(id)) + ")");
        if (plan.has("browser-killed"))
            plan.later(plan.after(), [&pool, id] {
                if (pool.kill(id))
                    say("fault browser-killed: killed the browser of profile " + id);
            });
        // The answer is sent after the kill is scheduled. The delay counts from here, so a client
        // has --fault-after seconds with a live browser.
        answerJson(res, body);
    });

    server.Get("/api/v1/profile/stop", [&pool](const httplib::Request& req, httplib::Response& res) {
        const std::string id = zelvane::base::trimBlanks(req.get_param_value("profileId"));
        if (id.empty()) {
            answerJson(res, {{"status", "ERROR"}, {"value", "profileId is missing"}});
            return;
        }
        // Answers OK whether or not a browser was running, so repeated stops do not fail; only the
        // log line tells the two apart.
        const bool wasRunning = pool.stop(id);
        say("profile " + id + (wasRunning ? ": browser stopped" : ": stop asked, no browser running"));
        answerJson(res, {{"status", "OK"}});
    });

    auto tokenOk = [token = config.token](const httplib::Request& req) {
        // The token must be present and match exactly. An empty configured token therefore still
        // needs a token parameter, even if it is empty.
        return req.has_param("token") && req.get_param_value("token") == token;
    };
    // Rejection is reported in the JSON body as code 401, while the HTTP status stays the default
    // success.
    const nlohmann::ordered_json invalidToken{{"code", 401}, {"msg", "invalid token"}};

    server.Get("/v1/profile/list", [tokenOk, invalidToken, profiles = config.profiles](const httplib::Request& req,
                                                                                       httplib::Response& res) {
        if (!tokenOk(req)) {
            answerJson(res, invalidToken);
            return;
        }
        // Profiles are listed in command-line order as objects holding only an sid. An empty
        // --profiles list gives an empty data array.
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const auto& id : profiles)
            data.push_back({{"sid", id}});
        answerJson(res, {{"code", 0}, {"data", data}});
    });

    server.Get("/v1/tag/list", [tokenOk, invalidToken](const httplib::Request& req, httplib::Response& res) {
        if (!tokenOk(req)) {
            answerJson(res, invalidToken);
            return;
        }
        // There are never any tags; the route exists so a valid token gets a well-formed empty
        // answer.
        answerJson(res, {{"code", 0}, {"data", nlohmann::ordered_json::array()}});
    });

    // The bare address leads to the demo index.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/demo/"); });
    // Every demo page request is printed, so a demo or test can see what the browser loaded.
    server.Get(R"(/demo(/.*)?)", [](const httplib::Request& req, httplib::Response& res) {
        say("page " + req.target);
        // The origin comes from the request's Host header, so the pages link back to whatever
        // address the browser used, including a port picked at start.
        const std::string origin = "http://" + req.get_header_value("Host");
        if (auto html = zelvane::profilehost::demoPage(req.path, req.get_param_value("q"), origin)) {
            res.set_content(*html, "text/html; charset=utf-8");
        } else {
            res.status = 404;
            res.set_content("no such demo page\n", "text/plain; charset=utf-8");
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    Config config;
    std::string error;
    if (!parseArgs(argc, argv, config, error))
        return usage(error.c_str());

    // A missing browser is fatal. A missing driver only drops the "chromedriver" key from start
    // answers.
    auto browserPath = findExecutable(config.browser);
    if (!browserPath)
        return usage(("browser not found: " + config.browser).c_str());
    auto driverPath = findExecutable(config.driver);
    if (!driverPath)
        std::fprintf(stderr, "profilehost: driver not found (%s); start answers name none\n", config.driver.c_str());

    bool ownDataDir = false;
    if (config.dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "profilehost-XXXXXX").string();
        // mkdtemp replaces the X's in the string in place, which is why pattern itself becomes the
        // folder's name.
        if (!::mkdtemp(pattern.data()))
            return usage("cannot create a data folder");
        config.dataDir = pattern;
        // Only a folder made here is removed at exit; a --data-dir given by the user is kept.
        ownDataDir = true;
    }
    std::error_code ec;
    // Creates a user-given folder and any missing parents; for the mkdtemp folder it does nothing.
    fs::create_directories(config.dataDir, ec);
    if (ec)
        return usage(("cannot create the data folder " + config.dataDir).c_str());

    // Signals are taken by one thread with sigwait, so they never interrupt the server's threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocked before any thread starts, so every thread inherits the mask and only sigtimedwait
    // below receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Ignoring SIGPIPE turns a write to a client that hung up into a failed write instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    int exitCode = 0;
    {
        BrowserPool pool(BrowserOptions{*browserPath, fs::absolute(config.dataDir), config.headful, 15000});
        std::string faultError;
        // Declared after the pool so it is destroyed before it. Its destructor's shutdown ends
        // timers that reach into the pool while the pool still exists.
        FaultPlan plan(config.faults, config.faultAfterSeconds, fs::absolute(config.dataDir), driverPath, &faultError);
        // The early return destroys the plan and the pool; nothing has been started yet.
        if (!faultError.empty())
            return usage(faultError.c_str());
        for (const auto& fault : config.faults)
            say("profilehost: fault " + fault + " is on");
        // Declared last, so it is destroyed first, before the plan its handlers refer to.
        httplib::Server server;
        installRoutes(server, pool, config, driverPath, plan);

        int port = config.port;
        // With port 0 the server picks a free port and returns it, and the listening line reports
        // that real port.
        if (port == 0)
            port = server.bind_to_any_port(config.host);
        else if (!server.bind_to_port(config.host, port))
            port = -1;
        if (port <= 0) {
            // Reports the requested port, so a failure with port 0 prints 0.
            std::fprintf(stderr, "profilehost: cannot listen on %s:%d\n", config.host.c_str(), config.port);
            exitCode = 1;
        } else {
            std::atomic<bool> done{false};
            std::thread signalWaiter([&] {
                // Waits in 200 ms steps so the thread can see done and end when listening stops
                // for a reason other than a signal.
                const timespec tick{0, 200'000'000};
                while (!done) {
                    int sig = ::sigtimedwait(&stopSignals, nullptr, &tick);
                    if (sig > 0) {
                        say("profilehost: stopping");
                        // This must come before server.stop: stop waits for the handler threads,
                        // and those held in slow or endless answers end only once the plan is
                        // stopping.
                        plan.shutdown(); // ends held and endless answers, so the server's threads can end
                        server.stop();
                        return;
                    }
                }
            });
            // Printed after binding, so the port is final even when picked for port 0. Connections
            // that arrive before listen_after_bind wait in the socket's queue.
            say("profilehost listening on http://" + config.host + ":" + std::to_string(port));
            server.listen_after_bind();
            // Set after listen returns; the join then ends within one 200 ms tick if no signal
            // came.
            done = true;
            signalWaiter.join();
        }
        // Runs after the server has stopped, so no start request can launch a browser after this.
        pool.stopAll();
    }
    if (ownDataDir)
        fs::remove_all(config.dataDir, ec);
    return exitCode;
}
