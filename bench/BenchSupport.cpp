#include "BenchSupport.h"

#include <QDir>

#include <cstdio>

int runWithRatios(int argc, char** argv, const std::vector<RatioLine>& lines) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = 0;
    std::printf("\n%-58s %10s %8s\n", "ratio to the engine's own path", "measured", "target");
    for (const RatioLine& l : lines) {
        auto o = reporter.seconds.find(l.ours);
        auto e = reporter.seconds.find(l.engine);
        if (o == reporter.seconds.end() || e == reporter.seconds.end() || e->second <= 0) continue;
        const double ratio = o->second / e->second;
        const bool ok = ratio <= l.target;
        failures += ok ? 0 : 1;
        std::printf("%-58s %9.2fx %7.2fx %s\n", l.label.c_str(), ratio, l.target, ok ? "ok" : "OVER TARGET");
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}

QString benchDataPath(const QString& name) {
    QString dir = qEnvironmentVariable("KELMO_BENCH_DATA");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/kelmo-bench");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}
