// The purchase request browser exporting its list of 100,000 demo requests to a workbook, against
// libxlsxwriter writing the same values of the same statement (as the layer rewrites it) stepped
// through sqlite3's C API: CPU time per export (medians of interleaved runs), and the peak memory of an
// export that reads the rest of the list against the memory of the whole list.
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "platform/db/Values.h"
#include "platform/db/sqlite/OracleRewriter.h"
#include "platform/ui/ExportCommand.h"
#include "platform/ui/GridView.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr qint64 kRequests = 100000;
const QDate kDemoToday(2020, 6, 30);
const QDate kFirstDay = kDemoToday.addYears(-3);  // every request of the demo

using purchase_requests::TF_Solicitacao_Compra_Usuario;

DemoHost* host = nullptr;
ui::FormPtr<TF_Solicitacao_Compra_Usuario> browser;
QTemporaryDir* folder = nullptr;
QString engineSql;

// How the engine's path writes a column of the statement.
enum class Kind { Text, Number, Date };
struct EngineColumn {
    int index;
    Kind kind;
    QByteArray title;
    int width;
};
std::vector<EngineColumn> engineColumns;

// Resident memory of the process in MB, now (VmRSS) or at its peak (VmHWM); resetPeak() starts a new peak.
double statusMegabytes(const char* key) {
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atof(line + std::strlen(key));
        std::fclose(f);
    }
    return kb / 1024;
}
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

QString demoDatabasePath() {
    kelmodb::DemoOptions options;
    options.requests = kRequests;
    options.today = kDemoToday;
    return demoDatabase(options, QStringLiteral("export-requests-%1.db").arg(kRequests));
}

// The list as the user has it: every company and status over the demo's period, its first screen read.
void queryList() {
    browser->DBComboBoxEmpresa->setKeyValue(0);
    browser->edtDataInicial->setDate(kFirstDay);
    browser->edtDataFinal->setDate(kDemoToday);
    for (QCheckBox* box : {browser->ckbAguardandoAprovacao, browser->ckbAprovadas, browser->ckbNaoAprovado,
                           browser->ckbEmCompra, browser->ckbCompradas, browser->ckbBaixadas})
        box->setChecked(true);
    browser->B_Localiza->click();
    QApplication::processEvents();
}

QString workbookPath(const char* name) {
    return folder->filePath(QString::fromLatin1(name));
}

void exportList() {
    ui::ExportDialogs dialogs = ui::standardExportDialogs();
    dialogs.askTarget = [](QWidget*, const QString&) {
        return std::optional(ui::ExportTarget{workbookPath("lista.xlsx"), ui::ExportFormat::Xlsx});
    };
    ui::exportGrid(*browser->cxGridPrincipalDBTV, browser.get(), dialogs, browser->windowTitle());
}

void bindEngine(sqlite3_stmt* st) {
    auto at = [st](const char* name) { return sqlite3_bind_parameter_index(st, name); };
    sqlite3_bind_int(st, at(":CODIGO_EMPRESA"), 0);
    for (const char* name :
         {":AGUARDANDO", ":APROVADA", ":NAO_APROVADA", ":EM_COMPRA", ":COMPRADA", ":BAIXADA"})
        if (at(name) > 0) sqlite3_bind_text(st, at(name), "S", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, at(":UTILIZA_BAIXA"), 0);
    sqlite3_bind_double(st, at(":DATA_INICIAL"), db::dateTimeToDays(db::makeDateTime(kFirstDay)));
    sqlite3_bind_double(st, at(":DATA_FINAL"), db::dateTimeToDays(db::makeDateTime(kDemoToday)));
}

// The engine's path: the statement stepped through the C API, each shown column written as the value
// the engine holds (dates as day numbers in a date format), the same header, widths and frozen pane.
int engineExport() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(host->handle, engineSql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        benchFail("prepare", QString::fromUtf8(sqlite3_errmsg(host->handle)));
    bindEngine(st);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(workbookPath("engine.xlsx").toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Planilha1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    for (lxw_col_t c = 0; c < engineColumns.size(); ++c) {
        worksheet_set_column_pixels(sheet, c, c, uint32_t(engineColumns[c].width), nullptr);
        worksheet_write_string(sheet, 0, c, engineColumns[c].title.constData(), bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++row;
        for (lxw_col_t c = 0; c < engineColumns.size(); ++c) {
            const EngineColumn& column = engineColumns[c];
            if (sqlite3_column_type(st, column.index) == SQLITE_NULL) continue;
            if (column.kind == Kind::Text) {
                worksheet_write_string(sheet, row, c,
                                       reinterpret_cast<const char*>(sqlite3_column_text(st, column.index)),
                                       nullptr);
            } else {
                const double v = sqlite3_column_double(st, column.index);
                lxw_format* f =
                    column.kind == Kind::Number ? nullptr : (v == std::floor(v) ? date : dateTime);
                worksheet_write_number(sheet, row, c, v, f);
            }
        }
    }
    sqlite3_finalize(st);
    if (workbook_close(book) != LXW_NO_ERROR) benchFail("workbook", QStringLiteral("not written"));
    return int(row);
}

// The statement as the layer runs it, and how each shown column of the grid is written.
void learnStatement() {
    queryList();
    const db::sqlite::Catalog catalog = db::sqlite::loadCatalog(host->handle);
    engineSql = db::sqlite::rewriteOracle(browser->MainTable.sql().text(), catalog).statements.front();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(host->handle, engineSql.toUtf8().constData(), -1, &st, nullptr);
    for (ui::GridColumn* column : browser->cxGridPrincipalDBTV->visibleColumns()) {
        int index = -1;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            if (column->fieldName().compare(QString::fromUtf8(sqlite3_column_name(st, i)),
                                            Qt::CaseInsensitive) == 0)
                index = i;
        const db::FieldType type = column->field()->dataType();
        const Kind kind = type == db::FieldType::DateTime                                  ? Kind::Date
                          : type == db::FieldType::Integer || type == db::FieldType::Float ? Kind::Number
                                                                                           : Kind::Text;
        engineColumns.push_back({index, kind, column->caption().toUtf8(), column->width()});
    }
    sqlite3_finalize(st);
}

void BM_EngineXlsx(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) rows = engineExport();
    state.counters["rows"] = rows;
}

// The list re-read to its first screen before each export, outside the time measured.
void BM_ExportXlsx(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        queryList();
        state.ResumeTiming();
        exportList();
    }
    state.counters["rows"] = browser->MainTable.rowsRead();
}

constexpr int kRepetitions = 7;

struct Memory {
    double list = 0;     // MB the list takes once every row is read
    double export_ = 0;  // MB above the window without its list at the export's peak
    double dataset = 0;  // MB the dataset counts for its rows
};

// The window without its list, the list read to its end, then an export of the list from its first
// screen (reading the rest): resident memory at each step.
Memory measureMemory() {
    exportList();  // once, so that what stays for the life of the process is there already
    browser->MainTable.close();
    QApplication::processEvents();
    Memory m;
    const double without = statusMegabytes("VmRSS:");
    queryList();
    browser->MainTable.fetchAll();
    m.list = statusMegabytes("VmRSS:") - without;
    m.dataset = double(browser->MainTable.memoryUsed()) / (1024 * 1024);
    browser->MainTable.close();
    QApplication::processEvents();
    queryList();
    resetPeak();
    exportList();
    m.export_ = statusMegabytes("VmHWM:") - without;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DemoHost attached(demoDatabasePath());
    host = &attached;
    QTemporaryDir dir;
    folder = &dir;
    browser = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
    browser->show();
    QApplication::processEvents();
    learnStatement();
    const int engineRows = engineExport();
    std::printf("%d requests listed, %zu columns shown\n", engineRows, engineColumns.size());
    const Memory memory = measureMemory();
    if (browser->MainTable.rowsRead() != engineRows)
        benchFail("rows", QStringLiteral("the engine and the export disagree"));

    // Several runs of each, interleaved at random; the ratio is taken on the medians.
    BENCHMARK(BM_EngineXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    MedianReporter reporter;
    runInterleaved(argc, argv, reporter);
    browser.reset();

    std::printf("\nlist read to its end: %.1f MB resident (%.1f MB of rows); export's peak: %.1f MB\n",
                memory.list, memory.dataset, memory.export_);
    const auto engine = reporter.cpu.find("BM_EngineXlsx"), ours = reporter.cpu.find("BM_ExportXlsx");
    const double memoryRatio = memory.export_ / memory.list;
    std::printf("\n%-58s %10s %8s\n", "ratio", "measured", "target");
    std::printf("%-58s %9.2fx %7.2fx %s\n", "export's peak memory to the list's own", memoryRatio, 1.2,
                memoryRatio <= 1.2 ? "ok" : "OVER TARGET");
    if (engine == reporter.cpu.end() || ours == reporter.cpu.end() || engine->second <= 0)
        return memoryRatio <= 1.2 ? 0 : 1;  // filtered run
    const double timeRatio = ours->second / engine->second;
    std::printf("%-58s %9.2fx %7.2fx %s\n", "100,000 requests to a workbook, against the engine's path",
                timeRatio, 1.3, timeRatio <= 1.3 ? "ok" : "OVER TARGET");
    return memoryRatio <= 1.2 && timeRatio <= 1.3 ? 0 : 1;
}
