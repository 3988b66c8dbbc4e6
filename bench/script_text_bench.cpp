// Script text import and export of a 10,000-row action list, against nlohmann json's own parse and
// ASCII dump of the same text as the baseline measured in the same run.
#include "script/action_catalogue.h"
#include "script/action_list.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using zelvane::script::ActionRow;

// Builds the 10,000 rows once, on first call, through a static initialised by a lambda. Row i gets
// ID i+1, type code i modulo kActionTypeCount, its English name on odd i and Simplified Chinese on
// even i, and one of six contents in turn. For example, i=7 gives ID "8", English, and content
// "5000".
const std::vector<ActionRow>& sampleRows() {
    static const std::vector<ActionRow> rows = [] {
        std::vector<ActionRow> r;
        // The contents cover a URL with query, quoted XPath, CJK text, CR/LF and tab, and an empty
        // string, so export has to escape and encode each kind.
        const char* contents[] = {"https://www.example.test/path/to/page?q=1&x=2",
                                  "5000",
                                  "//input[@name=\"email\" and @type=\"text\"]",
                                  "浏览器自动化测试",
                                  "line one\r\nline two\twith tab",
                                  ""};
        for (int i = 0; i < 10000; ++i) {
            const int code = i % zelvane::script::kActionTypeCount;
            r.push_back({std::to_string(i + 1),
                         *zelvane::script::ActionTypeName(zelvane::script::ActionType{code}, i % 2 ? zelvane::script::Language::English : zelvane::script::Language::SimplifiedChinese),
                         contents[i % 6]});
        }
        return r;
    }();
    return rows;
}

// Exported once from sampleRows, so the import benchmark and the parse baseline read the same
// bytes.
const std::string& sampleText() {
    static const std::string text = zelvane::script::ReadListViewToJson(sampleRows());
    return text;
}

void BM_ExportScript(benchmark::State& state) {
    const auto& rows = sampleRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvane::script::ReadListViewToJson(rows));
    // Items count rows, so the rate is rows exported per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ExportScript)->Unit(benchmark::kMillisecond);

void BM_ImportScript(benchmark::State& state) {
    const auto& text = sampleText();
    for (auto _ : state) {
        // A fresh vector each iteration makes every import start empty, and its allocation is part
        // of the timed cost.
        std::vector<ActionRow> rows;
        zelvane::script::ImportJsonConfig(rows, text, zelvane::script::Language::English);
        benchmark::DoNotOptimize(rows.data());
    }
    // 10000 matches the row count built in sampleRows.
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ImportScript)->Unit(benchmark::kMillisecond);

void BM_BaselineJsonParse(benchmark::State& state) {
    const auto& text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineJsonParse)->Unit(benchmark::kMillisecond);

void BM_BaselineJsonDump(benchmark::State& state) {
    const auto parsed = nlohmann::ordered_json::parse(sampleText());
    for (auto _ : state)
        benchmark::DoNotOptimize(parsed.dump(-1, ' ', /*ensure_ascii=*/true));
}
BENCHMARK(BM_BaselineJsonDump)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each measurement as a ratio to its baseline (CPU time).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the adjusted CPU time of each benchmark's iteration run, skipping aggregates and
    // failed runs; a later run of the same name replaces an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime(); // the machine is shared
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("BM_ImportScript", "BM_BaselineJsonParse");
        ratio("BM_ExportScript", "BM_BaselineJsonDump");
    }

private:
    // Prints nothing if either time is missing, for example when a filter left it out, or if the
    // baseline is zero.
    void ratio(const std::string& measured, const std::string& baseline) {
        auto m = times_.find(measured), b = times_.find(baseline);
        if (m != times_.end() && b != times_.end() && b->second > 0)
            std::printf("%s / %s = %.2f\n", measured.c_str(), baseline.c_str(), m->second / b->second);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Initialize takes the benchmark's own flags, such as --benchmark_filter, out of argc and
    // argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
