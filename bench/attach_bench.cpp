// Cost of attaching a session to a running browser: the runner's attach (port search, driver launch,
// wait until it listens, session request; the 2000 ms pause before it is not counted) against the raw
// cost of starting /usr/bin/chromedriver until it listens plus one session request, both against the
// same real headless Chromium, interleaved in one run. Fifty attaches in a row must each get a session.
//
//   attach_bench [attaches]        (default 50; exit status 0 when the ratio of medians is at most 1.2)

#include "platform/http_client.h"
#include "platform/port_probe.h"
#include "platform/process.h"
#include "platform/sleeper.h"
#include "profileservice/fetch.h"
#include "runner/driver_attach.h"
#include "runner/run_random.h"
#include "support/temp_dir.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace zelvane;
using Clock = std::chrono::steady_clock;

namespace {

class ZeroSleeper final : public platform::Sleeper {
public:
    // The runner's pause before attaching calls this, so the pause takes no time and only the
    // attach itself is timed.
    void sleepMs(long long) override {}
};

// libcurl write callback: appends each chunk to the std::string passed as CURLOPT_WRITEDATA.
// Returning the full byte count tells curl the chunk was taken; any other value would stop the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

std::string post(const std::string& url, const std::string& body) {
    std::string answer;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Caps one session request at 30 s, so a driver that never answers cannot stall the run.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
    // The result code is ignored; a failed request leaves the answer empty, and the caller then
    // reports -1.
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this averages the two middle values, e.g. {4,1,3,2} sorts to {1,2,3,4} and
    // gives (2+3)/2 = 2.5; an empty vector gives 0.
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Raw: launch the driver, poll until it accepts connections, one session request. Milliseconds, or -1
// when no session came.
double rawAttach(const std::string& debuggerAddress) {
    // The clock starts after the port is chosen, so the port search is not part of the raw cost.
    const std::uint16_t port = platform::pickFreeLoopbackPort();
    const auto begin = Clock::now();
    auto driverSpawn = platform::Process::spawn("/usr/bin/chromedriver", {"--port=" + std::to_string(port)});
    platform::Process driver = driverSpawn ? std::move(driverSpawn).value() : platform::Process();
    // Polls every 1 ms, each connect attempt waiting at most 50 ms, and stops early if the driver
    // process has exited.
    while (driver.running() && !platform::canConnect("127.0.0.1", port, 50))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string answer = post("http://127.0.0.1:" + std::to_string(port) + "/session",
                                    R"({"capabilities":{"alwaysMatch":{"goog:chromeOptions":{"debuggerAddress":")" +
                                        debuggerAddress + R"("}}}})");
    const double took = ms(Clock::now() - begin);
    // A session counts only when the answer contains a "sessionId" key; the time still includes a
    // failed request.
    return answer.find("\"sessionId\"") != std::string::npos ? took : -1;
}

double runnerAttach(const std::string& debuggerUrl, const runner::RandomSource& random, platform::Sleeper& sleeper) {
    runner::ProfileResult result;
    const runner::AttachRequest request{debuggerUrl, std::string("/usr/bin/chromedriver"), "/nonexistent/"};
    const auto begin = Clock::now();
    auto attached = runner::AttachDriver(
        request, [](const std::string&) {}, sleeper, random, result);
    const double took = ms(Clock::now() - begin);
    // The attach result is kept in attached until the function returns.
    return result.sessionOpened ? took : -1; // the driver ends here, outside the measured time
}

} // namespace

int main(int argc, char** argv) {
    platform::HttpGlobal curl;
    const int attaches = argc > 1 ? std::atoi(argv[1]) : 50;

    // Holds the browser's user-data dir for the whole run.
    const test::TempDir profileFolder("zelvane-attach-bench");
    const std::filesystem::path& profileDir = profileFolder.path();
    const std::uint16_t debugPort = platform::pickFreeLoopbackPort();
    std::string error;
    auto browserSpawn = platform::Process::spawn("/usr/bin/chromium",
                                 {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                  "--user-data-dir=" + profileDir.string(),
                                  "--remote-debugging-port=" + std::to_string(debugPort), "about:blank"},
                                 {});
    // The spawn error is read before the value is moved out.
    error = browserSpawn.message();
    platform::Process browser = browserSpawn ? std::move(browserSpawn).value() : platform::Process();
    if (!browser.valid()) {
        std::fprintf(stderr, "cannot start chromium: %s\n", error.c_str());
        return 2;
    }
    const std::string debuggerUrl = "http://127.0.0.1:" + std::to_string(debugPort);
    ZeroSleeper sleeper;
    // The readiness check uses the real sleeper, since it must actually wait between tries; only
    // the runner gets the zero sleeper.
    if (!profileservice::HttpGetText(debuggerUrl + "/json/version", 200, platform::realSleeper())) {
        std::fprintf(stderr, "chromium does not answer on %s\n", debuggerUrl.c_str());
        return 2;
    }

    const auto random = runner::clockSeededRandom();
    // One of each first, unmeasured, so both start with warm caches.
    rawAttach(debuggerUrl.substr(7));
    runnerAttach(debuggerUrl, random, sleeper);

    std::vector<double> raw, ours;
    int rawFailures = 0, ourFailures = 0;
    // Raw and runner attaches alternate in each round, so drift in machine load over the run falls
    // on both sides alike.
    for (int i = 0; i < attaches; ++i) {
        double r = rawAttach(debuggerUrl.substr(7));
        double o = runnerAttach(debuggerUrl, random, sleeper);
        // The comma expression gives both branches of the conditional an int type; failures are
        // counted and kept out of the timings.
        r < 0 ? ++rawFailures : (raw.push_back(r), 0);
        o < 0 ? ++ourFailures : (ours.push_back(o), 0);
    }
    // The browser is stopped before the results are printed and checked.
    browser.terminate();

    // The ratio is set to 0 when the raw median is not positive, so the division never has a zero
    // divisor.
    const double ratio = median(raw) > 0 ? median(ours) / median(raw) : 0;
    std::printf("attaches: %d; sessions: runner %zu/%d, raw %zu/%d\n", attaches, ours.size(), attaches, raw.size(),
                attaches);
    std::printf("raw driver start + session: median %.1f ms, mean %.1f ms\n", median(raw), mean(raw));
    std::printf("runner attach (no 2000 ms pause): median %.1f ms, mean %.1f ms\n", median(ours), mean(ours));
    std::printf("ratio of medians: %.3f (target <= 1.2)\n", ratio);
    // Passing needs every runner attach to open a session and the ratio of medians to be at most
    // 1.2; raw failures are only reported.
    const bool ok = ourFailures == 0 && ratio <= 1.2;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
