// Reading rows through a query against stepping the same statement with sqlite3's C API.
#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBig = 1000000;
constexpr int kSmall = 10000;

const char* kSqliteSql =
    R"(SELECT ID, CODIGO, NOME, DESCRICAO, VALOR, QUANTIDADE, DATA, STATUS, OBSERVACAO, ATIVO FROM "KELMO.BENCH")";

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

struct Attached : AttachedDatabase {
    explicit Attached(int rows) : AttachedDatabase(mixedRowsDatabase(rows)) {}
};

// The engine's path: step the statement and read every column as the engine gives it.
size_t engineRead(sqlite3* db, int limit, size_t* payload) {
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, kSqliteSql, -1, &st, nullptr));
    size_t rows = 0, bytes = 0;
    int rc;
    while ((limit < 0 || int(rows) < limit) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < 10; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); bytes += 8; break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); bytes += 8; break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    bytes += size_t(sqlite3_column_bytes(st, c));
                    break;
                default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    if (payload) *payload = bytes;
    return rows;
}

void BM_EngineFullRead(benchmark::State& state) {
    Attached a(kBig);
    size_t payload = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engineRead(a.handle, -1, &payload));
    state.counters["payload_MB"] = double(payload) / 1e6;
}

void BM_DatasetFullRead(benchmark::State& state) {
    Attached a(kBig);
    size_t memory = 0;
    for (auto _ : state) {
        db::Query q;
        q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
        q.open();
        const int n = q.fieldCount();
        for (; !q.eof(); q.next())
            for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(q.field(c).value());
        memory = q.memoryUsed();
    }
    size_t payload = 0;
    engineRead(a.handle, -1, &payload);
    state.counters["dataset_MB"] = double(memory) / 1e6;
    state.counters["payload_MB"] = double(payload) / 1e6;
    state.counters["memory_ratio"] = double(memory) / double(payload);
    std::printf("memory of the fully read dataset: %.1f MB for %.1f MB of payload (%.2fx, target 2.00x)\n",
                double(memory) / 1e6, double(payload) / 1e6, double(memory) / double(payload));
}

void BM_EngineFirstRow(benchmark::State& state) {
    Attached a(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engineRead(a.handle, 1, nullptr));
}

void BM_DatasetOpenFirstRow(benchmark::State& state) {
    Attached a(int(state.range(0)));
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    for (auto _ : state) {
        q.open();
        for (int c = 0; c < q.fieldCount(); ++c) benchmark::DoNotOptimize(q.field(c).value());
        q.close();
    }
}

// The full reads count with the median of five runs: a run takes seconds, long enough for a spell of
// a shared machine's other work to fall on one path only.
BENCHMARK(BM_EngineFullRead)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DatasetFullRead)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatasetOpenFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    mixedRowsDatabase(kSmall);
    mixedRowsDatabase(kBig);
    return runWithRatios(argc, argv,
                         {{"full read of 1,000,000 rows x 10 columns", "BM_DatasetFullRead", "BM_EngineFullRead", 1.5},
                          {"open + first row, 10,000 rows", "BM_DatasetOpenFirstRow/10000", "BM_EngineFirstRow/10000", 1.5},
                          {"open + first row, 1,000,000 rows", "BM_DatasetOpenFirstRow/1000000",
                           "BM_EngineFirstRow/1000000", 1.5},
                          {"open + first row, ours at 1,000,000 against ours at 10,000", "BM_DatasetOpenFirstRow/1000000",
                           "BM_DatasetOpenFirstRow/10000", 1.5}});
}
