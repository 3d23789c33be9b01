// Reading rows through a query on the PostgreSQL driver against reading the same statement with libpq
// directly (one row at a time, binary values, as the driver reads them), over a TCP connection on
// 127.0.0.1 to a throw-away server started for the run. The server's work is the same on both paths,
// so the ratio is taken on elapsed time; the CPU time of this process is printed beside it.
#include "BenchSupport.h"
#include "PostgresServer.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;

const char* kOracleSql =
    "SELECT ID, CODIGO, NOME, DESCRICAO, VALOR, QUANTIDADE, DATA, STATUS, OBSERVACAO, ATIVO FROM KELMO.BENCH";
const char* kPostgresSql =
    "SELECT id, codigo, nome, descricao, valor, quantidade, data, status, observacao, ativo FROM kelmo.bench";

// Ten columns of mixed types, as the dataset benchmark on SQLite: integers, numbers, texts of several
// lengths, a date and some nulls.
const char* kData = R"sql(
CREATE SCHEMA kelmo;
CREATE TABLE kelmo.bench(id integer PRIMARY KEY, codigo numeric, nome varchar(40), descricao varchar(80),
  valor numeric, quantidade numeric, data timestamp(0), status char(1), observacao varchar(100), ativo integer);
INSERT INTO kelmo.bench
SELECT i, i * 7 % 100000, 'Material ' || i, 'Descrição do material número ' || i || ' da família ' || (i % 50),
       (i % 1000) * 1.25, i % 37,
       timestamp '1899-12-30' + (45000 + i % 3650) * interval '1 day' + (i % 86400) * interval '1 second',
       substr('PSNCB', 1 + i % 5, 1), CASE WHEN i % 3 = 0 THEN NULL ELSE 'Obs ' || i END, i % 2
  FROM generate_series(1, 1000000) i;
ANALYZE kelmo.bench;
)sql";

void check(PGconn* conn, PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_SINGLE_TUPLE) {
        std::fprintf(stderr, "postgres: %s\n", PQerrorMessage(conn));
        std::exit(2);
    }
}

struct Server {
    Server() {
        PostgresServer& server = PostgresServer::instance();
        if (!server.running()) {
            std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(server.error()));
            std::exit(2);
        }
        name = server.createDatabase();
        conn = server.connect(name, true);
        if (!conn) {
            std::fprintf(stderr, "cannot connect to the benchmark database\n");
            std::exit(2);
        }
        PGresult* r = PQexec(conn, kData);
        check(conn, r);
        PQclear(r);
        db::registerDriver(db::postgres::makeDriver());
        database.attach(QStringLiteral("POSTGRESQL"), conn);
    }
    ~Server() {
        database.close();
        PQfinish(conn);
        PostgresServer::instance().dropDatabase(name);
        PostgresServer::shutdown();
    }
    QString name;
    PGconn* conn = nullptr;
    db::Database database{db::kDataBase};
};

Server* server = nullptr;

// The engine's path: the statement's rows one at a time, every value looked at.
size_t engineRead(PGconn* conn, size_t* payload) {
    if (!PQsendQueryParams(conn, kPostgresSql, 0, nullptr, nullptr, nullptr, nullptr, 1) ||
        !PQsetSingleRowMode(conn)) {
        std::fprintf(stderr, "postgres: %s\n", PQerrorMessage(conn));
        std::exit(2);
    }
    size_t rows = 0, bytes = 0;
    while (PGresult* r = PQgetResult(conn)) {
        check(conn, r);
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            for (int c = 0; c < 10; ++c) {
                if (PQgetisnull(r, 0, c)) continue;
                benchmark::DoNotOptimize(PQgetvalue(r, 0, c));
                bytes += size_t(PQgetlength(r, 0, c));
            }
            ++rows;
        }
        PQclear(r);
    }
    if (payload) *payload = bytes;
    return rows;
}

void BM_LibpqFullRead(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) rows = engineRead(server->conn, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows));
}

void BM_DatasetFullRead(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        db::Query q;
        q.sql().setText(QString::fromLatin1(kOracleSql));
        q.open();
        const int n = q.fieldCount();
        for (; !q.eof(); q.next())
            for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(q.field(c).value());
        rows = q.rowsRead();
    }
    if (rows != kRows) state.SkipWithError("the dataset did not read every row");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows));
}

// The server shares the machine's cores with this process: each path runs several times, the
// repetitions of both interleaved at random, and the ratio is taken on the medians.
constexpr int kRepetitions = 9;
BENCHMARK(BM_LibpqFullRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_DatasetFullRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);

// Keeps the median elapsed and CPU time of each benchmark for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                times[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    Server fixture;
    server = &fixture;
    Reporter reporter;
    runInterleaved(argc, argv, reporter);
    const auto ours = reporter.times.find("BM_DatasetFullRead");
    const auto engine = reporter.times.find("BM_LibpqFullRead");
    if (ours == reporter.times.end() || engine == reporter.times.end()) return 0;  // filtered out
    const double elapsed = ours->second.first / engine->second.first;
    const double cpu = ours->second.second / engine->second.second;
    constexpr double kTarget = 1.5;
    std::printf(
        "\nfull read of %d rows x 10 columns over TCP on 127.0.0.1, dataset against libpq (medians of %d):\n",
        kRows, kRepetitions);
    std::printf("  elapsed %.2fx (target %.2fx) %s; CPU time of this process %.2fx\n", elapsed, kTarget,
                elapsed <= kTarget ? "ok" : "OVER TARGET", cpu);
    // Times are in milliseconds.
    std::printf("  dataset %.0f rows/s, libpq %.0f rows/s\n", kRows * 1000.0 / ours->second.first,
                kRows * 1000.0 / engine->second.first);
    return elapsed <= kTarget ? 0 : 1;
}
