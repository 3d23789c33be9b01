// The request editor over the demo database of 1,000,000 requests and 100,000 materials: the
// material exit to the filled stock panel, opening the editor on a request, and saving a request
// with its rules. Each is measured against the same statements (recorded while our path ran once,
// rewritten as the layer rewrites them) bound and stepped alone through sqlite3's C API.
#include "BenchSupport.h"

#include "database/sqlite/DemoData.h"
#include "platform/db/Driver.h"
#include "platform/db/Values.h"
#include "platform/db/sqlite/OracleRewriter.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "tests/support/WatchingDriver.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr qint64 kRequests = 1000000;
constexpr qint64 kMaterials = 100000;
const QDate kDemoToday(2020, 6, 30);

using purchase_requests::TF_Detalhe_Solicitacao_Compra_Usuario;
using purchase_requests::TF_Solicitacao_Compra_Usuario;

// ---------------------------------------------------------------- recording what our path runs

struct Recorded {
    QString sql;
    std::vector<WatchingDriver::Bind> binds;
};
std::vector<Recorded>* recording = nullptr;

// The engine's driver wrapped so that every statement run (text and values) is written down while a
// recording is on.
constexpr const char* kRecorder = "RECORDER";
void registerRecorder() {
    WatchingDriver::registerOnce(QString::fromLatin1(kRecorder), QStringLiteral("SQLITE"),
                                 [](const QString& sql, const std::vector<WatchingDriver::Bind>& binds) {
                                     if (recording) recording->push_back({sql, binds});
                                 });
}

std::vector<Recorded> record(const std::function<void()>& path) {
    std::vector<Recorded> seen;
    recording = &seen;
    path();
    recording = nullptr;
    return seen;
}

// ---------------------------------------------------------------- the engine's own path

DemoHost* host = nullptr;

// The recorded statements, rewritten and prepared once; run() binds each as recorded and steps it
// through every row, reading every column.
class EnginePath {
public:
    // VARYING names a text parameter given a new value on every run, as the saves of our path
    // write a new brand each time (an update that writes what the row holds is cheaper).
    EnginePath(const std::vector<Recorded>& recorded, bool transaction, const QString& varying = QString())
        : transaction_(transaction), varying_(varying) {
        const db::sqlite::Catalog catalog = db::sqlite::loadCatalog(host->handle);
        for (const Recorded& r : recorded) {
            for (const QString& text : db::sqlite::rewriteOracle(r.sql, catalog).statements) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(host->handle, text.toUtf8().constData(), -1, &st, nullptr) !=
                    SQLITE_OK)
                    benchFail("prepare", QString::fromUtf8(sqlite3_errmsg(host->handle)));
                steps_.push_back({st, r.binds});
            }
        }
    }
    ~EnginePath() {
        for (const Step& s : steps_) sqlite3_finalize(s.st);
    }
    EnginePath(const EnginePath&) = delete;
    EnginePath& operator=(const EnginePath&) = delete;

    size_t statements() const { return steps_.size(); }

    void run() {
        if (transaction_) sqlite3_exec(host->handle, "BEGIN", nullptr, nullptr, nullptr);
        for (const Step& s : steps_) {
            sqlite3_reset(s.st);
            sqlite3_clear_bindings(s.st);
            for (const auto& [name, value, type] : s.binds) {
                const int index =
                    sqlite3_bind_parameter_index(s.st, (':' + name.toUpper()).toUtf8().constData());
                if (index <= 0) continue;
                if (!varying_.isEmpty() && name.compare(varying_, Qt::CaseInsensitive) == 0)
                    bind(s.st, index, QStringLiteral("Marca motor %1").arg(++runs_), db::FieldType::String);
                else
                    bind(s.st, index, value, type);
            }
            while (sqlite3_step(s.st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(s.st); ++c) {
                    if (sqlite3_column_type(s.st, c) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_column_text(s.st, c));
                    else
                        benchmark::DoNotOptimize(sqlite3_column_double(s.st, c));
                }
        }
        if (transaction_) sqlite3_exec(host->handle, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    struct Step {
        sqlite3_stmt* st;
        std::vector<WatchingDriver::Bind> binds;
    };
    static void bind(sqlite3_stmt* st, int index, const QVariant& value, db::FieldType type) {
        if (db::isNull(value)) {
            sqlite3_bind_null(st, index);
            return;
        }
        if (type == db::FieldType::Unknown)
            type = value.typeId() == QMetaType::QDateTime ? db::FieldType::DateTime
                   : value.typeId() == QMetaType::Double  ? db::FieldType::Float
                   : value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                       ? db::FieldType::Integer
                       : db::FieldType::String;
        switch (type) {
            case db::FieldType::Integer:
                sqlite3_bind_int64(st, index, db::variantToInteger(value));
                break;
            case db::FieldType::Float:
                sqlite3_bind_double(st, index, db::variantToFloat(value));
                break;
            case db::FieldType::DateTime:
                sqlite3_bind_double(st, index, db::dateTimeToDays(db::variantToDateTime(value)));
                break;
            default: {
                const QByteArray u = db::variantToString(value).toUtf8();
                sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }
    std::vector<Step> steps_;
    bool transaction_;
    QString varying_;
    long long runs_ = 0;
};

// ---------------------------------------------------------------- the windows

// The editor's window alone: its show handler only gives the focus, so showing it costs what the
// window itself costs.
class BareEditor : public TF_Detalhe_Solicitacao_Compra_Usuario {
public:
    using TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario;
    void FormShow() override { framework::TF_DetailGrid2::FormShow(); }
};

ui::FormPtr<TF_Solicitacao_Compra_Usuario> browser;
ui::FormPtr<BareEditor> bare;
QVariant material;
std::unique_ptr<EnginePath> engineExit, engineOpen, engineBare, engineSave;
int saves = 0;

// A message dialog means the chosen data does not pass the rules: it is closed and counted.
int refusals = 0;
void closeMessages() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++refusals;
            box->reject();
        }
    });
    timer->start(20);
}

db::Field& field(const char* name) {
    return browser->MainTable.fieldByName(QString::fromLatin1(name));
}

// Opens the editor modally on the current request, as "&Altera" does, and closes it once shown.
void open(TF_Detalhe_Solicitacao_Compra_Usuario* editor) {
    QTimer::singleShot(0, editor, [editor] { editor->hide(); });
    editor->AlteraRegistro(browser->MainTable);
}

void materialExit() {
    field("CODIGO_MATERIAL").setValue(material);
    browser->editor()->DBEdit2Exit();
}

// The user's change before a save: a new brand.
void change() {
    browser->MainTable.edit();
    field("MARCA").setAsString(QStringLiteral("Marca %1").arg(++saves));
}

void save() {
    change();
    browser->editor()->Grava();
}

// A request of the one-day list that the save rules let through, and a material of its warehouse
// that the material exit takes, as a user would pick them.
void chooseData() {
    db::Query& list = browser->MainTable;
    browser->editor()->MainTable = &list;  // the editor works on the list it was opened on
    for (list.first(); !list.eof(); list.next()) {
        refusals = 0;
        const bool saved = ui::Application::instance().guard([] { save(); });
        if (saved && refusals == 0) break;
        browser->editor()->Cancela();
    }
    if (list.eof()) benchFail("data", QStringLiteral("no request of the day passes the save rules"));
    const QVariant warehouse = field("CODIGO_ALMOXARIFADO").value();
    db::Query candidates(db::kDataBase);
    candidates.sql().setText(QStringLiteral(
        "SELECT E.CODIGO_MATERIAL FROM KELMO_MAT.ESTOQUE E JOIN KELMO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = "
        "E.CODIGO_MATERIAL WHERE E.CODIGO_ALMOXARIFADO = :w AND NVL(M.APLICACAO_DIRETA,0) = 0 ORDER BY 1"));
    candidates.paramByName(QStringLiteral("w")).setValue(warehouse);
    candidates.open();
    list.edit();
    for (candidates.first(); !candidates.eof(); candidates.next()) {
        material = candidates.field(0).value();
        refusals = 0;
        const bool taken = ui::Application::instance().guard(materialExit);
        if (taken && refusals == 0 && browser->editor()->stEstoqueInicial->text() != QLatin1String("0,00"))
            break;
    }
    list.cancel();
    if (candidates.eof()) benchFail("data", QStringLiteral("no material of the warehouse passes the exit"));
}

// Each benchmark runs our path and the engine's in turns, each iteration both, timed apart with the
// thread's CPU clock (threadSeconds): a slower spell of a shared machine falls on both alike. The
// sums per path are kept for the summary (CPU seconds per iteration).
struct Paired {
    double ours = 0, engine = 0, window = 0;  // window: the bare window's part of `ours`
    long long iterations = 0;
};
std::map<std::string, Paired> paired;

void report(benchmark::State& state, const char* name, const Paired& p) {
    paired[name] = p;
    state.counters["ours_ms"] = p.ours / double(p.iterations) * 1e3;
    state.counters["engine_ms"] = p.engine / double(p.iterations) * 1e3;
}

void BM_MaterialExit(benchmark::State& state) {
    Paired p;
    browser->MainTable.edit();
    for (auto _ : state) {
        const double t0 = threadSeconds();
        engineExit->run();
        const double t1 = threadSeconds();
        materialExit();
        p.engine += t1 - t0;
        p.ours += threadSeconds() - t1;
        ++p.iterations;
    }
    browser->MainTable.cancel();
    report(state, "exit", p);
}

// Opening the editor against opening its bare window (the window's fixed cost) in the same turn;
// the engine runs the editor's statements and the bare window's.
void BM_OpenEditor(benchmark::State& state) {
    Paired p;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        open(bare.get());
        const double t1 = threadSeconds();
        open(browser->editor());
        const double t2 = threadSeconds();
        engineOpen->run();
        const double t3 = threadSeconds();
        engineBare->run();
        const double t4 = threadSeconds();
        p.window += t1 - t0;
        p.ours += t2 - t1;
        p.engine += (t3 - t2) - (t4 - t3);
        ++p.iterations;
    }
    report(state, "open", p);
}

// The engine's path writes a brand of its own into the request our path saves; what our path read
// back goes back into the row before our next save, whose check would otherwise find the request
// changed by another user.
void putBackOurBrand() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(host->handle,
                       "UPDATE \"KELMO_MAT.SOLICITACAO_COMPRA\" SET MARCA = ?1 WHERE ANO_SOLICITACAO = ?2 AND "
                       "NUMERO_SOLICITACAO = ?3",
                       -1, &st, nullptr);
    const QByteArray marca = field("MARCA").asString().toUtf8();
    sqlite3_bind_text(st, 1, marca.constData(), int(marca.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, field("ANO_SOLICITACAO").asInteger());
    sqlite3_bind_int64(st, 3, field("NUMERO_SOLICITACAO").asInteger());
    if (sqlite3_step(st) != SQLITE_DONE) benchFail("brand", QString::fromUtf8(sqlite3_errmsg(host->handle)));
    sqlite3_finalize(st);
}

// What "Grava" does, the request's row read again under a lock before and read back after; the
// change before it is the user's and falls outside the measured time.
void BM_Save(benchmark::State& state) {
    Paired p;
    for (auto _ : state) {
        state.PauseTiming();
        change();
        state.ResumeTiming();
        const double t0 = threadSeconds();
        browser->editor()->Grava();
        const double t1 = threadSeconds();
        engineSave->run();
        p.ours += t1 - t0;
        p.engine += threadSeconds() - t1;
        ++p.iterations;
        state.PauseTiming();
        putBackOurBrand();
        state.ResumeTiming();
    }
    report(state, "save", p);
}

// Attaches the demo through `driver` and opens the browser on the one-day list, with a request and a
// material chosen.
void setUp(const char* driver) {
    bare.reset();
    browser.reset();
    host->database.close();
    host->database.attach(QString::fromLatin1(driver), host->handle);
    browser = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
    browser->show();
    QApplication::processEvents();
    browser->DBComboBoxEmpresa->setKeyValue(0);
    browser->edtDataInicial->setDate(kDemoToday);
    browser->edtDataFinal->setDate(kDemoToday);
    for (QCheckBox* box : {browser->ckbAguardandoAprovacao, browser->ckbAprovadas, browser->ckbNaoAprovado,
                           browser->ckbEmCompra, browser->ckbCompradas})
        box->setChecked(true);
    browser->B_Localiza->click();
    bare = ui::Form::create<BareEditor>(*browser);
    chooseData();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelmodb::DemoOptions options;
    options.requests = kRequests;
    options.materials = kMaterials;
    options.today = kDemoToday;
    DemoHost attached(
        demoDatabase(options, QStringLiteral("editor-%1-%2.db").arg(kRequests).arg(kMaterials)));
    host = &attached;
    registerRecorder();
    closeMessages();

    // The statements are recorded through the recording driver; our path is then measured on the
    // engine's own driver, with the same request and material chosen again.
    setUp(kRecorder);
    browser->MainTable.edit();
    engineExit = std::make_unique<EnginePath>(record(materialExit), false);
    browser->MainTable.cancel();
    engineOpen = std::make_unique<EnginePath>(record([] { open(browser->editor()); }), false);
    engineBare = std::make_unique<EnginePath>(record([] { open(bare.get()); }), false);
    engineSave = std::make_unique<EnginePath>(record(save), true, QStringLiteral("MARCA"));
    const QVariant recordedMaterial = material;
    setUp("SQLITE");
    if (material != recordedMaterial) benchFail("data", QStringLiteral("another material was chosen"));
    {
        db::Query movements(db::kDataBase);
        movements.sql().setText(QStringLiteral("SELECT COUNT(*) FROM KELMO_MAT.MOVIMENTO_ESTOQUE"));
        movements.open();
        std::printf("demo: %lld requests, %lld materials, %lld stock movements; material %s\n", kRequests,
                    kMaterials, movements.field(0).asInteger(), qPrintable(material.toString()));
    }
    std::printf("statements: material exit %zu, opening the editor %zu (the bare window %zu), save %zu\n",
                engineExit->statements(), engineOpen->statements(), engineBare->statements(),
                engineSave->statements());

    // The paths run in the order they were recorded in: opening the editor and saving leave the
    // record and the editor as they found them only for the paths that follow.
    benchmark::RegisterBenchmark("BM_MaterialExit", BM_MaterialExit)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_OpenEditor", BM_OpenEditor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_Save", BM_Save)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // NaN for a path filtered out of the run.
    auto ratioOf = [](const char* name) {
        const auto it = paired.find(name);
        return it == paired.end() ? std::nan("") : it->second.ours / it->second.engine;
    };
    const double exitRatio = ratioOf("exit"), saveRatio = ratioOf("save");
    double openRatio = std::nan("");
    if (const auto it = paired.find("open"); it != paired.end()) {
        const Paired& o = it->second;
        const double n = double(o.iterations);
        openRatio = (o.ours - o.window) / o.engine;
        std::printf(
            "\nopening the editor %.3f ms = the window %.3f ms + %.3f ms; its statements alone %.3f ms\n",
            o.ours / n * 1e3, o.window / n * 1e3, (o.ours - o.window) / n * 1e3, o.engine / n * 1e3);
    }
    for (const auto& [name, p] : paired)
        std::printf("%s: ours %.3f ms, the engine's %.3f ms (CPU per iteration, %lld iterations)\n",
                    name.c_str(), p.ours / double(p.iterations) * 1e3, p.engine / double(p.iterations) * 1e3,
                    p.iterations);
    std::printf("\n%-58s %10s %8s\n", "ratio to the engine's own path", "measured", "target");
    struct Line {
        const char* label;
        double ratio, target;
    } lines[] = {{"material exit to the filled stock panel", exitRatio, 1.3},
                 {"opening the editor, beyond the window's fixed cost", openRatio, 1.2},
                 {"saving a request with its rules", saveRatio, 1.5}};
    bool ok = true;
    for (const Line& l : lines) {
        if (std::isnan(l.ratio)) continue;  // a path filtered out
        std::printf("%-58s %9.2fx %7.2fx %s\n", l.label, l.ratio, l.target,
                    l.ratio <= l.target ? "ok" : "OVER TARGET");
        ok = ok && l.ratio <= l.target;
    }
    bare.reset();
    browser.reset();
    return ok ? 0 : 1;
}
