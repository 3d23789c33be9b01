#include "host/Library.h"

#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Funcoes.h"
#include "support/HostDatabase.h"

#include <QPointer>

#include <sqlite3.h>

namespace {

// ANA's session as the host opens it; the library's "Data_Base" takes the host's connection once the
// test hands it over.
class Library : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
    }
    void TearDown() override {
        host::libExit();
        for (const char* v : {"KELMO_DB_ENGINE", "KELMO_DB_SERVER", "KELMO_DB_EXTENSION", "KELMO_DB_USER",
                              "KELMO_ROLE_PASSWORD"})
            qunsetenv(v);
        HostDatabaseTest::TearDown();
    }
    // Leaves a hand-over row as the host does before DBSync.
    void handOver(const char* name, const char* value, int order) const {
        run("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :c, :v)",
            {{"n", name}, {"c", value}, {"v", order}});
    }
    // The count of the session's hand-over rows, read through the library's connection.
    int handedOverRows() const {
        return valueOn("Data_Base", "SELECT COUNT(*) FROM KELMO.KELMO_SESSION").toInt();
    }
    // Settings of the library's own connection to this database, as ANA.
    void ownConnection(const char* rolePassword) const {
        qputenv("KELMO_DB_ENGINE", engine().toUtf8());
        qputenv("KELMO_DB_SERVER", location().toUtf8());
        if (!onPostgres()) qputenv("KELMO_DB_EXTENSION", KELMO_SQLITE_EXTENSION);
        qputenv("KELMO_DB_USER", "ANA");
        qputenv("KELMO_ROLE_PASSWORD", rolePassword);
    }
    session::TDataModule_Library& dm() { return *session::DataModule_Library; }
};

TEST_F(Library, DBSyncTakesOverTheHandedOverRowsInsideTheHostsTransaction) {
    handOver("*BDE*LANGUAGE", "2", 3);
    handOver("*BDE*SERVER NAME", "ORCL", 1);
    handOver("*BDE*DEFAULT COMPANY", "2", 2);
    handOver("OUTRA CHAVE", "x", 0);
    run("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;", {{"empresa", 3}});
    handOff();
    hostExec("BEGIN");
    host::dbSync(dbSyncHandle());
    EXPECT_EQ(dm().Database1.params(), QStringList({"SERVER NAME=ORCL", "DEFAULT COMPANY=2", "LANGUAGE=2"}));
    EXPECT_TRUE(dm().Database1.attached());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);
    EXPECT_EQ(handedOverRows(), 1);
    // Attaching runs no connect event: the company stays the host's.
    EXPECT_EQ(session::EmpresaAtual().toInt(), 3);
    // The deletion belongs to the host's transaction.
    hostExec("ROLLBACK");
    EXPECT_EQ(handedOverRows(), 4);

    // A second DBSync repeats every step: no rows now, so no parameters and Portuguese.
    {
        db::Query clear(db::kDataBase);
        clear.sql().setText("DELETE FROM KELMO.KELMO_SESSION");
        clear.execSQL();
    }
    host::dbSync(dbSyncHandle());
    EXPECT_TRUE(dm().Database1.params().isEmpty());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);
    // Errors that escape a window now reach the error dialog.
    EXPECT_TRUE(bool(ui::Application::instance().exceptionHandler()));
}

TEST_F(Library, LanguageIsOneUnlessTheParameterIsANumber) {
    struct Case {
        QStringList params;
        int language;
    } cases[] = {
        {{}, 1}, {{"LANGUAGE="}, 1}, {{"LANGUAGE=abc"}, 1}, {{"LANGUAGE=3"}, 3}, {{"language=2"}, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(host::languageOf(c.params), c.language) << c.params.join(",").toStdString();
}

TEST_F(Library, AHandleOfAnUnknownEngineIsRefusedClearly) {
    handOff();
    KelmoDbHandle other{"INFORMIX", hostHandle()};
    try {
        host::dbSync(&other);
        FAIL() << "attached";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("INFORMIX"));
    }
    EXPECT_THROW(host::dbSync(nullptr), db::Error);
}

TEST_F(Library, WithoutDBSyncTheLibraryConnectsByItselfAndRunsItsConnectEvent) {
    handOff();
    ownConnection(kRolePassword);
    host::ensureLoaded();
    EXPECT_EQ(session::EmpresaAtual().toInt(), 1);  // DEFAULT COMPANY of the design parameters
    EXPECT_FALSE(dm().Database1.attached());
    EXPECT_EQ(session::RetornaUsuarioBanco(), "ANA");

    // The company parameter is made current; one that is no number makes company 1 current.
    for (const auto& [param, company] :
         {std::pair{"DEFAULT COMPANY=2", 2}, std::pair{"DEFAULT COMPANY=dois", 1}}) {
        dm().Database1.close();
        QStringList params = dm().Database1.params();
        params.replaceInStrings(QRegularExpression("^DEFAULT COMPANY=.*"), param);
        dm().Database1.setParams(params);
        EXPECT_EQ(session::EmpresaAtual().toInt(), company) << param;
    }

    // Without a role password the user reads why in Portuguese; the setting is named for support.
    host::libExit();
    ownConnection("");
    host::ensureLoaded();
    try {
        session::EmpresaAtual();
        FAIL() << "connected without the role";
    } catch (const db::Error& e) {
        const QStringList lines = e.message().split('\n');
        EXPECT_EQ(
            lines.first(),
            "A senha de acesso ao banco de dados não está configurada. Procure o administrador do sistema.");
        EXPECT_TRUE(lines.last().contains("KELMO_ROLE_PASSWORD")) << e.message().toStdString();
    }

    // A wrong role password is refused without ever showing it.
    host::libExit();
    ownConnection("SENHAERRADA999");
    host::ensureLoaded();
    try {
        session::EmpresaAtual();
        FAIL() << "role accepted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("ORA-01979")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("SENHAERRADA999"));
    }
}

TEST_F(Library, ARolePasswordAStatementCannotCarryIsRefusedAndTheRoleStatementIsNotKept) {
    handOff();
    // A lone line break would come back from the statement's lines as CRLF: the role could never be taken.
    for (const char* password : {"SEGREDO\nLINHA", "SEGREDO\rLINHA", "SEGREDO\r\nLINHA"}) {
        host::libExit();
        ownConnection(password);
        host::ensureLoaded();
        try {
            session::EmpresaAtual();
            ADD_FAILURE() << "role statement ran";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains("line break or a NUL character")) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("SEGREDO"));
        }
    }
    // Once the role is taken, nothing on the connection holds the statement with its password.
    host::libExit();
    ownConnection(kRolePassword);
    host::ensureLoaded();
    EXPECT_EQ(session::EmpresaAtual().toInt(), 1);
    if (onPostgres()) {
        EXPECT_EQ(valueOn("Data_Base",
                          "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE "
                          "'%set^_role(%' ESCAPE '^'")
                      .toInt(),
                  0);
    } else {
        auto* db = static_cast<sqlite3*>(dm().Database1.nativeHandle());
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            EXPECT_FALSE(QString::fromUtf8(sqlite3_sql(s)).contains(kRolePassword)) << sqlite3_sql(s);
    }
}

TEST_F(Library, LibExitReleasesEveryWindowAndTheSharedObjects) {
    handOff();
    host::ensureLoaded();
    ui::Form* modeless = ui::Application::instance().adopt(ui::Form::create<ui::Form>());
    modeless->show();
    QPointer<ui::Form> window(modeless);
    QPointer<errors::TF_Erro> dialog(errors::F_Erro);
    QPointer<lookup::TF_PesquisaGlobal5> search(lookup::F_PesquisaGlobal5);
    ASSERT_FALSE(search.isNull());
    ASSERT_NE(lookup::F_PesquisaGlobal, nullptr);
    ASSERT_NE(lookup::F_PesquisaGlobal2, nullptr);
    ASSERT_NE(lookup::F_PesquisaGlobal5Report, nullptr);
    host::libExit();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(search.isNull());
    EXPECT_EQ(errors::F_Erro, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(session::DataModule_Library, nullptr);
    EXPECT_FALSE(host::loaded());
}

}  // namespace
