#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

// Collects the CPU time per iteration (the paths are single-threaded; CPU time is steadier
// than wall time on a shared machine) of every benchmark run so that ratios between our path and the
// engine's own path, measured in the same run, can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[plainName(r.benchmark_name())] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;

    // The name without run options such as "/min_time:2.000".
    static std::string plainName(std::string name) {
        const auto at = name.find("/min_time:");
        if (at != std::string::npos) {
            const auto end = name.find('/', at + 1);
            name.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return name;
    }
};

struct RatioLine {
    std::string label;
    std::string ours;
    std::string engine;
    double target;  // the ratio must stay at or below it
};

// Runs the benchmarks and prints each ratio; returns 0 when every ratio meets its target.
int runWithRatios(int argc, char** argv, const std::vector<RatioLine>& lines);

// Path of a file in the folder where benchmark data is kept between runs.
QString benchDataPath(const QString& name);
