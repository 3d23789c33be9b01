// Reading rows through a query against stepping the same statement with sqlite3's C API.
#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kBig = 1000000;
// Both counts also appear as text in the benchmark names listed in main, so they have to change
// together.
constexpr int kSmall = 10000;

// Has to name the same columns as kMixedRowsSelect for the two paths to do the same work. The
// quotes make the dotted name a single table name; without them SQLite would look for a table
// BENCH in a schema KELMO.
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
struct EngineReader {
    sqlite3_stmt* st = nullptr;
    // Running totals over all calls of read(); `bytes` is the payload that the dataset's memory is
    // compared with.
    size_t rows = 0, bytes = 0;
    bool done = false;

    explicit EngineReader(sqlite3* db) { check(db, sqlite3_prepare_v2(db, kSqliteSql, -1, &st, nullptr)); }
    ~EngineReader() { sqlite3_finalize(st); }
    EngineReader(const EngineReader&) = delete;
    EngineReader& operator=(const EngineReader&) = delete;

    // Reads up to `limit` more rows.
    void read(size_t limit) {
        // Once `done` is set, further calls do nothing. Stepping a finished statement again would
        // start it over from the first row.
        for (size_t n = 0; n < limit && !done; ++n) {
            if (sqlite3_step(st) != SQLITE_ROW) {
                done = true;
                break;
            }
            for (int c = 0; c < 10; ++c) {
                // Integers and reals count 8 bytes each, a text its length without terminator, and
                // a null nothing: 'Material 3' adds 10.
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
    }
};

size_t engineRead(sqlite3* db, size_t limit) {
    // A new statement for each call, so the first-row time includes preparing and finalising it,
    // not just one step.
    EngineReader r(db);
    r.read(limit);
    return r.rows;
}

// Both full reads in turns, each iteration one of each, and within an iteration in pieces of
// kPiece rows, one piece of each in turn, timed apart with the thread's CPU clock: the speed of
// this shared machine changes within a second, and a slower spell then falls on both alike. The
// ratio printed is the median of the iterations' ratios.
constexpr size_t kPiece = 20000;
// Written by BM_FullRead and read by main after the run; an engine time still at zero tells main
// that the benchmark did not run.
double engineFullRead = 0, datasetFullRead = 0, fullReadRatio = 0;

void BM_FullRead(benchmark::State& state) {
    Attached a(kBig);
    size_t memory = 0, payload = 0;
    double engine = 0, ours = 0;
    std::vector<double> ratios;
    const bool printTurns = std::getenv("BENCH_TURNS") != nullptr;
    for (auto _ : state) {
        double engineTurn = 0, oursTurn = 0;
        // Adds to the sum it is given, so opening, every piece and releasing all end up in the
        // same side's total.
        auto timed = [](double& sum, auto&& work) {
            const double t0 = threadSeconds();
            work();
            sum += threadSeconds() - t0;
        };
        // Held as optionals so that construction and destruction can happen inside timed calls.
        std::optional<EngineReader> e;
        std::optional<db::Query> q;
        int n = 0;
        timed(engineTurn, [&] { e.emplace(a.handle); });
        timed(oursTurn, [&] {
            q.emplace();
            q->sql().setText(QString::fromLatin1(kMixedRowsSelect));
            q->open();
            n = q->fieldCount();
        });
        // Runs until both sides are finished; a side that ends early does nothing in later turns.
        // A million rows make 50 full pieces, and the engine needs a 51st turn to learn that no
        // row is left.
        while (!e->done || !q->eof()) {
            timed(engineTurn, [&] { e->read(kPiece); });
            timed(oursTurn, [&] {
                // The query moves on only after a row has been read, so the next piece starts at
                // the first unread row.
                for (size_t r = 0; r < kPiece && !q->eof(); ++r, q->next())
                    for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(q->field(c).value());
            });
        }
        // Both figures are taken before the release below, while the query has been read to its
        // end.
        payload = e->bytes;
        memory = q->memoryUsed();
        timed(engineTurn, [&] { e.reset(); });
        timed(oursTurn, [&] { q.reset(); });
        engine += engineTurn;
        ours += oursTurn;
        // One ratio per iteration, from two times taken side by side, so a slow spell weighs on
        // both parts of it.
        ratios.push_back(oursTurn / engineTurn);
        if (printTurns) std::printf("turn %.1f ms against %.1f ms\n", oursTurn * 1e3, engineTurn * 1e3);
    }
    std::sort(ratios.begin(), ratios.end());
    // The middle element after sorting: index 2 of five ratios, and of four the upper of the
    // middle two.
    fullReadRatio = ratios[ratios.size() / 2];
    std::printf("full read, ratio of each iteration: %.2fx to %.2fx over %zu iterations\n", ratios.front(),
                ratios.back(), ratios.size());
    // Averages over the iterations, for display; the verdict in main uses the median ratio
    // instead.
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
    // Opened outside the loop, so connecting to the file is not part of the first-row time.
    Attached a(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engineRead(a.handle, 1));
}

void BM_DatasetOpenFirstRow(benchmark::State& state) {
    Attached a(int(state.range(0)));
    // Declared after `a` and therefore destroyed before it, while the connection is still open.
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    for (auto _ : state) {
        q.open();
        for (int c = 0; c < q.fieldCount(); ++c) benchmark::DoNotOptimize(q.field(c).value());
        // Closing makes the next iteration run the statement again instead of going on with an
        // open result.
        q.close();
    }
}

// At least ten seconds of running, to collect several iterations for the median.
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->MinTime(10.0);
BENCHMARK(BM_EngineFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatasetOpenFirstRow)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Builds both files before any benchmark starts, as filling a million rows takes a while on a
    // first run.
    mixedRowsDatabase(kSmall);
    mixedRowsDatabase(kBig);
    // The names must match what plainName() produces, function name, slash and argument; a pair
    // that is not found is left out without an error. The third line sets our path against itself,
    // to show that opening does not slow down as the table grows.
    const int rc = runWithRatios(
        argc, argv,
        {{"open + first row, 10,000 rows", "BM_DatasetOpenFirstRow/10000", "BM_EngineFirstRow/10000", 1.5},
         {"open + first row, 1,000,000 rows", "BM_DatasetOpenFirstRow/1000000", "BM_EngineFirstRow/1000000",
          1.5},
         {"open + first row, ours at 1,000,000 against ours at 10,000", "BM_DatasetOpenFirstRow/1000000",
          "BM_DatasetOpenFirstRow/10000", 1.5}});
    if (engineFullRead <= 0) return rc;  // filtered out
    const bool ok = printRatio("full read of 1,000,000 rows x 10 columns, in turns", fullReadRatio, 1.5);
    // A missed full-read target fails the run even when the ratios above were met; otherwise their
    // result stands.
    return ok ? rc : 1;
}
