#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

// Collects the time per iteration of every benchmark run so that ratios between our path and the
// engine's own path, measured in the same run, can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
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
