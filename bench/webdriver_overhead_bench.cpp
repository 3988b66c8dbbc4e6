// What our WebDriver client adds to a command's round trip. Against one ChromeDriver session attached to
// a headless Chromium, it times `GET /url` and ExecuteScript("return 1") through three clients, in
// interleaved rounds so that drift in the driver's speed hits all of them alike (the two in-process
// clients alternate call by call):
//   A  TWebDriver (GetCurUrl, ExecuteScript: JSON bodies built and answers read),
//   B  a bare libcurl keep-alive loop on the same session (no JSON at all): the floor,
//   C  selenium-webdriver on node, attached to the same session through the same driver URL.
// Then it sends 10,000 more commands through TWebDriver and reports resident memory before and after.
// Run through bench/webdriver_overhead.sh, which builds this and installs selenium-webdriver.

#include "platform/http_client.h"
#include "platform/port_probe.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "webdriver/chrome_driver.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace zelvane;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string chromium = "/usr/bin/chromium";
    std::string chromedriver = "/usr/bin/chromedriver";
    std::string node = "node";
    std::string seleniumScript; // empty: skip client C
    int calls = 2000;
    int rounds = 10;
    int memoryCommands = 10000;
};

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident set size of this process, in kB (field of /proc/self/status).
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

size_t sink(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The floor: the same two requests on one kept-alive libcurl handle, answer bytes kept, nothing parsed.
class BareCurl {
public:
    BareCurl(const std::string& sessionUrl)
        : urlUrl_(sessionUrl + "/url"), scriptUrl_(sessionUrl + "/execute/sync"), h_(curl_easy_init()) {
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &sink);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &answer_);
    }
    ~BareCurl() {
        curl_easy_cleanup(h_);
        curl_slist_free_all(headers_);
    }
    const std::string& getUrl() {
        answer_.clear();
        curl_easy_setopt(h_, CURLOPT_URL, urlUrl_.c_str());
        curl_easy_setopt(h_, CURLOPT_HTTPGET, 1L);
        curl_easy_perform(h_);
        return answer_;
    }
    const std::string& returnOne() {
        static const std::string body = R"({"script":"return 1","args":[]})";
        answer_.clear();
        curl_easy_setopt(h_, CURLOPT_URL, scriptUrl_.c_str());
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_perform(h_);
        return answer_;
    }

private:
    std::string urlUrl_, scriptUrl_, answer_;
    CURL* h_;
    curl_slist* headers_ = nullptr;
};

struct Samples {
    std::vector<double> url, script;
};

template <typename F> double timeOne(F&& call) {
    const auto t = Clock::now();
    call();
    return micros(Clock::now() - t);
}

// Times n calls of each of the two in-process clients, alternating call by call and swapping which goes
// first, so that a disturbance (the node process of the round before winding down, a busy driver) falls
// on both alike instead of on whichever block happens to run first.
template <typename F, typename G>
void timePairs(int n, std::vector<double>& outA, F&& callA, std::vector<double>& outB, G&& callB) {
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            outA.push_back(timeOne(callA));
            outB.push_back(timeOne(callB));
        } else {
            outB.push_back(timeOne(callB));
            outA.push_back(timeOne(callA));
        }
    }
}

// One selenium round: node attaches to the session, warms up, times n calls of each kind and prints
// "url <us>" / "script <us>" lines.
bool seleniumRound(const Options& o, const std::string& driverUrl, const std::string& session, int n,
                   const std::filesystem::path& outFile, Samples& s) {
    std::filesystem::remove(outFile);
    platform::SpawnOptions so;
    so.stdoutPath = outFile.string();
    std::string error;
    auto nodeSpawn = platform::Process::spawn(o.node, {o.seleniumScript, driverUrl, session, std::to_string(n)}, so);
    error = nodeSpawn.message();
    platform::Process node = nodeSpawn ? std::move(nodeSpawn).value() : platform::Process();
    if (!node.valid()) {
        std::cerr << "cannot start node: " << error << "\n";
        return false;
    }
    auto status = node.waitFor(std::chrono::minutes(5));
    std::ifstream in(outFile);
    int got = 0;
    for (std::string kind; in >> kind;) {
        double us = 0;
        if (!(in >> us))
            break;
        if (kind == "url")
            s.url.push_back(us), ++got;
        else if (kind == "script")
            s.script.push_back(us), ++got;
        else {
            std::string rest;
            std::getline(in, rest);
            std::cerr << "selenium: " << kind << " " << us << rest << "\n";
        }
    }
    if (!status || *status != 0 || got != 2 * n) {
        std::cerr << "selenium round failed (exit " << (status ? *status : -1) << ", " << got << " samples)\n";
        return false;
    }
    return true;
}

int run(const Options& o) {
    platform::HttpGlobal curl;
    const test::TempDir folder("zelvane-bench");
    const std::filesystem::path& tmp = folder.path();

    const auto debugPort = platform::pickFreeLoopbackPort();
    std::string error;
    auto chromiumSpawn = platform::Process::spawn(o.chromium,
                                 {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                  "--user-data-dir=" + (tmp / "profile").string(),
                                  "--remote-debugging-port=" + std::to_string(debugPort), "about:blank"},
                                 {});
    error = chromiumSpawn.message();
    platform::Process chromium = chromiumSpawn ? std::move(chromiumSpawn).value() : platform::Process();
    if (!chromium.valid()) {
        std::cerr << "cannot start chromium: " << error << "\n";
        return 1;
    }
    for (int i = 0; i < 10000 && !platform::canConnect("127.0.0.1", debugPort, 50); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    webdriver::TChromeDriver driver;
    driver.SetPort(platform::pickFreeLoopbackPort());
    driver.StartDriver(o.chromedriver, "");
    if (!driver.WaitUntilReady()) {
        std::cerr << "chromedriver did not start\n";
        return 1;
    }
    const std::string session = driver.NewSession(
        webdriver::TChromeDriver::DebuggerAddressCapability("127.0.0.1:" + std::to_string(debugPort)));
    if (session.empty()) {
        std::cerr << "no session: " << driver.ErrorMessage() << "\n";
        return 1;
    }
    driver.GetURL("data:text/html,<title>bench</title><p>zelvane</p>", true);
    if (driver.HasError()) {
        std::cerr << "navigation failed: " << driver.ErrorMessage() << "\n";
        return 1;
    }
    const std::string sessionUrl = driver.Host() + "/session/" + session;
    BareCurl bare(sessionUrl);
    if (driver.GetCurUrl() != "data:text/html,<title>bench</title><p>zelvane</p>" ||
        bare.returnOne() != R"({"value":1})" || driver.ExecuteScript("return 1", "[]") != "1") {
        std::cerr << "unexpected answers: " << bare.returnOne() << "\n";
        return 1;
    }

    const int perRound = std::max(1, o.calls / o.rounds);
    Samples a, b, c;
    for (int i = 0; i < 100; ++i) { // warm both native clients
        driver.GetCurUrl();
        bare.getUrl();
    }
    const bool withSelenium = !o.seleniumScript.empty();
    for (int r = 0; r < o.rounds; ++r) {
        timePairs(
            perRound, a.url, [&] { driver.GetCurUrl(); }, b.url, [&] { bare.getUrl(); });
        timePairs(
            perRound, a.script, [&] { driver.ExecuteScript("return 1", "[]"); }, b.script, [&] { bare.returnOne(); });
        if (withSelenium && !seleniumRound(o, driver.Host(), session, perRound, tmp / "selenium.out", c))
            return 1;
    }
    if (driver.HasError()) {
        std::cerr << "TWebDriver reported: " << driver.ErrorMessage() << "\n";
        return 1;
    }

    const double aUrl = median(a.url) / 1000, aScript = median(a.script) / 1000;
    const double bUrl = median(b.url) / 1000, bScript = median(b.script) / 1000;
    const double cUrl = median(c.url) / 1000, cScript = median(c.script) / 1000;
    std::printf("calls per client and command: %zu (%d interleaved rounds)\n", a.url.size(), o.rounds);
    std::printf("median round trip, ms      TWebDriver  bare libcurl  selenium-webdriver\n");
    std::printf("  GET /url                 %10.3f  %12.3f  %18.3f\n", aUrl, bUrl, cUrl);
    std::printf("  ExecuteScript(return 1)  %10.3f  %12.3f  %18.3f\n", aScript, bScript, cScript);
    std::printf("  ratio GET /url           vs bare %.3fx, vs selenium %.3fx\n", aUrl / bUrl,
                cUrl > 0 ? aUrl / cUrl : 0);
    std::printf("  ratio ExecuteScript      vs bare %.3fx, vs selenium %.3fx\n", aScript / bScript,
                cScript > 0 ? aScript / cScript : 0);

    // Memory: 10,000 more commands through the driver object.
    const long before = statusKb("VmRSS:");
    for (int i = 0; i < o.memoryCommands; ++i) {
        if (i % 2)
            driver.GetCurUrl();
        else
            driver.ExecuteScript("return 1", "[]");
    }
    const long after = statusKb("VmRSS:");
    const long peak = statusKb("VmHWM:");
    std::printf("resident memory: %.2f MB before, %.2f MB after %d commands (growth %.3f MB), peak %.2f MB\n",
                before / 1024.0, after / 1024.0, o.memoryCommands, (after - before) / 1024.0, peak / 1024.0);

    driver.Quit();
    driver.TerminateWebDriver();
    chromium.terminate();

    // Both commands weigh the same: the ratio of the summed medians.
    const double vsBare = (aUrl + aScript) / (bUrl + bScript);
    if (withSelenium)
        std::printf("webdriver overhead: vs bare libcurl %.2fx, vs selenium-webdriver %.2fx\n", vsBare,
                    (aUrl + aScript) / (cUrl + cScript));
    else
        std::printf("webdriver overhead: vs bare libcurl %.2fx, vs selenium-webdriver n/a\n", vsBare);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--chromium")
            o.chromium = v;
        else if (k == "--chromedriver")
            o.chromedriver = v;
        else if (k == "--node")
            o.node = v;
        else if (k == "--selenium-script")
            o.seleniumScript = v;
        else if (k == "--calls")
            o.calls = std::atoi(v.c_str());
        else if (k == "--rounds")
            o.rounds = std::atoi(v.c_str());
        else if (k == "--memory-commands")
            o.memoryCommands = std::atoi(v.c_str());
        else {
            std::cerr << "unknown option " << k << "\n";
            return 2;
        }
    }
    if (o.calls < 1 || o.rounds < 1) {
        std::cerr << "--calls and --rounds must be positive\n";
        return 2;
    }
    try {
        return run(o);
    } catch (const std::exception& e) {
        std::cerr << "benchmark failed: " << e.what() << "\n";
        return 1;
    }
}
