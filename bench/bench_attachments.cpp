// A 50 MB file added to a request in the request editor and viewed, against the engine copying the
// same file into the same table and out again with sqlite3's incremental BLOB I/O: time (median of
// interleaved runs) and peak resident memory above what the process held before.
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "platform/db/Values.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// 52,428,800 bytes, exactly 50 pieces of kPiece. The copy loops handle whole pieces only, so the
// size has to stay a multiple of the piece.
constexpr qint64 kFileSize = 50LL << 20;
constexpr int kPiece = 1 << 20;
constexpr int kRepetitions = 7;
// Both the demo data and the search period end on this day, so the search finds requests whatever
// the real date is.
const QDate kDemoToday(2020, 6, 30);

using purchase_requests::TF_Detalhe_Solicitacao_Compra_Usuario;
using purchase_requests::TF_Solicitacao_Compra_Usuario;

// Points to an object local to main, as `folder` does; the functions below can be called only
// after main has set them.
DemoHost* host = nullptr;
ui::FormPtr<TF_Solicitacao_Compra_Usuario> browser;
QTemporaryDir* folder = nullptr;
QString source;  // the file added
qint64 ano = 0, numero = 0;

QString demoDatabasePath() {
    kelmodb::DemoOptions options;
    // The file name does not carry these settings, so a changed value needs a new name or the kept
    // file removed.
    options.requests = 200;
    options.today = kDemoToday;
    return demoDatabase(options, QStringLiteral("attachments-requests.db"));
}

QString sourceFile() {
    const QString path = benchDataPath(QStringLiteral("attachment-50MB.bin"));
    // A missing file has size 0 and a partly written one falls short, so both are written again
    // from the start.
    if (QFileInfo(path).size() == kFileSize) return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) benchFail("source file", file.errorString());
    QByteArray piece(kPiece, Qt::Uninitialized);
    // The start value is fixed, so the file has the same bytes wherever it is made. It must not be
    // zero, since shifts and exclusive-ors of zero stay zero and the whole file would be zeros.
    quint32 x = 2463534242u;
    for (qint64 done = 0; done < kFileSize; done += kPiece) {
        for (char& c : piece) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        file.write(piece);
    }
    return path;
}

void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(host->handle, sql, nullptr, nullptr, &error) != SQLITE_OK)
        benchFail("sqlite", QString::fromUtf8(error));
}

void check(int rc) {
    // sqlite3_step reports success as a row or as done, so both pass along with the plain OK.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        benchFail("sqlite", QString::fromUtf8(sqlite3_errmsg(host->handle)));
}

// Resident memory of the process in MB, now (VmRSS) or at its peak (VmHWM).
double statusMegabytes(const char* key) {
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // The key includes its colon. For a line such as "VmRSS: 51200 kB", atof skips the blanks
        // and stops at the unit, giving 51200 and so 50 MB. Without a matching line the result is
        // 0.
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atof(line + std::strlen(key));
        std::fclose(f);
    }
    return kb / 1024;
}

// Peak resident memory while `work` runs, above the resident memory before it.
double peakMegabytes(const std::function<void()>& work) {
    // Writing 5 here makes Linux reset the peak to the current resident size. Otherwise VmHWM
    // would still hold the highest point of everything that ran earlier.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    const double before = statusMegabytes("VmRSS:");
    work();
    return statusMegabytes("VmHWM:") - before;
}

// The request's attachments and the files viewed go after every run.
void cleanUp() {
    // Empties the whole table, not just the chosen request's rows, so each run adds to the same
    // empty table, and the fixed ID 1 in engineAdd does not pile up.
    exec(R"(DELETE FROM "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS")");
    for (const QFileInfo& entry :
         QDir(folder->path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// A request of the demo, current in the browser's list.
void chooseRequest() {
    // The widest search: every company, three years back from the demo's last day, and all six
    // statuses ticked.
    browser->DBComboBoxEmpresa->setKeyValue(0);
    browser->edtDataInicial->setDate(kDemoToday.addYears(-3));
    browser->edtDataFinal->setDate(kDemoToday);
    for (QCheckBox* box : {browser->ckbAguardandoAprovacao, browser->ckbAprovadas, browser->ckbNaoAprovado,
                           browser->ckbEmCompra, browser->ckbCompradas, browser->ckbBaixadas})
        box->setChecked(true);
    browser->B_Localiza->click();
    QApplication::processEvents();
    if (browser->MainTable.isEmpty()) benchFail("requests", QStringLiteral("the demo lists none"));
    // Kept for engineAdd, so that both paths attach the file to the same request.
    ano = browser->MainTable.fieldByName(QStringLiteral("ANO_SOLICITACAO")).asInteger();
    numero = browser->MainTable.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
}

// Ours: the editor's add (the file dialog answering the file) and view (the desktop opening nothing).
void editorAdd() {
    // Takes no file argument: the editor gets the path from the OD_Anexos callback that main
    // installs.
    browser->editor()->B_AdicionaAnexoClick();
}

void editorView() {
    browser->editor()->B_VisualizaAnexoClick();
}

void editorAddAndView() {
    editorAdd();
    editorView();
}

// The engine's path: the row goes in with zeros where the file goes, the file is written into it in
// pieces and read out of it in pieces into a file of the temporary folder.
sqlite3_int64 engineRow = 0;

void engineAdd() {
    sqlite3* db = host->handle;
    sqlite3_stmt* st = nullptr;
    check(
        sqlite3_prepare_v2(db,
                           R"(INSERT INTO "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" (ID_SOLICITACAO_COMPRA_ANEXOS,
                                ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO,
                                DATA) VALUES (1, ?1, ?2, 'attachment-50MB.bin', ?3, 1, 'KELMO', julianday('now') - 2415018.5))",
                           -1, &st, nullptr));
    FILE* in = std::fopen(source.toLocal8Bit().constData(), "rb");
    if (!in) benchFail("source file", source);
    sqlite3_bind_int64(st, 1, ano);
    sqlite3_bind_int64(st, 2, numero);
    // Reserves the full length up front, because incremental BLOB writes can change bytes but
    // cannot make the value longer.
    sqlite3_bind_zeroblob64(st, 3, kFileSize);
    check(sqlite3_step(st));
    sqlite3_finalize(st);
    // Valid only after the step above has inserted the row; the BLOB calls address it by this
    // rowid, and engineView uses it again.
    engineRow = sqlite3_last_insert_rowid(db);
    std::vector<char> piece(kPiece);
    sqlite3_blob* blob = nullptr;
    check(sqlite3_blob_open(db, "main", "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS", "ANEXO", engineRow, 1, &blob));
    for (int offset = 0; offset < kFileSize; offset += kPiece) {
        // A short read counts as a failure, so the row is never filled with a stale remainder of
        // the buffer.
        if (std::fread(piece.data(), 1, kPiece, in) != size_t(kPiece)) benchFail("source file", source);
        check(sqlite3_blob_write(blob, piece.data(), kPiece, offset));
    }
    // With no explicit transaction, closing a writable BLOB handle commits what was written, so
    // that cost is part of the engine's time.
    sqlite3_blob_close(blob);
    std::fclose(in);
}

void engineView() {
    std::vector<char> piece(kPiece);
    sqlite3_blob* blob = nullptr;
    // Needs the row left by the last engineAdd; the 0 opens it for reading only.
    check(sqlite3_blob_open(host->handle, "main", "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS", "ANEXO", engineRow,
                            0, &blob));
    // Goes into the temporary folder so that cleanUp removes it along with the files the editor
    // wrote.
    FILE* out = std::fopen(folder->filePath(QStringLiteral("engine.bin")).toLocal8Bit().constData(), "wb");
    for (int offset = 0; offset < kFileSize; offset += kPiece) {
        check(sqlite3_blob_read(blob, piece.data(), kPiece, offset));
        std::fwrite(piece.data(), 1, kPiece, out);
    }
    std::fclose(out);
    sqlite3_blob_close(blob);
}

void engineAddAndView() {
    engineAdd();
    engineView();
}

void BM_EngineAddAndView(benchmark::State& state) {
    for (auto _ : state) {
        engineAddAndView();
        // Deleting the row and the files is kept out of the measured time, yet has to happen
        // before the next iteration.
        state.PauseTiming();
        cleanUp();
        state.ResumeTiming();
    }
}

void BM_EditorAddAndView(benchmark::State& state) {
    for (auto _ : state) {
        editorAddAndView();
        state.PauseTiming();
        cleanUp();
        state.ResumeTiming();
    }
}

struct Peaks {
    double add, view;
    // The larger of the two and not their sum, as adding and viewing run one after the other, each
    // measured from its own starting level: 60 and 52 MB give 60.
    double peak() const { return std::max(add, view); }
};

bool line(const char* label, double ratio, double target) {
    // Shows three decimals where printRatio shows two.
    std::printf("%-58s %9.3fx %7.2fx %s\n", label, ratio, target, ratio <= target ? "ok" : "OVER TARGET");
    return ratio <= target;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin on construction. A platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DemoHost attached(demoDatabasePath());
    host = &attached;
    source = sourceFile();
    QTemporaryDir dir;
    folder = &dir;
    // benchDataPath can fall back on the system's temporary folder, which follows TMPDIR, so the
    // database and the source file are located before this change. Later, their paths would land
    // in the folder that cleanUp empties.
    qputenv("TMPDIR", dir.path().toLocal8Bit());  // where viewing writes
    browser = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
    browser->show();
    QApplication::processEvents();
    chooseRequest();
    browser->editor()->OD_Anexos = [] { return source; };
    browser->editor()->abreArquivo = [](const QString&) {};
    // The demo database is kept between runs, so attachments left by an interrupted run are
    // cleared first.
    cleanUp();

    // Each path once before measuring, so that what stays for the life of the process is there.
    editorAddAndView();
    cleanUp();
    engineAddAndView();
    cleanUp();
    // Braced initialisers are evaluated left to right, so the add runs before the view that reads
    // its row.
    const Peaks engine{peakMegabytes(engineAdd), peakMegabytes(engineView)};
    cleanUp();
    const Peaks editor{peakMegabytes(editorAdd), peakMegabytes(editorView)};
    cleanUp();

    // One add and view per repetition, seven repetitions in all; MedianReporter picks up the
    // median that repetitions produce.
    BENCHMARK(BM_EngineAddAndView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    BENCHMARK(BM_EditorAddAndView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    MedianReporter reporter;
    runInterleaved(argc, argv, reporter);
    // The form is global, so it is released here, while the application and the host database in
    // main still exist.
    browser.reset();

    const double file = double(kFileSize) / (1 << 20);
    std::printf(
        "\npeak memory above the process before, adding / viewing a file of %.0f MB:\n"
        "  editor %.1f / %.1f MB, engine %.1f / %.1f MB\n",
        file, editor.add, editor.view, engine.add, engine.view);
    std::printf("\n%-58s %10s %8s\n", "ratio", "measured", "target");
    bool ok = line("editor's peak memory to the file's size", editor.peak() / file, 2.0);
    // Printed for information: its result does not enter `ok` or the exit code.
    line("editor's peak memory to the engine's own", editor.peak() / engine.peak(), 1.1);
    const auto cpu = reporter.cpu.find("BM_EngineAddAndView"),
               ours = reporter.cpu.find("BM_EditorAddAndView");
    // If a filter left out either benchmark, only the memory verdict decides the exit code.
    if (cpu == reporter.cpu.end() || ours == reporter.cpu.end()) return ok ? 0 : 1;  // filtered run
    std::printf("medians: editor %.0f ms CPU / %.0f ms real, engine %.0f ms CPU / %.0f ms real\n",
                ours->second, reporter.real[ours->first], cpu->second, reporter.real[cpu->first]);
    // line() stands before `ok` so that it runs, and prints, even when an earlier target was
    // missed.
    ok = line("add and view a 50 MB file, CPU time against the engine's", ours->second / cpu->second, 1.5) &&
         ok;
    ok = line("add and view a 50 MB file, real time against the engine's",
              reporter.real[ours->first] / reporter.real[cpu->first], 1.5) &&
         ok;
    return ok ? 0 : 1;
}
