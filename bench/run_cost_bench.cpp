// Client-side cost of a run: 200 profiles of a 10-step script against instant fakes (local API, browser
// endpoint, and a driver executable that answers WebDriver commands at once) with a Sleeper that does
// not wait. Measures the runner thread's CPU time per step, the growth of resident memory and of open
// files from profile 20 to profile 200, and looks for processes left behind.
//
//   run_cost_bench [profiles] [--data]  (default 200)
//
// With --data the same steps take their contents from a 10,000-row data table (one row a profile, a
// secret column among them), so the CPU per step can be set against a run without one.
//
// The driver executable is this program itself: started as "run_cost_bench --port=N" it serves the fake
// WebDriver protocol on 127.0.0.1:N until it is terminated.

#include "bench_process.h"
#include "support/fake_profile_service.h"
#include "data/data_table.h"
#include "platform/http_client.h"
#include "platform/sleeper.h"
#include "runner/runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

using namespace zelvane;
using bench::childProcesses;
using bench::openFiles;
using bench::rssKb;
using bench::ZeroSleeper;

namespace {

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class MeasuringObserver final : public runner::RunObserver {
public:
    // With ZELVANE_BENCH_TRACE=1 every log line is printed with the milliseconds since the start.
    void log(const std::string& line) override {
        if (trace)
            std::printf("%8.1f %s\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                        line.c_str());
    }
    void finished() override {}
    void stepStarted(std::size_t, std::size_t, zelvane::script::ActionType) override { stepCpuStart = threadCpuSeconds(); }
    void stepFinished(const runner::StepResult&) override { stepCpu += threadCpuSeconds() - stepCpuStart; }
    void profileFinished(const runner::ProfileResult& result) override {
        ++profiles;
        if (!result.sessionOpened)
            ++withoutSession;
        for (const auto& step : result.steps) {
            ++steps;
            if (step.outcome != runner::StepOutcome::Ok)
                ++notOk;
        }
        if (profiles == 20) {
            rssAt20 = rssKb();
            filesAt20 = openFiles();
            cpuAt20 = threadCpuSeconds();
            stepsAt20 = steps;
        }
    }

    const bool trace = std::getenv("ZELVANE_BENCH_TRACE") && std::string(std::getenv("ZELVANE_BENCH_TRACE")) == "1";
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int profiles = 0, withoutSession = 0, notOk = 0;
    long steps = 0, stepsAt20 = 0;
    long rssAt20 = 0;
    int filesAt20 = 0;
    double cpuAt20 = 0;
    double stepCpuStart = 0, stepCpu = 0; // CPU spent inside the steps themselves
};

// Ten steps that each talk to the driver and all succeed against the fake.
constexpr const char* kScript = R"([{"content":"250","type":2},{"content":"kw","type":4},{"content":"abc","type":6},)"
                                R"({"content":"btn","type":7},{"content":"return 1","type":10},)"
                                R"({"content":"2","type":12},{"content":"//a","type":5},{"type":14},)"
                                R"({"content":"href","type":16},{"content":"0","type":3}])";

// The same steps with their contents from the profile's row.
constexpr const char* kDataScript =
    R"([{"content":"250","type":2},{"content":"${kw}","type":4},{"content":"${secret_text}","type":6},)"
    R"({"content":"${btn}","type":7},{"content":"return 1","type":10},)"
    R"({"content":"2","type":12},{"content":"${xpath}","type":5},{"type":14},)"
    R"({"content":"href","type":16},{"content":"0","type":3}])";

std::shared_ptr<const data::DataTable> tenThousandRows() {
    std::string csv = "profile_id,kw,secret_text,btn,xpath\n";
    // Each row types a text of its own as long as the plain script's "abc": SendKey's cost grows with
    // the text, and the comparison is about where the text comes from.
    for (int i = 0; i < 10000; ++i) {
        const std::string typed{char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)};
        csv += "p" + std::to_string(i) + ",kw," + typed + ",btn,//a\n";
    }
    auto table = data::readDataTable(csv);
    if (!table)
        return nullptr;
    return std::make_shared<const data::DataTable>(std::move(*table));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--port=", 7) == 0)
        return bench::serveFakeDriver(std::atoi(argv[1] + 7));

    platform::HttpGlobal curl;
    const int profiles = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string self = bench::ownExecutable();
    if (self.empty())
        return 1;

    test::FakeHttpServer browser([](const test::RecordedRequest&) { return test::FakeResponse{200, "[]"}; });
    const std::string startAnswer =
        R"({"status":"OK","value":")" + browser.baseUrl() + R"(","chromedriver":")" + self + "\"}";
    test::FakeProfileService localApi([&](const std::string&) { return test::FakeResponse{200, startAnswer}; });

    runner::RunSettings settings;
    settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
    settings.FactionList = kScript;
    if (argc > 2 && std::string(argv[2]) == "--data") {
        settings.data = tenThousandRows();
        settings.FactionList = kDataScript;
        std::printf("with a 10,000-row data table\n");
    }
    for (int i = 0; i < profiles; ++i)
        settings.FProfileIds.push_back("p" + std::to_string(i));

    MeasuringObserver observer;
    runner::StringTable strings(script::Language::English);
    ZeroSleeper sleeper;
    const long rssBefore = rssKb();
    const int filesBefore = openFiles();
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    {
        runner::TBxZelrunThread run(settings, observer, strings, sleeper);
        run.Execute(); // on this thread, so this thread's CPU clock is the runner's
    }
    const double cpuTotal = threadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpuAfter20 = threadCpuSeconds() - observer.cpuAt20;
    const long rssEnd = rssKb();
    const int filesEnd = openFiles();
    const int children = childProcesses();

    const double usPerStep = observer.steps ? cpuTotal * 1e6 / static_cast<double>(observer.steps) : 0;
    const long stepsAfter20 = observer.steps - observer.stepsAt20;
    const double usPerStepSteady = stepsAfter20 ? cpuAfter20 * 1e6 / static_cast<double>(stepsAfter20) : 0;
    std::printf("profiles %d, steps %ld (not ok %d), profiles without a session %d, wall %.2f s\n", observer.profiles,
                observer.steps, observer.notOk, observer.withoutSession, wall);
    const double usInsideSteps = observer.steps ? observer.stepCpu * 1e6 / static_cast<double>(observer.steps) : 0;
    std::printf("runner CPU per step: %.1f us inside the steps (target < 200 us); with each profile's start, driver\n"
                "launch and session spread over its steps: %.1f us overall, %.1f us from profile 20 on\n",
                usInsideSteps, usPerStep, usPerStepSteady);
    std::printf("RSS: %ld kB before, %ld kB at profile 20, %ld kB at the end: growth %ld kB (target < 2048 kB)\n",
                rssBefore, observer.rssAt20, rssEnd, rssEnd - observer.rssAt20);
    std::printf("open files: %d before, %d at profile 20, %d at the end\n", filesBefore, observer.filesAt20, filesEnd);
    std::printf("child processes left: %d\n", children);
    const bool ok = usInsideSteps < 200 && rssEnd - observer.rssAt20 < 2048 && filesEnd <= observer.filesAt20 &&
                    children == 0 && observer.notOk == 0 && observer.withoutSession == 0 &&
                    observer.profiles == profiles;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
