// A night's run in one process: many profiles of a 10-step script against instant fakes (local API,
// browser endpoint, and a driver executable that answers WebDriver commands at once), one by one or
// several at once, with a Sleeper that does not wait (the real pauses would make 1,000 profiles take
// about an hour one by one, and they hold no memory). The run is the command line's: its lines go to a
// log file as `--log-file` writes them, its results to the collector the reports are made from.
// Measures resident memory at profile 100 and at the end, open files and threads before the run (after one
// profile to warm the fakes up) and at its end, child processes left, and checks that every profile is in
// the report and every line in the log.
//
//   soak_bench [profiles] [parallel] [keep|drop]          (default 1000 1 keep)
//
// "drop" hands no result to the collector (the command line keeps every profile's results for its
// reports): what is left is the runner's own growth. The report check is then left out.
//
// The driver executable is this program itself: started as "soak_bench --port=N" it serves the fake
// WebDriver protocol on 127.0.0.1:N until it is terminated.

#include "bench_process.h"
#include "support/fake_profile_service.h"
#include "platform/http_client.h"
#include "runner/log_file.h"
#include "report/run_collector.h"
#include "report/run_report.h"
#include "runner/runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace zelvane;

namespace {

class SoakObserver final : public runner::RunObserver {
public:
    SoakObserver(report::RunCollector& results, runner::LogFile& logFile, int sampleAt, bool keepResults = true)
        : results_(results), logFile_(logFile), sampleAt_(sampleAt), keepResults_(keepResults) {}

    void log(const std::string& line) override {
        ++lines;
        logFile_.write(line);
        if (line.empty() || line.back() != '\n')
            logFile_.write("\n");
    }
    void finished() override {}
    void profileFinished(const runner::ProfileResult& result) override {
        if (keepResults_)
            results_.profileFinished(result);
        if (++profiles == sampleAt_) {
            rssAtSample = bench::rssKb();
            filesAtSample = bench::openFiles();
            threadsAtSample = bench::threadCount();
        }
    }

    long lines = 0;
    int profiles = 0;
    long rssAtSample = -1;
    int filesAtSample = -1, threadsAtSample = -1;

private:
    report::RunCollector& results_;
    runner::LogFile& logFile_;
    int sampleAt_;
    bool keepResults_;
};

// Ten steps that each talk to the driver and all succeed against the fake.
constexpr const char* kScript = R"([{"content":"250","type":2},{"content":"kw","type":4},{"content":"abc","type":6},)"
                                R"({"content":"btn","type":7},{"content":"return 1","type":10},)"
                                R"({"content":"2","type":12},{"content":"//a","type":5},{"type":14},)"
                                R"({"content":"href","type":16},{"content":"0","type":3}])";

long linesIn(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    long count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--port=", 7) == 0)
        return bench::serveFakeDriver(std::atoi(argv[1] + 7));

    platform::HttpGlobal http;
    const int profiles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int parallel = argc > 2 ? std::atoi(argv[2]) : 1;
    const bool keepResults = argc <= 3 || std::string(argv[3]) != "drop";
    const int sampleAt = std::min(100, profiles);
    const std::string self = bench::ownExecutable();
    if (self.empty() || profiles < 1 || parallel < 1 || parallel > runner::kMaxParallel)
        return 2;

    test::FakeHttpServer browser([](const test::RecordedRequest&) { return test::FakeResponse{200, "[]"}; });
    const std::string startAnswer =
        R"({"status":"OK","value":")" + browser.baseUrl() + R"(","chromedriver":")" + self + "\"}";
    test::FakeProfileService localApi([&](const std::string&) { return test::FakeResponse{200, startAnswer}; });

    runner::RunSettings settings;
    settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
    settings.FactionList = kScript;
    settings.parallel = parallel;
    for (int i = 0; i < profiles; ++i)
        settings.FProfileIds.push_back("p" + std::to_string(i));

    // One profile first, so that what the fakes, libcurl and the allocator set up once (server threads,
    // caches) is there before "before" is read.
    {
        runner::RunSettings warm = settings;
        warm.FProfileIds = {"warm"};
        warm.parallel = 1;
        report::RunCollector ignored;
        runner::LogFile noFile;
        SoakObserver quiet(ignored, noFile, -1);
        bench::ZeroSleeper noPause;
        runner::StringTable english(script::Language::English);
        runner::TBxZelrunThread(warm, quiet, english, noPause).Execute();
    }

    const std::filesystem::path logPath =
        std::filesystem::temp_directory_path() / ("zelvane-soak-" + std::to_string(::getpid()) + ".log");
    const long rssBefore = bench::rssKb();
    const int filesBefore = bench::openFiles();
    const int threadsBefore = bench::threadCount();
    runner::LogFile logFile;
    if (!logFile.open(logPath))
        return 2;
    report::RunCollector results;
    SoakObserver observer(results, logFile, sampleAt, keepResults);
    runner::StringTable strings(script::Language::English);
    bench::ZeroSleeper sleeper;
    const auto wallStart = std::chrono::steady_clock::now();
    results.runStarted();
    {
        runner::TBxZelrunThread run(settings, observer, strings, sleeper);
        run.Start();
        while (!run.Finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    results.runEnded(false);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const long rssEnd = bench::rssKb();
    const int threadsEnd = bench::threadCount();
    logFile.close();
    const int filesEnd = bench::openFiles();
    const int children = bench::childProcesses();

    const report::RunReport report = results.report();
    const report::RunTotals totals = report::runTotals(report.profiles);
    const long logLines = linesIn(logPath);
    std::filesystem::remove(logPath);
    // The start line, the profile list (one line each), then per profile: its ID, "profileid=", the start
    // answer, "port:", the driver, the capability fragment and a line per step; the end line.
    const long expectedLines = 1 + profiles + static_cast<long>(profiles) * (6 + 10) + 1;
    const bool everyProfile =
        observer.profiles == profiles &&
        (!keepResults || (static_cast<int>(report.profiles.size()) == profiles && totals.stepsOk == totals.steps &&
                          totals.steps == 10u * static_cast<std::size_t>(profiles)));

    std::printf("soak: %d profiles x 10 steps, %d at once, results %s, wall %.1f s\n", profiles, parallel,
                keepResults ? "kept for the report" : "dropped", wall);
    std::printf("report: %zu profiles, %ld of %ld steps ok; log: %ld lines written, %ld in the file (%ld expected)\n",
                report.profiles.size(), static_cast<long>(totals.stepsOk), static_cast<long>(totals.steps),
                observer.lines, logLines, expectedLines);
    std::printf("RSS: %ld kB before, %ld kB at profile %d, %ld kB at the end: growth %ld kB (goal < 2048 kB)\n",
                rssBefore, observer.rssAtSample, sampleAt, rssEnd, rssEnd - observer.rssAtSample);
    std::printf("open files: %d before, %d at profile %d, %d at the end\n", filesBefore, observer.filesAtSample,
                sampleAt, filesEnd);
    std::printf("threads: %d before, %d at profile %d, %d at the end; child processes left: %d\n", threadsBefore,
                observer.threadsAtSample, sampleAt, threadsEnd, children);
    const bool ok = everyProfile && logLines == expectedLines && rssEnd - observer.rssAtSample < 2048 &&
                    filesEnd <= filesBefore && threadsEnd <= threadsBefore && children == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
