// The host database objects on PostgreSQL, used as the library uses them: through the database
// layer, in Oracle SQL, on the host's connections.
#include "PostgresServerEnvironment.h"

#include "database/postgres/PostgresHostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Values.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

using namespace db;

namespace {

// Base rows of the cases, in PostgreSQL's SQL: two companies, the session's user (the server's
// user, which the database sees as USER) working with company 1 only, and another user.
const char* const kRows = R"(
INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz'), (2, 'Outra');
INSERT INTO kelmo.usuario (usuario, nome, codigo_empresa) VALUES (kelmo.ora_user(), 'Sessao', 1), ('OUTRO', 'Outro', 2);
INSERT INTO kelmo.usuario_empresa (usuario, codigo_empresa) VALUES (kelmo.ora_user(), 1), ('OUTRO', 2);
INSERT INTO kelmo.permissao_tela (usuario, tela, no_insert, no_update, no_delete)
VALUES (kelmo.ora_user(), 'TELA_A', 1, 0, 1), (kelmo.ora_user(), 'TELA_B', 0, 1, 0), ('OUTRO', 'TELA_C', 1, 1, 1);
INSERT INTO kelmo_mat.familia (codigo_familia, nome) VALUES (1, 'F');
INSERT INTO kelmo_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('UN', 'Unidade');
)";

// One connection of the host with the layer attached to it under its own alias.
struct Session {
    PGconn* conn = nullptr;
    // Works on the connection above, so it has to be closed before that connection is finished.
    std::unique_ptr<Database> database;
};

// Each test gets a new database with two connections to it, so that state kept per session can be
// told apart from state shared by all. Statements go through the layer by alias, Base0 or Base1,
// while run() and a few tests speak to libpq directly on the same connections. Nothing carries
// over between tests, so each may count rows and ids from the base rows alone.
class PostgresHostDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        name_ = server.createDatabase();
        for (int i = 0; i < 2; ++i) {
            sessions_[i].conn = server.connect(name_);
            ASSERT_NE(sessions_[i].conn, nullptr);
        }
        // The base rows call kelmo.ora_user() and fill the schema's tables, so the schema comes
        // first. One connection is enough for both, since the other sees what was committed.
        kelmopg::createSchema(sessions_[0].conn);
        run(kRows);
        for (int i = 0; i < 2; ++i) {
            sessions_[i].database = std::make_unique<Database>(alias(i));
            sessions_[i].database->attach(QStringLiteral("POSTGRESQL"), sessions_[i].conn);
        }
    }

    // The layer lets go of each connection before it is finished, and the database is dropped last
    // because PostgreSQL refuses while sessions remain. A setup that stopped early leaves null
    // members and perhaps an empty name, which is why these are tested; PQfinish accepts null.
    void TearDown() override {
        for (Session& s : sessions_) {
            if (s.database) s.database->close();
            s.database.reset();
            PQfinish(s.conn);
        }
        if (!name_.isEmpty()) PostgresServer::instance().dropDatabase(name_);
    }

    static QString alias(int session) { return QStringLiteral("Base%1").arg(session); }

    // Bypasses the layer, so the text must be PostgreSQL's own SQL, and runs on session 0. Several
    // statements in one string form a single transaction: if one fails, none of them stays. Both
    // statuses count as success because an INSERT returns no rows and a SELECT does.
    void run(const char* sql) {
        PGresult* r = PQexec(sessions_[0].conn, sql);
        const ExecStatusType status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }

    // The first column of the first row of an Oracle query on a session, as text ("NULL" for Null).
    QString value(const QString& sql, const QVariantList& params = {}, int session = 0) {
        Query q(alias(session));
        q.sql().setLines({sql});
        // Values are bound by position, so the parameter names in the SQL serve only the reader.
        for (int i = 0; i < params.size(); ++i) q.params().at(i).setValue(params[i]);
        q.open();
        // A query without rows is kept distinct from one that returned Null.
        if (q.eof()) return QStringLiteral("<none>");
        return q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asString();
    }

    // Collects the first column of every row in the order of the query, so a test on order needs
    // its own ORDER BY.
    QStringList column(const QString& sql, int session = 0) {
        Query q(alias(session));
        q.sql().setLines({sql});
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.field(0).asString();
        return out;
    }

    // For statements without a result set. A DatabaseError passes through to the test, unless the
    // call comes from errorOf().
    void execute(const QString& sql, const QVariantList& params = {}, int session = 0) {
        Query q(alias(session));
        q.sql().setLines({sql});
        for (int i = 0; i < params.size(); ++i) q.params().at(i).setValue(params[i]);
        q.execSQL();
    }

    // The layer's error of a statement; empty when it succeeds.
    QString errorOf(const QString& sql, const QVariantList& params = {}, int session = 0) {
        // Only the layer's own exception is turned into text; another kind still fails the test.
        try {
            execute(sql, params, session);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }

    QString name_;
    Session sessions_[2];
};

TEST_F(PostgresHostDbTest, SchemaLoadsWithBaseRowsAndTheRequestTriggerFillsIdAndUser) {
    // These four rows and the configuration row come from createSchema, as the base rows insert
    // neither.
    EXPECT_EQ(value("SELECT COUNT(*) N FROM KELMO_MAT.ORIGEM_SOLICITACAO"), "4");
    EXPECT_EQ(value("SELECT UTILIZA_BAIXA_SOLICIT_COMPRA FROM KELMO.CONFIG_KELMO"), "0");
    execute("INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'G')");
    execute(
        "INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, "
        "CODIGO_UNIDADE_MEDIDA) VALUES (1, 'Parafuso', 1, 1, 'UN')");
    // The id and the user are left out on purpose, for the trigger to fill. The sequence and
    // SYSDATE are in Oracle's form, so the layer's translation is exercised too.
    const QString insert =
        "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
        "DATA, "
        "CODIGO_MATERIAL, QUANTIDADE, APROVADO) VALUES (2024, KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL, 1, "
        "SYSDATE, "
        "1, :QTD, 'P')";
    execute(insert, {2});
    execute(insert, {3});
    // The view shows both rows because they belong to company 1, the one assigned to the session's
    // user.
    EXPECT_EQ(column("SELECT ID_SOLICITACAO_COMPRA FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO ORDER BY 1"),
              QStringList({"1", "2"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_USUARIO = USER"), "2");
    // A known error of PostgreSQL reads as its readable text.
    const QString error = errorOf(insert, {0});
    // The quantity of zero must be refused. The message looked up next is the one the server
    // really raised, unlike the typed samples in ErrorMessages.
    ASSERT_FALSE(error.isEmpty());
    EXPECT_EQ(value("SELECT KELMO.PKG_ERRO.MENSAGEM_ERRO(:E) FROM DUAL", {error}),
              "A quantidade da solicitação deve ser maior que zero.");
}

TEST_F(PostgresHostDbTest, CompanyIsPerSession) {
    const QString get = "SELECT KELMO.PKG_KELMO.GET_EMPRESA FROM DUAL";
    EXPECT_EQ(value(get, {}, 0), "1");  // the user's own company
    // The user is not assigned to company 2, yet the change is accepted: choosing a company does
    // not check the permission. The number goes in as a floating-point value and must still come
    // back as "2".
    execute("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:EMPRESA); END;", {2.0}, 0);
    EXPECT_EQ(value(get, {}, 0), "2");
    EXPECT_EQ(value(get, {}, 1), "1");
    // The package function also has to work inside a WHERE clause and without parentheses. DUAL
    // has one row, so a match counts 1.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DUAL WHERE KELMO.PKG_KELMO.GET_EMPRESA = 2", {}, 0), "1");
}

TEST_F(PostgresHostDbTest, ScreenFlagsBelongToTheUserAndScreen) {
    struct Case {
        const char* tela;
        const char* insert;
        const char* update;
        const char* remove;
    };
    // The first case is in small letters while the stored screen is TELA_A, so the lookup must
    // ignore case.
    const Case cases[] = {
        {"tela_a", "1", "0", "1"},
        {"TELA_B", "0", "1", "0"},
        {"TELA_C", "0", "0", "0"},  // another user's flags
        {"NENHUMA", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tela);
        // All cases run in one session, so each call must replace the flags of the screen before.
        // TELA_C follows TELA_B, whose update flag is 1, and has to read 0 again.
        execute("BEGIN KELMO.PKG_KELMO.SET_TELA(:TELA); END;", {QString::fromLatin1(c.tela)});
        Query q(alias(0));
        // A screen without flags for the user may give Null, which NVL turns into 0. The mixed
        // case of the names checks that they are matched without regard to it.
        q.sql().setLines(
            {"SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT, 0) I, NVL(kelmo.pkg_kelmo.get_NO_UPDATE, 0) U,",
             "       NVL(kelmo.pkg_kelmo.get_NO_DELETE, 0) D FROM DUAL"});
        q.open();
        EXPECT_EQ(q.fieldByName("I").asString(), c.insert);
        EXPECT_EQ(q.fieldByName("U").asString(), c.update);
        EXPECT_EQ(q.fieldByName("D").asString(), c.remove);
    }
}

TEST_F(PostgresHostDbTest, CompanyPermissionOfTheUser) {
    const struct {
        // A QVariant, so that Null can be passed as well. Neither Null nor the unknown company 99
        // may give Null or an error; both answer 0.
        QVariant empresa;
        const char* expected;
    } cases[] = {{1, "1"}, {2, "0"}, {99, "0"}, {QVariant(), "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa.toString().toStdString());
        EXPECT_EQ(value("SELECT KELMO.PERMISSAO_EMPRESA(:E) FROM DUAL", {c.empresa}), c.expected);
    }
}

TEST_F(PostgresHostDbTest, ErrorMessages) {
    const QString sql = "SELECT KELMO.PKG_ERRO.MENSAGEM_ERRO(:E) FROM DUAL";
    // The cases cover four outcomes: a column name taken out of PostgreSQL's text and put in
    // capitals, an ORA-20001 prefix removed, a fixed sentence for a known code, and an unknown
    // message returned unchanged.
    const struct {
        const char* raw;
        const char* readable;
    } cases[] = {
        {R"(null value in column "quantidade" of relation "solicitacao_compra" violates not-null constraint)",
         "O campo QUANTIDADE é de preenchimento obrigatório."},
        {"ORA-20001: Saldo insuficiente", "Saldo insuficiente"},
        {"ORA-01979: missing or invalid password for role 'KELMO_USER'",
         "Senha inválida para o papel de acesso do sistema. Contate o administrador do banco de dados."},
        {"mensagem desconhecida", "mensagem desconhecida"},
    };
    // The readable texts have accents, so both sides are decoded as UTF-8 before they are
    // compared.
    for (const auto& c : cases)
        EXPECT_EQ(value(sql, {QString::fromUtf8(c.raw)}), QString::fromUtf8(c.readable));
}

TEST_F(PostgresHostDbTest, SequencesNeverRepeatAcrossSessionsOrAfterRollback) {
    const QString next = "SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL";
    QSet<QString> seen;
    // Draws one number through the given session and fails at once if any session has drawn it
    // before.
    auto draw = [&](int session) {
        const QString v = value(next, {}, session);
        EXPECT_FALSE(seen.contains(v)) << v.toStdString();
        seen.insert(v);
    };
    draw(0);
    draw(1);
    // Sequences stand outside transactions: if the number drawn here were 3, the rollback would
    // not give it back and the next draw must not be 3. Gaps are allowed, repeats are not.
    sessions_[0].database->startTransaction();
    draw(0);
    sessions_[0].database->rollback();
    draw(0);
    draw(1);
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(PostgresHostDbTest, SessionRowsAreVisibleOnlyToTheirSession) {
    // Inserted with the higher N_VALUE first, so the expected order can come only from the ORDER
    // BY.
    execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'X', 2)", {},
            0);
    execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', 'Y', 1)",
            {}, 0);
    execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*OTHER', 'Z', 1)", {}, 1);
    // The name is the first column of the table, which is what column() reads from a select of all
    // columns.
    EXPECT_EQ(column("select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value", 0),
              QStringList({"*BDE*SERVER NAME", "*BDE*USER NAME"}));
    // Oracle allows DELETE without FROM. The pattern also fits the other session's row, which has
    // to survive, as the last check shows.
    execute("delete kelmo.kelmo_session where name like '*BDE*%'", {}, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO.KELMO_SESSION", {}, 0), "0");
    EXPECT_EQ(column("select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value", 1),
              QStringList({"*BDE*OTHER"}));
}

TEST_F(PostgresHostDbTest, RowsOfEndedSessionsGoWhenASessionWritesNewOnes) {
    execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE) VALUES ('ESTA', 'a')", {}, 0);
    // A third connection, outside the layer, that leaves one row in each of the two tables kept
    // per session and then ends.
    PGconn* ended = PostgresServer::instance().connect(name_);
    ASSERT_NE(ended, nullptr);
    for (const char* sql : {"INSERT INTO kelmo.kelmo_session (name, c_value) VALUES ('ENCERRADA', 'b')",
                            "SELECT kelmo_fis.pkg_inconsistencia_contabil__registra_inconsistencia(1, now()::timestamp, "
                            "1, 'NF', '1', 'x')"})
        PQclear(PQexec(ended, sql));
    PQfinish(ended);
    // This table holds the rows of every session, whereas KELMO_SESSION shows a session only its
    // own. The server's user can read it whole.
    const QString all = QStringLiteral("SELECT string_agg(name, ',' ORDER BY name) FROM kelmo.kelmo_session_dados");
    // The ended session's server process may take a moment to leave; the next write after that cleans up.
    QString names;
    // Waits for at most about five seconds, 50 rounds of 100 ms.
    for (int attempt = 0; attempt < 50; ++attempt) {
        execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE) VALUES ('OUTRA', 'c')", {}, 1);
        names = value(all);
        if (!names.contains(QStringLiteral("ENCERRADA"))) break;
        // Without this, each round would leave one more OUTRA and the final list would not match.
        execute("DELETE FROM KELMO.KELMO_SESSION WHERE NAME = 'OUTRA'", {}, 1);
        QThread::msleep(100);
    }
    // ESTA was written by a session that is still open, so the cleanup must spare it even though
    // another session did the writing.
    EXPECT_EQ(names, "ESTA,OUTRA");
    // The second table is cleaned by a write of its own: the ended session's entry '1' goes and
    // only '2' is left, hence the count of 1.
    run("SELECT kelmo_fis.pkg_inconsistencia_contabil__registra_inconsistencia(1, now()::timestamp, 1, 'NF', '2', 'y')");
    EXPECT_EQ(value("SELECT count(*) FROM kelmo_fis.inconsistencia_dados"), "1");
}

TEST_F(PostgresHostDbTest, TheRoleReachesOnlyItsSessionsRowsAndNoPasswordHash) {
    // The password has to be set before CARLA's session can take the role with it.
    kelmopg::setRolePassword(sessions_[0].conn, QStringLiteral("KELMO_USER"), QStringLiteral("segredo"));
    execute("INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE) VALUES ('DO_DONO', 'a')", {}, 0);
    run("SELECT kelmo.cria_login('CARLA')");
    // The same connection that session 1 of the layer uses, so the change of user made here
    // through libpq also governs the layer's queries below.
    PGconn* carla = sessions_[1].conn;
    // The order matters: the session becomes carla, takes the role with its password, and only
    // then has the right to insert.
    for (const char* sql : {"SET SESSION AUTHORIZATION carla", "SELECT kelmo.ora_set_role('KELMO_USER', 'segredo')",
                            "INSERT INTO kelmo.kelmo_session_dados (name, c_value) VALUES ('DA_CARLA', 'b')"}) {
        PGresult* r = PQexec(carla, sql);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }
    // Reads the underlying table rather than the filtered KELMO_SESSION, so it is the server's own
    // rules that hide the owner's row DO_DONO.
    EXPECT_EQ(value("SELECT string_agg(NAME, ',') FROM KELMO.KELMO_SESSION_DADOS", {}, 1), "DA_CARLA");
    // Taking the role changes the privileges but not the user that the database reports.
    EXPECT_EQ(value("SELECT USER FROM DUAL", {}, 1), "CARLA");
    EXPECT_TRUE(errorOf("SELECT COUNT(*) FROM KELMO.ORA_ROLE", {}, 1).contains("permission denied"));
    // Another session's row cannot be written into this session's table either.
    EXPECT_FALSE(errorOf("UPDATE KELMO.KELMO_SESSION_DADOS SET SESSION_ID = 'x'", {}, 1).isEmpty());
}

TEST_F(PostgresHostDbTest, RolePasswordIsChecked) {
    // The password is written without quotes in the SET ROLE statement below, so it is made of
    // letters and digits only and starts with a letter.
    const QString password = QStringLiteral("K3YY0LNCEZJZMRPJC0946249716RH");
    kelmopg::setRolePassword(sessions_[0].conn, QStringLiteral("KELMO_USER"), password);
    // Searches the stored hash for the password as plain text. It has no % or _, which LIKE would
    // take as wildcards.
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM KELMO.ORA_ROLE WHERE PASSWORD_HASH LIKE '%' || :P || '%'", {password}),
        "0");
    // PostgreSQL has no IDENTIFIED BY clause, so the layer must turn this Oracle statement into a
    // password check of its own.
    EXPECT_EQ(errorOf("SET ROLE KELMO_USER IDENTIFIED BY " + password), "");
    const QString wrong = errorOf("SET ROLE KELMO_USER IDENTIFIED BY ERRADA123");
    EXPECT_TRUE(wrong.startsWith("ORA-01979")) << wrong.toStdString();
    // The error text must not repeat the password that was tried.
    EXPECT_FALSE(wrong.contains("ERRADA123"));
    // An unknown role is told apart from a wrong password by its Oracle error code.
    EXPECT_TRUE(errorOf("SET ROLE NENHUM IDENTIFIED BY X").startsWith("ORA-01919"));
}

}  // namespace
