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

// Both full reads in turns, each iteration one of each, timed apart with the thread's CPU clock: a
// slower spell of a shared machine falls on both alike.
double engineFullRead = 0, datasetFullRead = 0;

void BM_FullRead(benchmark::State& state) {
    Attached a(kBig);
    size_t memory = 0, payload = 0;
    double engine = 0, ours = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        benchmark::DoNotOptimize(engineRead(a.handle, -1, &payload));
        const double t1 = threadSeconds();
        {
            db::Query q;
            q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
            q.open();
            const int n = q.fieldCount();
            for (; !q.eof(); q.next())
                for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(q.field(c).value());
            memory = q.memoryUsed();
        }
        const double t2 = threadSeconds();
        engine += t1 - t0;
        ours += t2 - t1;
    }
    engineFullRead = engine / double(state.iterations());
    datasetFullRead = ours / double(state.iterations());
    state.counters["engine_ms"] = engineFullRead * 1e3;
    state.counters["dataset_ms"] = datasetFullRead * 1e3;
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

BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->MinTime(6.0);
BENCHMARK(BM_EngineFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatasetOpenFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    mixedRowsDatabase(kSmall);
    mixedRowsDatabase(kBig);
    const int rc = runWithRatios(
        argc, argv,
        {{"open + first row, 10,000 rows", "BM_DatasetOpenFirstRow/10000", "BM_EngineFirstRow/10000", 1.5},
         {"open + first row, 1,000,000 rows", "BM_DatasetOpenFirstRow/1000000", "BM_EngineFirstRow/1000000",
          1.5},
         {"open + first row, ours at 1,000,000 against ours at 10,000", "BM_DatasetOpenFirstRow/1000000",
          "BM_DatasetOpenFirstRow/10000", 1.5}});
    if (engineFullRead <= 0) return rc;  // filtered out
    const bool ok = printRatio("full read of 1,000,000 rows x 10 columns, in turns",
                               datasetFullRead / engineFullRead, 1.5);
    return ok ? rc : 1;
}
