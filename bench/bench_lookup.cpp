// The search dialog of the screens over 100,000 materials: Open (statement, grid, window shown and
// accepted) and a "Contendo" search in it, against the engine stepping the same statements (as the
// dialog writes them and the layer rewrites them) through sqlite3's C API, for the rows of one screen.
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/OracleRewriter.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kMaterials = 100000;

// The material search of the request editor: materials of active groups that the user may request
// and that are not blocked, by name.
const QString kMaterialSearch = QStringLiteral(
    "SELECT /*PRG #1598*/ M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" "
    "FROM KELMO_MAT.MATERIAL M, KELMO_MAT.GRUPO G, KELMO_MAT.GRUPO_USUARIO U "
    "WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO "
    "AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO "
    "AND G.ATIVO = 1 AND U.USUARIO = TRIM(USER) AND U.SOLICITA_COMPRA = 1 "
    "AND NVL((SELECT H.TIPO FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H "
    "WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND H.DATA = (SELECT MAX(H2.DATA) "
    "FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H2 WHERE H2.CODIGO_MATERIAL = M.CODIGO_MATERIAL)), 'D') <> "
    "'B' "
    "ORDER BY M.NOME");

QString demoDatabasePath() {
    kelmodb::DemoOptions options;
    options.materials = kMaterials;
    options.today = QDate(2026, 3, 2);
    return demoDatabase(options, QStringLiteral("lookup-materials-%1.db").arg(kMaterials));
}

DemoHost* host = nullptr;
ui::FormPtr<lookup::TF_PesquisaGlobal5> dialog;
QString word;        // a word of the materials' names, in lower case
int screenRows = 0;  // rows the dialog reads to show its first screen
QString openSql, searchSql;

// Runs `inside` once the dialog's modal loop turns, then accepts the dialog.
QVariant openDialog(const std::function<void()>& inside) {
    QTimer::singleShot(0, dialog.get(), [inside] {
        inside();
        dialog->B_OK->click();
    });
    return dialog->Open(kMaterialSearch, 1, 2, 3, lookup::pgWordSearch, QString());
}

void search(const QString& typed) {
    dialog->Word_Search->setText(typed);
    try {
        dialog->B_Localiza->click();
    } catch (const ui::Abort&) {  // more than one row: the dialog stays
    }
}

// The statements as the dialog runs them, rewritten for the engine as the layer rewrites them.
void learnStatements() {
    const db::sqlite::Catalog catalog = db::sqlite::loadCatalog(host->handle);
    openDialog([&] {
        screenRows = dialog->Query.rowsRead();
        // The last word of a name listed, as a user would type it.
        dialog->Query.setRecNo(std::min(screenRows, 20));
        word = dialog->Query.fieldByName(QStringLiteral("Descrição"))
                   .asString()
                   .section(QLatin1Char(' '), -1)
                   .toLower();
        openSql = db::sqlite::rewriteOracle(dialog->Query.sql().text(), catalog).statements.front();
        search(word);
        searchSql = db::sqlite::rewriteOracle(dialog->Query.sql().text(), catalog).statements.front();
        if (dialog->Query.recordCount() < 2)
            benchFail("search", QStringLiteral("the word finds %1 rows of %2")
                                    .arg(dialog->Query.recordCount())
                                    .arg(dialog->Query.sql().text()));
    });
}

// The engine's path: prepare, bind the word, step the rows of one screen reading every column.
int engineScreen(const QString& sql, const QString& pattern) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(host->handle, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        benchFail("prepare", QString::fromUtf8(sqlite3_errmsg(host->handle)));
    if (!pattern.isEmpty()) {
        const QByteArray bytes = pattern.toUtf8();
        const int at = sqlite3_bind_parameter_index(st, ":PALAVRA_PESQUISA");
        sqlite3_bind_text(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (rows < screenRows && sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void BM_EngineOpen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engineScreen(openSql, QString()));
}

void BM_DialogOpen(benchmark::State& state) {
    QVariant chosen;
    for (auto _ : state) chosen = openDialog([] {});
    if (chosen.isNull()) state.SkipWithError("nothing chosen");
}

void BM_EngineSearch(benchmark::State& state, const QString* typed) {
    const QString pattern = QLatin1Char('%') + typed->toUpper() + QLatin1Char('%');
    for (auto _ : state) {
        benchmark::DoNotOptimize(engineScreen(openSql, QString()));
        benchmark::DoNotOptimize(engineScreen(searchSql, pattern));
    }
}

void BM_DialogSearch(benchmark::State& state, const QString* typed) {
    for (auto _ : state) openDialog([typed] { search(*typed); });
}

// A word no name holds: the search reads every material.
const QString kNowhere = QStringLiteral("xyzzy");

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DemoHost attached(demoDatabasePath());
    host = &attached;
    dialog = ui::Form::create<lookup::TF_PesquisaGlobal5>();
    learnStatements();
    std::printf("first screen: %d rows; search word: %s\n", screenRows, word.toUtf8().constData());

    BENCHMARK(BM_EngineOpen)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_EngineSearch/found", BM_EngineSearch, &word)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DialogSearch/found", BM_DialogSearch, &word)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_EngineSearch/nowhere", BM_EngineSearch, &kNowhere)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DialogSearch/nowhere", BM_DialogSearch, &kNowhere)
        ->Unit(benchmark::kMillisecond);
    const int rc = runWithRatios(argc, argv,
                                 {{"Open over 100,000 materials", "BM_DialogOpen", "BM_EngineOpen", 1.3},
                                  {"Open and a \"Contendo\" search finding a screen", "BM_DialogSearch/found",
                                   "BM_EngineSearch/found", 1.3},
                                  {"Open and a \"Contendo\" search reading every material",
                                   "BM_DialogSearch/nowhere", "BM_EngineSearch/nowhere", 1.3}});
    dialog.reset();
    return rc;
}
