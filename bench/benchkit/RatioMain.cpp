#include "benchkit/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrane::bench {
namespace {

// The console table as usual, and each benchmark's real time per iteration kept by name. With
// repetitions the median stands for the benchmark, so one slow run does not skew the ratio.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved output stays plain text.
    RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const auto name = run.run_name.str();
            const double nanoseconds = run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = nanoseconds;
            } else if (run.run_type == Run::RT_Iteration) {
                iterations_[name].push_back(nanoseconds);
            }
        }
    }

    // Nanoseconds per iteration; none (negative) when it did not run.
    double realTime(const std::string& name) const {
        if (const auto median = medians_.find(name); median != medians_.end()) {
            return median->second;
        }
        const auto found = iterations_.find(name);
        if (found == iterations_.end() || found->second.empty()) {
            return -1;
        }
        double sum = 0;
        for (const double time : found->second) {
            sum += time;
        }
        return sum / static_cast<double>(found->second.size());
    }

private:
    static double nanosecondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kNanosecond:
            return 1;
        }
        return 1;
    }

    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> iterations_;
};

} // namespace

int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& ratio : ratios) {
        const double ours = reporter.realTime(std::string(ratio.ours));
        const double peer = reporter.realTime(std::string(ratio.peer));
        if (ours > 0 && peer > 0) {
            std::printf("ratio %.*s/%.*s: %.2f\n", static_cast<int>(ratio.ours.size()),
                        ratio.ours.data(), static_cast<int>(ratio.peer.size()), ratio.peer.data(),
                        ours / peer);
        }
    }
    return 0;
}

} // namespace veltrane::bench
