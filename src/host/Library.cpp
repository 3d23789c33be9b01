/*
 * Holds the state the exports share and runs it from load to exit. Loading creates the search
 * dialogs, the error window and the data module once, along with an application object when the
 * host has none. Synchronising binds the data module's database to the host's connection and takes
 * parameters and language from it. The purchase request screen then opens on top of that state,
 * modal or modeless. Exit takes everything down in a fixed order and resets the loaded flag, so
 * that a later call can load again.
 */
#include "host/Library.h"

#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionState.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Funcoes.h"

#include <QApplication>

#include <cmath>
#include <memory>

namespace host {

namespace {

bool isLoaded = false;
QApplication* ownApplication = nullptr;
// Empty unless a replacement clock was set; workstationNow then falls back to the database layer's
// current time.
std::function<QDateTime()> workstationClock;

QDateTime workstationNow() {
    return workstationClock ? workstationClock() : db::currentDateTime();
}

}  // namespace

bool loaded() {
    return isLoaded;
}

void ensureLoaded() {
    if (isLoaded) return;
    if (!QCoreApplication::instance()) {
        // A host that is no Qt program: the library brings its own application object.
        static int argc = 1;
        // QApplication keeps references to argc and argv for its whole life, so the count, the
        // name and the array are static rather than locals of this call.
        static char name[] = "kelmo_solicitacao_compra";
        static char* argv[] = {name, nullptr};
        ownApplication = new QApplication(argc, argv);
    }
    ui::Application& app = ui::Application::instance();
    // The application object adopts each form, and the global is a plain pointer to it that
    // libExit must clear.
    auto create = [&app]<class T>(T*& global) { global = app.adopt(ui::Form::create<T>()); };
    create(lookup::F_PesquisaGlobal);
    create(lookup::F_PesquisaGlobal2);
    create(lookup::F_PesquisaGlobal5);
    create(lookup::F_PesquisaGlobal5Report);
    create(errors::F_Erro);
    session::DataModule_Library = new session::TDataModule_Library();
    db::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    isLoaded = true;
}

// " 2 " gives 2 after trimming; a missing entry or "abc" fails the conversion and gives 1. Numbers
// are not checked against a range.
int languageOf(const QStringList& params) {
    bool ok = false;
    const int language = db::paramValue(params, QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}

void dbSync(const KelmoDbHandle* database) {
    ensureLoaded();
    // The handler looks the error window up on each call, because libExit sets that pointer to
    // null.
    ui::Application::instance().setExceptionHandler([](std::exception_ptr e) {
        if (errors::F_Erro) errors::F_Erro->Translate(e);
    });
    if (!database || !database->engine || !database->connection)
        throw db::DatabaseError(QStringLiteral("DBSync: no database handle given"));
    session::TDataModule_Library& dm = *session::DataModule_Library;
    const QString engine = QString::fromUtf8(database->engine);
    // Open data sets are closed before the connection under them is dropped.
    dm.Database1.closeDataSets();
    dm.Database1.close();
    dm.Database1.attach(engine, database->connection);
    // Read while the database is attached. The database is then closed, given these parameters and
    // attached a second time, so the final connection starts with them in place.
    const QString handedOver = session::ParametrosBDE();
    dm.Database1.close();
    // Splitting an empty string would give a list with one empty entry, hence the separate case
    // for no parameters.
    dm.Database1.setParams(handedOver.isEmpty() ? QStringList() : handedOver.split(QStringLiteral("\r\n")));
    dm.Database1.attach(engine, database->connection);
    session::keepSessionStateAcrossRollbacks(dm.Database1);
    dm.siLangDispatcher_Main.setActiveLanguage(languageOf(dm.Database1.params()));
    db::formatSettings().language = dm.siLangDispatcher_Main.activeLanguage();
}

bool relogiosConferem(const QDateTime& servidor, const QDateTime& local) {
    // The difference in whole milliseconds, so that exactly 0.125 day is not lost to rounding.
    const double dias = db::dateTimeToDays(servidor) - db::dateTimeToDays(local);
    // 0.125 day is 3 hours, or 10800000 ms. A gap of exactly 3 hours passes and one of 10800001 ms
    // fails, whichever clock is ahead.
    return std::llround(std::abs(dias) * 86400000.0) <= 10800000;
}

void setWorkstationClock(std::function<QDateTime()> clock) {
    workstationClock = std::move(clock);
}

// The modeless path hands the window over and returns before the clock check, which applies to the
// modal path alone. There the local `browser` holds the window until the function ends, so a
// failed check drops it without showing it.
void exSolicitacaoCompraUsuario(bool modal) {
    using purchase_requests::TF_Solicitacao_Compra_Usuario;
    auto browser = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
    ui::Application& app = ui::Application::instance();
    purchase_requests::F_Solicitacao_Compra_Usuario = browser.get();
    if (!modal) {
        // Stays open until the user closes it or the library exits.
        app.adopt(std::move(browser))->show();
        return;
    }
    app.adopt(browser.get());
    const QDateTime servidor = session::DataHoraServidor();
    const QDateTime local = workstationNow();
    if (!relogiosConferem(servidor, local)) {
        ui::messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::MsgKind::Warning, ui::mbOK);
        return;
    }
    browser->showModal();
}

void libExit() {
    if (!isLoaded) return;
    ui::Application& app = ui::Application::instance();
    // The handler goes first, since it uses the error window that is released below.
    app.setExceptionHandler({});
    // The objects made at load go in the order they were made, each global cleared first; then
    // every other window of the library (the hidden modeless browsers too); the data module last.
    auto free = [](auto*& global) {
        // The global is null before release() runs, so code reached from the release finds no
        // half-destroyed form there.
        auto* form = global;
        global = nullptr;
        if (form) form->release();
    };
    free(lookup::F_PesquisaGlobal);
    free(lookup::F_PesquisaGlobal2);
    free(lookup::F_PesquisaGlobal5);
    free(lookup::F_PesquisaGlobal5Report);
    free(errors::F_Erro);
    app.releaseOwned();
    session::TDataModule_Library* dm = session::DataModule_Library;
    session::DataModule_Library = nullptr;
    delete dm;
    isLoaded = false;
    // Deleted after the windows, as Qt requires widgets to be gone before their QApplication. An
    // application object that belongs to the host is left alone.
    if (ownApplication) {
        delete ownApplication;
        ownApplication = nullptr;
    }
}

}  // namespace host
