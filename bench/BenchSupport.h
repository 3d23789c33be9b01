#pragma once

#include <benchmark/benchmark.h>

#include "platform/db/Database.h"

#include <QString>

#include <map>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace kelmodb {
struct DemoOptions;
}

// Collects the CPU time per iteration, in seconds, of every benchmark run (the paths are
// single-threaded; CPU time is steadier than wall time on a shared machine) so that ratios between
// our path and the engine's own path, measured in the same run, can be printed at the end. A
// benchmark run with repetitions counts with its median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double cpu = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const std::string name = plainName(r);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                seconds[name] = cpu;
                medians_.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
                seconds[name] = cpu;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;

    // The name with its arguments, without run options such as "/min_time:2.000".
    static std::string plainName(const Run& run) {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

private:
    std::set<std::string> medians_;
};

// Keeps the median CPU and real time of each benchmark run with repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred) continue;
            cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            real[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu, real;
};

// Runs the registered benchmarks, the runs of all interleaved at random, into `reporter`.
void runInterleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter);

struct RatioLine {
    std::string label;
    std::string ours;
    std::string engine;
    double target;  // the ratio must stay at or below it
};

// CPU time of the calling thread, in seconds: for timing two paths apart inside one benchmark.
double threadSeconds();

// Prints one ratio line with its target; returns whether the ratio meets it.
bool printRatio(const std::string& label, double ratio, double target);

// Runs the benchmarks and prints each ratio; returns 0 when every ratio meets its target.
int runWithRatios(int argc, char** argv, const std::vector<RatioLine>& lines);

// Prints what failed and its detail, and aborts.
[[noreturn]] void benchFail(const char* what, const QString& detail);

// Path of a file in the folder where benchmark data is kept between runs.
QString benchDataPath(const QString& name);

// A SQLite file with `rows` rows of ten mixed columns (integers, numbers, texts of several lengths,
// a date, some nulls) in the table KELMO.BENCH, made once and kept under benchDataPath().
QString mixedRowsDatabase(int rows);
// The ten columns of KELMO.BENCH, in Oracle SQL as the library writes it ("SELECT ... FROM KELMO.BENCH").
extern const char* const kMixedRowsSelect;

// A database file opened as a host opens it and attached to the alias "Data_Base".
struct AttachedDatabase {
    explicit AttachedDatabase(const QString& path);
    ~AttachedDatabase();
    AttachedDatabase(const AttachedDatabase&) = delete;
    AttachedDatabase& operator=(const AttachedDatabase&) = delete;
    sqlite3* handle = nullptr;
    db::Database database;
};

// A demo host database made with `options` as the file `fileName` under benchDataPath(), once and
// kept; returns its path. Aborts when the database cannot be made.
QString demoDatabase(const kelmodb::DemoOptions& options, const QString& fileName);

// A demo host database opened as the host opens it, logged on as KELMO (a user with rights on every
// group) and attached to the alias "Data_Base". Aborts when it cannot be opened.
struct DemoHost {
    explicit DemoHost(const QString& path);
    ~DemoHost();
    DemoHost(const DemoHost&) = delete;
    DemoHost& operator=(const DemoHost&) = delete;
    sqlite3* handle = nullptr;
    db::Database database;
};
