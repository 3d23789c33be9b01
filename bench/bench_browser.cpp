// The purchase request browser over 1,000,000 requests of a demo database, with a period that selects
// about 100,000 of them: time to the first screen, against the first screen over a period of one day
// (the first screen must not depend on how many rows the statement selects) and against the engine's
// first row, and time to the last row, against the engine stepping the same statement (as the layer
// rewrites it) through sqlite3's C API.
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "platform/db/Database.h"
#include "platform/db/Values.h"
#include "platform/db/sqlite/OracleRewriter.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kRequests = 1000000;
// The demo's two years of requests end here, long before the server's date: the period the
// browser sets up when shown selects nothing, so showing it is the window's own fixed cost.
const QDate kDemoToday(2020, 6, 30);
// About 100,000 of the requests (some 1,370 a day).
const QDate kFirstDay = kDemoToday.addDays(-72);

using purchase_requests::TF_Solicitacao_Compra_Usuario;

QString demoDatabasePath() {
    kelmodb::DemoOptions options;
    options.requests = kRequests;
    options.today = kDemoToday;
    return demoDatabase(options, QStringLiteral("browser-requests-%1.db").arg(kRequests));
}

DemoHost* host = nullptr;
QString engineSql;
int selected = 0;

// The browser shown as the export shows it; with `query`, every company and status from `from`
// (the period's first day unless given) to the last day.
ui::FormPtr<TF_Solicitacao_Compra_Usuario> showBrowser(bool query, const QDate& from = kFirstDay) {
    auto form = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
    form->show();
    QApplication::processEvents();
    if (query) {
        form->DBComboBoxEmpresa->setKeyValue(0);
        form->edtDataInicial->setDate(from);
        form->edtDataFinal->setDate(kDemoToday);
        for (QCheckBox* box : {form->ckbAguardandoAprovacao, form->ckbAprovadas, form->ckbNaoAprovado,
                               form->ckbEmCompra, form->ckbCompradas, form->ckbBaixadas})
            box->setChecked(true);
        form->B_Localiza->click();
        QApplication::processEvents();  // the grid reads and paints its first screen
    }
    return form;
}

void bindEngine(sqlite3_stmt* st) {
    auto at = [st](const char* name) { return sqlite3_bind_parameter_index(st, name); };
    auto text = [&](const char* name, const char* value) {
        if (at(name) > 0) sqlite3_bind_text(st, at(name), value, -1, SQLITE_STATIC);
    };
    sqlite3_bind_int(st, at(":CODIGO_EMPRESA"), 0);
    for (const char* name :
         {":AGUARDANDO", ":APROVADA", ":NAO_APROVADA", ":EM_COMPRA", ":COMPRADA", ":BAIXADA"})
        text(name, "S");
    sqlite3_bind_int(st, at(":UTILIZA_BAIXA"), 0);
    sqlite3_bind_double(st, at(":DATA_INICIAL"), db::dateTimeToDays(db::makeDateTime(kFirstDay)));
    sqlite3_bind_double(st, at(":DATA_FINAL"), db::dateTimeToDays(db::makeDateTime(kDemoToday)));
}

// The engine's path: prepare, bind, step `limit` rows (all when negative) reading every column.
int engineRows(int limit) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(host->handle, engineSql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        benchFail("prepare", QString::fromUtf8(sqlite3_errmsg(host->handle)));
    bindEngine(st);
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void learnStatement() {
    auto form = showBrowser(true);
    const db::sqlite::Catalog catalog = db::sqlite::loadCatalog(host->handle);
    engineSql = db::sqlite::rewriteOracle(form->MainTable.sql().text(), catalog).statements.front();
    std::printf("rows read for the first screen: %d\n", int(form->MainTable.rowsRead()));
    form->cxGridPrincipalDBTV->fetchAllRows();
    selected = form->MainTable.recordCount();
    form.reset();
    if (engineRows(-1) != selected) benchFail("rows", QStringLiteral("the engine and the browser disagree"));
}

void BM_EngineFirstRow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engineRows(1));
}

void BM_EngineAllRows(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engineRows(-1));
}

// The first screen over a period of one day (some 1,400 requests, more than a screen): creating,
// showing and releasing the window with a first screen of rows read and painted. It is the window's
// own fixed cost: the first screen over the 100,000-request period reads as few rows, and what it
// adds beyond this is the query's part, compared with the engine's first row.
void BM_BrowserFixed(benchmark::State& state) {
    for (auto _ : state) showBrowser(true, kDemoToday).reset();
}

void BM_BrowserFirstScreen(benchmark::State& state) {
    for (auto _ : state) showBrowser(true).reset();
}

void BM_BrowserAllRows(benchmark::State& state) {
    for (auto _ : state) {
        const auto form = showBrowser(true);
        form->cxGridPrincipalDBTV->fetchAllRows();
        benchmark::DoNotOptimize(form->MainTable.recordCount());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DemoHost attached(demoDatabasePath());
    host = &attached;
    learnStatement();
    std::printf("period %s to %s: %d of %lld requests\n", qPrintable(kFirstDay.toString(Qt::ISODate)),
                qPrintable(kDemoToday.toString(Qt::ISODate)), selected, kRequests);

    // Every path runs several times, the runs of all interleaved at random, and counts with its
    // median: the first screens differ by less than a shared machine's spells do.
    for (auto* b : {benchmark::RegisterBenchmark("BM_EngineFirstRow", BM_EngineFirstRow),
                    benchmark::RegisterBenchmark("BM_BrowserFixed", BM_BrowserFixed),
                    benchmark::RegisterBenchmark("BM_BrowserFirstScreen", BM_BrowserFirstScreen)})
        b->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    BENCHMARK(BM_EngineAllRows)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BrowserAllRows)->Unit(benchmark::kMillisecond);

    RatioReporter reporter;
    runInterleaved(argc, argv, reporter);
    auto seconds = [&](const char* name) {
        const auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    const double engineFirst = seconds("BM_EngineFirstRow"), fixed = seconds("BM_BrowserFixed"),
                 first = seconds("BM_BrowserFirstScreen"), engineAll = seconds("BM_EngineAllRows"),
                 all = seconds("BM_BrowserAllRows");
    if (engineFirst <= 0 || fixed <= 0 || first < 0 || engineAll <= 0 || all < 0) return 0;  // filtered run
    std::printf(
        "\nfirst screen %.2f ms; over one day %.2f ms; beyond it %.2f ms; engine's first row %.2f ms\n",
        first * 1e3, fixed * 1e3, (first - fixed) * 1e3, engineFirst * 1e3);
    std::printf("\n%-58s %10s %8s\n", "ratio", "measured", "target");
    bool ok = printRatio("first screen, against the first screen over one day", first / fixed, 1.1);
    ok = printRatio("first screen beyond one day's, to the engine's first row", (first - fixed) / engineFirst,
                    1.2) &&
         ok;
    ok = printRatio("every row read, against the engine's own path", all / engineAll, 2.0) && ok;
    return ok ? 0 : 1;
}
