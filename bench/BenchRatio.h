#pragma once

// Runs the registered benchmarks and prints, for each pair given, the ratio of their times
// measured in this same run (absolute times drift between machines; ratios don't as much).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zuvex::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpuTimes;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Of repeated runs (--benchmark_repetitions) the fastest: a busy machine only slows runs down.
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto [it, added] = cpuTimes.try_emplace(run.benchmark_name(), run.GetAdjustedCPUTime());
            if (!added && run.GetAdjustedCPUTime() < it->second)
                it->second = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Ratio
{
    std::string label;
    std::string measured;
    std::string reference;
    double target;
};

//! The usual reference: Qt's own parse of the same bytes, with nothing decoded from them.
inline void rawParse(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        auto doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

//! Returns 0; prints "ratio <label>: X (target <= T)" per pair.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio& r : ratios) {
        const auto m = reporter.cpuTimes.find(r.measured);
        const auto ref = reporter.cpuTimes.find(r.reference);
        if (m == reporter.cpuTimes.end() || ref == reporter.cpuTimes.end() || ref->second <= 0)
            continue;
        const double value = m->second / ref->second;
        std::printf("ratio %s: %.2f (target <= %.2f) %s\n", r.label.c_str(), value, r.target,
                    value <= r.target ? "ok" : "OVER TARGET");
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace zuvex::bench
