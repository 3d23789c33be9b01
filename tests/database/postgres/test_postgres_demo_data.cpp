// The demo data on PostgreSQL against the embedded engine's demo built with the same options.
#include "PostgresServerEnvironment.h"

#include "database/postgres/PostgresDemoData.h"
#include "database/postgres/PostgresHostDatabase.h"
#include "database/sqlite/DemoData.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <exception>
#include <string>

namespace {

// The demo data on both engines is built from this one set of options, so the results can be
// compared value by value. The day is fixed, which keeps the dates from moving with the calendar.
// The 400 requests and the password are repeated as literals in the tests below, so a change here
// must be made there too.
kelmodb::DemoOptions options() {
    kelmodb::DemoOptions o;
    o.requests = 400;
    o.materials = 60;
    o.today = QDate(2026, 3, 10);
    o.rolePassword = QStringLiteral("demo-role-secret");
    return o;
}

// Building both demos is done once for the suite, and the tests share the connections through
// static members. Most tests only read, but drawn sequence numbers and a changed role stay on the
// shared connection for whichever test runs next. A setup that stops halfway leaves null pointers
// or an error text behind, which SetUp turns into a failure of each test.
class PostgresDemoDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PostgresServer& server = PostgresServer::instance();
        if (!server.running()) return;
        // A null name means that no database was created, so the teardown has nothing to drop.
        name_ = new QString(server.createDatabase());
        conn_ = server.connect(*name_);
        if (!conn_) return;
        try {
            // The tables must exist before the demo data is written into them.
            kelmopg::createSchema(conn_);
            summary_ = new kelmodb::DemoSummary(kelmopg::createDemoDatabase(conn_, options()));
            dir_ = new QTemporaryDir;
            const QString path = dir_->filePath(QStringLiteral("demo.db"));
            kelmodb::createDemoDatabase(path, options());
        } catch (const std::exception& e) {
            setupError_ = e.what();
            return;
        }
        const QString path = dir_->filePath(QStringLiteral("demo.db"));
        // Read-only, so that no test can alter the reference data.
        sqlite3_open_v2(path.toUtf8().constData(), &sqlite_, SQLITE_OPEN_READONLY, nullptr);
    }

    // Both connections close first, because PostgreSQL refuses to drop a database that still has
    // sessions and the SQLite file lives in the temporary directory. The close functions and
    // delete accept null, so this also works after a partial setup.
    static void TearDownTestSuite() {
        sqlite3_close(sqlite_);
        sqlite_ = nullptr;
        PQfinish(conn_);
        conn_ = nullptr;
        if (name_) PostgresServer::instance().dropDatabase(*name_);
        delete name_;
        delete summary_;
        delete dir_;
        name_ = nullptr;
        summary_ = nullptr;
        dir_ = nullptr;
    }

    // The checks follow the order of the setup steps, so the first one to fail points at the step
    // that went wrong.
    void SetUp() override {
        ASSERT_TRUE(PostgresServer::instance().running()) << PostgresServer::instance().error().toStdString();
        ASSERT_NE(conn_, nullptr);
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        ASSERT_NE(summary_, nullptr);
        ASSERT_NE(sqlite_, nullptr);
    }

    // The first column of the first row of a query on PostgreSQL; "<error: ...>" when it fails.
    static std::string pg(const char* sql) {
        // An error becomes part of the returned text, so a failed query never looks like an empty
        // result and tests can search it for "permission denied". No row and a NULL both give an
        // empty string.
        PGresult* r = PQexec(conn_, sql);
        std::string value;
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            value = std::string("<error: ") + PQresultErrorMessage(r) + ">";
        else if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            value = PQgetvalue(r, 0, 0);
        // The value has been copied by now; PQgetvalue points into the result, which is gone after
        // this.
        PQclear(r);
        return value;
    }

    // Follows the same conventions as pg(). SQLite converts numbers to text on reading, so a count
    // comes back as "400" on either side. Only the first row is read, hence the group_concat in
    // the longer comparisons.
    static std::string lite(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(sqlite_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("<error: ") + sqlite3_errmsg(sqlite_) + ">";
        // For a NULL, sqlite3_column_text returns a null pointer, which must not be assigned to a
        // std::string.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }

    static inline PGconn* conn_ = nullptr;
    static inline QString* name_ = nullptr;
    static inline kelmodb::DemoSummary* summary_ = nullptr;
    static inline QTemporaryDir* dir_ = nullptr;
    static inline sqlite3* sqlite_ = nullptr;
    static inline std::string setupError_;
};

TEST_F(PostgresDemoDataTest, EveryTableHoldsAsManyRowsAsTheEmbeddedDemo) {
    // The list comes from the embedded engine, so a table that exists only on PostgreSQL is not
    // compared.
    const std::string tables = lite(
        "SELECT group_concat(name, '|') FROM sqlite_master WHERE type = 'table'"
        " AND name NOT LIKE 'SYS.%' AND name NOT LIKE 'sqlite%'"
        " AND name <> 'KELMO.MENSAGEM_ERRO'");
    ASSERT_FALSE(tables.empty());
    int compared = 0;
    for (const QString& table : QString::fromStdString(tables).split(QLatin1Char('|'))) {
        SCOPED_TRACE(table.toStdString());
        // In SQLite the dot is part of the table's name, so the whole name is quoted. Lowercased
        // and unquoted, KELMO_MAT.SOLICITACAO_COMPRA reads on PostgreSQL as a table within a
        // schema.
        const std::string expected = lite("SELECT count(*) FROM \"" + table.toStdString() + "\"");
        const std::string actual = pg(("SELECT count(*) FROM " + table.toLower().toStdString()).c_str());
        EXPECT_EQ(actual, expected);
        // A table absent from the summary gives -1, which no row count can equal.
        EXPECT_EQ(QString::number(summary_->rows.value(table, -1)).toStdString(), expected);
        ++compared;
    }
    // Keeps the loop from passing on a list that has shrunk to a few tables.
    EXPECT_GE(compared, 25);
    EXPECT_EQ(pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra"), "400");
}

TEST_F(PostgresDemoDataTest, DatesAndTimesSurviveExactly) {
    // The embedded engine's day numbers count from 1899-12-30, Julian day 2415018.5.
    const std::string expected =
        lite(R"(SELECT group_concat(d, '|') FROM (SELECT strftime('%Y-%m-%d %H:%M:%S',
        DATA + 2415018.5) AS d FROM "KELMO_MAT.SOLICITACAO_COMPRA" ORDER BY ID_SOLICITACAO_COMPRA LIMIT 20))");
    const std::string actual =
        pg(R"(SELECT string_agg(d, '|') FROM (SELECT to_char(data, 'YYYY-MM-DD HH24:MI:SS')
        AS d FROM kelmo_mat.solicitacao_compra ORDER BY id_solicitacao_compra LIMIT 20) x)");
    // Two empty results would match each other, so the reference must hold something.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual, expected);
    const std::string admission =
        lite(R"(SELECT group_concat(d, '|') FROM (SELECT strftime('%Y-%m-%d %H:%M:%S',
        DATA_ADMISSAO + 2415018.5) AS d FROM "KELMO_RH.FUNCIONARIO" ORDER BY CODIGO_FUNCIONARIO))");
    EXPECT_EQ(
        pg(R"(SELECT string_agg(d, '|') FROM (SELECT to_char(data_admissao, 'YYYY-MM-DD HH24:MI:SS') AS d
        FROM kelmo_rh.funcionario ORDER BY codigo_funcionario) x)"),
        admission);
}

TEST_F(PostgresDemoDataTest, LogosAndAttachmentsKeepTheirBytes) {
    // SQLite's hex writes capitals and PostgreSQL's encode writes small letters, hence the
    // lower().
    const std::string logos = lite(R"(SELECT lower(group_concat(hex(LOGOTIPO), '|')) FROM
        (SELECT LOGOTIPO FROM "KELMO_FIS.EMPRESA" WHERE LOGOTIPO IS NOT NULL ORDER BY CODIGO_EMPRESA))");
    ASSERT_GT(logos.size(), 100u);
    EXPECT_EQ(logos.substr(0, 4), "424d");  // a Windows bitmap
    EXPECT_EQ(
        pg(R"(SELECT string_agg(encode(logotipo, 'hex'), '|' ORDER BY codigo_empresa) FROM kelmo_fis.empresa
        WHERE logotipo IS NOT NULL)"),
        logos);
    // PostgreSQL computes both digests, since SQLite has no md5 of its own. The embedded side's
    // text holds only hex digits and bars, so it fits in a literal without escaping. A mismatch
    // prints two short digests instead of whole files.
    EXPECT_EQ(pg("SELECT md5(string_agg(encode(anexo, 'hex'), '|' ORDER BY id_solicitacao_compra_anexos))"
                 "  FROM kelmo_mat.solicitacao_compra_anexos WHERE anexo IS NOT NULL"),
              pg(("SELECT md5('" + lite(R"(SELECT lower(group_concat(hex(ANEXO), '|')) FROM (SELECT ANEXO FROM
                      "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" WHERE ANEXO IS NOT NULL ORDER BY ID_SOLICITACAO_COMPRA_ANEXOS))") +
                  "')")
                     .c_str()));
}

TEST_F(PostgresDemoDataTest, RequestsCoverEveryStatus) {
    // DISTINCT inside the aggregate sorts the values, so "NPS" means that exactly N, P and S
    // occur.
    EXPECT_EQ(pg("SELECT string_agg(DISTINCT aprovado, '') FROM kelmo_mat.solicitacao_compra"), "NPS");
    EXPECT_NE(pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra WHERE ordem_compra > 0"), "0");
    EXPECT_NE(pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra WHERE numero_processo IS NOT NULL"), "0");
    EXPECT_NE(pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra WHERE data_baixa IS NOT NULL"), "0");
}

TEST_F(PostgresDemoDataTest, SequencesContinueAfterTheCopiedRows) {
    // The aggregate leaves one row, so nextval runs once. If the highest copied id is 400, the
    // number drawn must be at least 401.
    EXPECT_EQ(pg("SELECT nextval('kelmo_mat.sq_id_solicitacao_compra') > max(id_solicitacao_compra)"
                 "  FROM kelmo_mat.solicitacao_compra"),
              "t");
    EXPECT_EQ(
        pg("SELECT nextval('kelmo_mat.sq_solicitacao_compra_anexos') > max(id_solicitacao_compra_anexos)"
           "  FROM kelmo_mat.solicitacao_compra_anexos"),
        "t");
    // This must be the first number ever drawn from this sequence in the suite's database; another
    // test drawing from it earlier would break the comparison.
    EXPECT_EQ(
        pg("SELECT nextval('kelmo_mat.sq_solicitacao_compra')"),
        lite(
            R"(SELECT START_WITH FROM "SYS.SEQUENCES" WHERE SEQUENCE_NAME = 'KELMO_MAT.SQ_SOLICITACAO_COMPRA')"));
}

TEST_F(PostgresDemoDataTest, TheRolePasswordIsStoredAsItsHash) {
    EXPECT_EQ(pg("SELECT count(*) FROM kelmo.ora_role WHERE role_name = 'KELMO_USER'"
                 "   AND password_hash IS NOT NULL AND password_hash NOT LIKE '%demo-role-secret%'"),
              "1");
    // The call sits in a subquery so that 'ok' comes back whatever the function returns, while a
    // raised error comes back as its text.
    EXPECT_EQ(pg("SELECT 'ok' FROM (SELECT kelmo.ora_set_role('KELMO_USER', 'demo-role-secret')) x"), "ok");
    EXPECT_NE(pg("SELECT 'ok' FROM (SELECT kelmo.ora_set_role('KELMO_USER', 'another')) x"), "ok");
}

TEST_F(PostgresDemoDataTest, DemoUsersAreLoginsThatSeeTheRequestsOfTheirCompaniesThroughTheRole) {
    // Both counts are taken before the session changes user, because ANA cannot read the request
    // table on her own.
    const std::string all = pg("SELECT count(*) FROM kelmo_mat.v_solicitacao_compra_usuario");
    const std::string expected =
        pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra s WHERE s.codigo_empresa IN"
           " (SELECT codigo_empresa FROM kelmo.usuario_empresa WHERE usuario = 'ANA')");
    EXPECT_EQ(pg("SELECT count(*) FROM pg_roles WHERE rolname IN ('ana', 'bruno') AND rolcanlogin"), "2");

    // The session becomes ANA's, as when she logs in: without the role's password she reads nothing.
    PQclear(PQexec(conn_, "SET SESSION AUTHORIZATION ana"));
    EXPECT_EQ(pg("SELECT kelmo.ora_user()"), "ANA");
    EXPECT_NE(pg("SELECT count(*) FROM kelmo_mat.solicitacao_compra").find("permission denied"), std::string::npos);
    EXPECT_NE(pg("SELECT 'ok' FROM (SELECT kelmo.ora_set_role('KELMO_USER', 'another')) x"), "ok");
    EXPECT_EQ(pg("SELECT 'ok' FROM (SELECT kelmo.ora_set_role('KELMO_USER', 'demo-role-secret')) x"), "ok");
    // The user stays ANA while the privileges become those of kelmo_user, which is how the view
    // can still filter by her companies.
    EXPECT_EQ(pg("SELECT kelmo.ora_user()"), "ANA");
    EXPECT_EQ(pg("SELECT current_user"), "kelmo_user");
    const std::string shown = pg("SELECT count(*) FROM kelmo_mat.v_solicitacao_compra_usuario");
    EXPECT_NE(pg("SELECT password_hash FROM kelmo.ora_role").find("permission denied"), std::string::npos);
    // The connection is shared, so the following tests and the teardown need the server's user
    // back.
    PQclear(PQexec(conn_, "RESET ROLE; RESET SESSION AUTHORIZATION"));
    EXPECT_NE(shown, "0");
    EXPECT_EQ(shown, expected);
    // Without this, a view that filtered nothing could pass whenever ANA's companies covered all
    // the requests.
    EXPECT_NE(all, shown);
}

}  // namespace
