/*
 * Shared support for the benchmark programs: it builds SQLite data files, opens them behind a
 * db::Database, and turns measured times into ratio lines with a verdict. A data file is looked up
 * by name in one folder and built when absent, so later runs read the same rows. An SQL error
 * while filling a file, or a db::Error while making or opening a demo database, ends the process,
 * whereas a ratio over its target is counted and reaches the caller as an exit code.
 */
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "database/sqlite/KelmoDatabase.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

void benchFail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

double threadSeconds() {
    timespec t{};
    // This clock counts the calling thread's CPU time alone, so waiting is left out and only the
    // difference of two readings on the same thread means anything.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool printRatio(const std::string& label, double ratio, double target) {
    const bool ok = ratio <= target;
    std::printf("%-58s %9.2fx %7.2fx %s\n", label.c_str(), ratio, target, ok ? "ok" : "OVER TARGET");
    return ok;
}

int runWithRatios(int argc, char** argv, const std::vector<RatioLine>& lines) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = 0;
    std::printf("\n%-58s %10s %8s\n", "ratio to the engine's own path", "measured", "target");
    for (const RatioLine& l : lines) {
        auto o = reporter.seconds.find(l.ours);
        auto e = reporter.seconds.find(l.engine);
        // A command-line filter can leave either benchmark without a time; its line is then
        // skipped and does not count as a failure. The last test keeps the division below from a
        // zero time.
        if (o == reporter.seconds.end() || e == reporter.seconds.end() || e->second <= 0) continue;
        failures += printRatio(l.label, o->second / e->second, l.target) ? 0 : 1;
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}

void runInterleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, ahead of the user's own arguments, so the same flag
    // given on the command line is parsed later and wins.
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    benchmark::Initialize(&argc, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

QString benchDataPath(const QString& name) {
    QString dir = qEnvironmentVariable("KELMO_BENCH_DATA");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/kelmo-bench");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

const char* const kMixedRowsSelect =
    "SELECT ID, CODIGO, NOME, DESCRICAO, VALOR, QUANTIDADE, DATA, STATUS, OBSERVACAO, ATIVO FROM KELMO.BENCH";

QString mixedRowsDatabase(int rows) {
    // The row count is part of the name, so 10,000 and 1,000,000 rows live in separate files. An
    // existing file is returned as it is: a change to the SQL below takes effect only once the old
    // file is deleted.
    const QString path = benchDataPath(QStringLiteral("mixed-%1.db").arg(rows));
    if (QFile::exists(path)) return path;
    // The file is filled under a temporary name and renamed last, so a build that is cut short
    // leaves nothing under the final name.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* db = db::sqlite::openDatabaseFile(tmp, true);
    // Values depend on the row number alone: row 3 gets CODIGO 21, VALOR 3.75, STATUS 'C', a null
    // OBSERVACAO and ATIVO 1. The space after each modulo sign matters, because arg() would take a
    // percent sign followed by a digit for a place marker.
    const QByteArray sql = QStringLiteral(
                               R"(PRAGMA journal_mode=WAL;
           CREATE TABLE "KELMO.BENCH"(ID INTEGER PRIMARY KEY, CODIGO NUMBER, NOME VARCHAR2(40),
             DESCRICAO VARCHAR2(80), VALOR NUMBER, QUANTIDADE NUMBER, DATA DATE, STATUS CHAR(1),
             OBSERVACAO VARCHAR2(100), ATIVO INTEGER);
           WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
           INSERT INTO "KELMO.BENCH"
           SELECT i, i * 7 % 100000, 'Material ' || i, 'Descrição do material número ' || i || ' da família ' || (i % 50),
                  (i % 1000) * 1.25, i % 37, 45000 + (i % 3650) + (i % 86400) / 86400.0,
                  substr('PSNCB', 1 + i % 5, 1), CASE WHEN i % 3 = 0 THEN NULL ELSE 'Obs ' || i END, i % 2
           FROM n;)")
                               .arg(rows)
                               .toUtf8();
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "");
        std::abort();
    }
    // Closing the last connection folds the write-ahead log back into the database file, so this
    // has to come before the rename, which moves that one file only.
    sqlite3_close(db);
    QFile::rename(tmp, path);
    return path;
}

AttachedDatabase::AttachedDatabase(const QString& path) : database(db::kDataBase) {
    handle = db::sqlite::openDatabaseFile(path, false);
    database.attach(QStringLiteral("SQLITE"), handle);
}

AttachedDatabase::~AttachedDatabase() {
    // The database object works on the handle, so it lets go first; sqlite3_close refuses a
    // connection that still has unfinished statements.
    database.close();
    sqlite3_close(handle);
}

QString demoDatabase(const kelmodb::DemoOptions& options, const QString& fileName) {
    const QString path = benchDataPath(fileName);
    // The options count only when the file is first made. Callers that vary them need a different
    // file name for each variant.
    if (QFile::exists(path)) return path;
    std::printf("creating the demo database %s ...\n", fileName.toUtf8().constData());
    try {
        kelmodb::createDemoDatabase(path, options);
    } catch (const db::Error& e) {
        benchFail("demo database", e.message());
    }
    return path;
}

DemoHost::DemoHost(const QString& path) : database(db::kDataBase) {
    try {
        handle = kelmodb::openHostDatabase(path, false);
        kelmodb::login(handle, QStringLiteral("KELMO"));
        database.attach(QStringLiteral("SQLITE"), handle);
    } catch (const db::Error& e) {
        benchFail("host database", e.message());
    }
}

DemoHost::~DemoHost() {
    database.close();
    sqlite3_close(handle);
}
