// The Oracle rewriting for PostgreSQL: the text it gives, and the system's statements running
// through the driver against a PostgreSQL database laid out as the host's.
#include "PostgresServer.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/PgRewriter.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <memory>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using db::DatabaseError;
using db::postgres::Catalog;
using db::postgres::rewriteOracle;
using db::postgres::Rewritten;
using db::postgres::Routine;

Catalog handCatalog() {
    Catalog catalog;
    catalog.routines = {
        {QStringLiteral("KELMO.PKG_KELMO.GET_NO_INSERT"),
         Routine{QStringLiteral("kelmo.pkg_kelmo__get_no_insert")}},
        {QStringLiteral("KELMO.PKG_KELMO.GET_EMPRESA"),
         Routine{QStringLiteral("kelmo.pkg_kelmo__get_empresa")}},
        {QStringLiteral("KELMO.PKG_KELMO.SET_EMPRESA"),
         Routine{QStringLiteral("kelmo.pkg_kelmo__set_empresa")}},
        {QStringLiteral("KELMO.SET_NLS_PARAMETERS"),
         Routine{QStringLiteral("kelmo.set_nls_parameters"), true}},
        {QStringLiteral("KELMO.PERMISSAO_EMPRESA"), Routine{QStringLiteral("kelmo.permissao_empresa")}},
    };
    return catalog;
}

struct RewriteCase {
    const char* oracle;
    const char* postgres;
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.oracle;
}

class PostgresRewriterText : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(PostgresRewriterText, GivesThePostgresStatement) {
    const Rewritten r = rewriteOracle(QString::fromUtf8(GetParam().oracle), handCatalog());
    EXPECT_FALSE(r.block);
    ASSERT_EQ(r.statements.size(), 1u);
    EXPECT_EQ(r.statements.front().sql, QString::fromUtf8(GetParam().postgres));
}

INSTANTIATE_TEST_SUITE_P(
    PseudoColumnsAndNames, PostgresRewriterText,
    ::testing::Values(
        RewriteCase{"SELECT USER FROM DUAL", "select upper(CAST(current_user AS text)) AS user from dual"},
        RewriteCase{"SELECT USER USER FROM DUAL",
                    "select upper(CAST(current_user AS text)) \"user\" from dual"},
        RewriteCase{"select u.usuario from t u where u.usuario = TRIM(USER)",
                    "select u.usuario from t u where u.usuario = trim(upper(CAST(current_user AS text)))"},
        RewriteCase{
            "select sysdate data, sysdate, sysdate - 1 from dual d",
            "select localtimestamp(0) data, localtimestamp(0) AS sysdate, localtimestamp(0) - 1 from dual d"},
        RewriteCase{"select kelmo.pkg_kelmo.get_NO_INSERT x, KELMO.PERMISSAO_EMPRESA(1) from dual",
                    "select kelmo.pkg_kelmo__get_no_insert() x, kelmo.permissao_empresa(1) from dual"},
        RewriteCase{"select kelmo.pkg_kelmo.get_empresa from dual",
                    "select kelmo.pkg_kelmo__get_empresa() AS \"KELMO.PKG_KELMO.GET_EMPRESA\" from dual"},
        RewriteCase{"select kelmo_mat.sq_x.nextval, sq_y.currval n from dual",
                    "select nextval('kelmo_mat.sq_x') AS nextval, currval('sq_y') n from dual"},
        RewriteCase{
            "select Descrição, \"CÓDIGO\", \"Código\", e.Ação from kelmo_fis.empresa e where CÓDIGO ^= 1",
            "select \"descrição\", \"código\", \"Código\", e.\"ação\" from kelmo_fis.empresa e where "
            "\"código\" <> 1"},
        RewriteCase{"select empresa.codigo_empresa from kelmo_fis.empresa where kelmo_fis.empresa.x = 1",
                    "select empresa.codigo_empresa from kelmo_fis.empresa where kelmo_fis.empresa.x = 1"}));

INSTANTIATE_TEST_SUITE_P(
    ClausesAndLiterals, PostgresRewriterText,
    ::testing::Values(
        RewriteCase{"select * from (select 1 from kelmo_mat.\"Grupo\") where 1 = 1",
                    "select * from (select 1 from kelmo_mat.\"Grupo\") AS ora_derived_1 where 1 = 1"},
        RewriteCase{
            "SELECT T.* FROM (SELECT 1 A FROM DUAL)T, (SELECT 2 B FROM DUAL) U JOIN (SELECT 3 FROM DUAL)\n"
            "/* Clausula WHERE */ ON 1 = 1",
            "select t.* from (select 1 a from dual)t, (select 2 b from dual) u join (select 3 from dual) AS "
            "ora_derived_1\n/* Clausula WHERE */ on 1 = 1"},
        RewriteCase{"select a from t where b in (select c from u) and exists (select 1 from v)",
                    "select a from t where b in (select c from u) and exists (select 1 from v)"},
        RewriteCase{"delete kelmo.kelmo_session where name = 'x'",
                    "delete from kelmo.kelmo_session where name = 'x'"},
        RewriteCase{"DELETE FROM kelmo_mat.anexos a WHERE a.id = :id",
                    "delete from kelmo_mat.anexos a where a.id = $1"},
        RewriteCase{"insert into kelmo_mat.anexos (id, obs) values (kelmo_mat.sq_anexos.nextval, '')",
                    "insert into kelmo_mat.anexos (id, obs) values (nextval('kelmo_mat.sq_anexos'), NULL)"},
        RewriteCase{"select 'kelmo.x || user', \"kelmo.Campo\" /* sysdate || user */, a -- dual ''\nfrom t",
                    "select 'kelmo.x || user', \"kelmo.Campo\" /* sysdate || user */, a -- dual ''\nfrom t"},
        RewriteCase{"select * from t where a = :empresa and b = :Data_Inicial and c = :1 and d = :EMPRESA",
                    "select * from t where a = $1 and b = $2 and c = $3 and d = $1"},
        RewriteCase{"select n'x', 'it''s' from t minus select 1, 2 from u",
                    "select 'x', 'it''s' from t except select 1, 2 from u"}));

// Text as the session writes it: Oracle's || keeps NULL as empty text and converts numbers and dates
// with the NLS settings, as UPPER, LOWER and LIKE do.
INSTANTIATE_TEST_SUITE_P(
    NumbersAndDatesAsText, PostgresRewriterText,
    ::testing::Values(
        RewriteCase{"select '('||to_char(codigo_empresa,'09')||') '||razao_social texto from t",
                    "select nullif(concat('(', pg_temp.ora_text(to_char(codigo_empresa,'09')), ') ', "
                    "pg_temp.ora_text(razao_social)), '') texto from t"},
        RewriteCase{"select a + b || c - d from t",
                    "select nullif(concat(pg_temp.ora_text(a + b), pg_temp.ora_text(c)), '') - d from t"},
        RewriteCase{"select a || b x from t where a || b is null",
                    "select nullif(concat(pg_temp.ora_text(a), pg_temp.ora_text(b)), '') x from t where "
                    "nullif(concat(pg_temp.ora_text(a), pg_temp.ora_text(b)), '') is null"},
        RewriteCase{"SELECT * FROM t WHERE Upper(\"Razão Social\") LIKE :p AND valor NOT LIKE '1,5%'",
                    "select * from t where upper(pg_temp.ora_text(\"Razão Social\")) like $1 and "
                    "pg_temp.ora_text(valor) not like '1,5%'"},
        RewriteCase{"select lower(data) from t where 'x' like 'x'",
                    "select lower(pg_temp.ora_text(data)) from t where 'x' like 'x'"}));

TEST(PostgresRewriterBlocks, BecomeOneStatementPerCall) {
    const struct {
        const char* oracle;
        QStringList statements;
    } cases[] = {
        {"BEGIN KELMO.SET_NLS_PARAMETERS; END;", {"call kelmo.set_nls_parameters()"}},
        {"begin kelmo.pkg_kelmo.set_empresa(:empresa); end;", {"select kelmo.pkg_kelmo__set_empresa($1)"}},
        {"BEGIN\n  KELMO.SET_NLS_PARAMETERS;\n  KELMO.PKG_KELMO.SET_EMPRESA(nvl(:e, 1));\n  NULL;\n"
         "  DELETE kelmo.kelmo_session WHERE name = :e;\nEND bloco;\n/\n",
         {"call kelmo.set_nls_parameters()", "select kelmo.pkg_kelmo__set_empresa(nvl($1, 1))",
          "delete from kelmo.kelmo_session where name = $1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        const Rewritten r = rewriteOracle(QString::fromUtf8(c.oracle), handCatalog());
        EXPECT_TRUE(r.block);
        EXPECT_TRUE(r.writes);
        QStringList statements;
        for (const auto& s : r.statements) statements << s.sql;
        EXPECT_EQ(statements, c.statements);
    }
}

TEST(PostgresRewriterSetRole, BindsRoleAndPasswordInsteadOfWritingThem) {
    const struct {
        const char* oracle;
        const char* role;
        QVariant password;
    } cases[] = {
        {"SET ROLE KELMO_USER IDENTIFIED BY ABC123XYZ", "KELMO_USER", QStringLiteral("ABC123XYZ")},
        {"set role kelmo_user identified by 9Ab2c", "KELMO_USER", QStringLiteral("9Ab2c")},
        {"set role \"Kelmo\" identified by \"Pa\"\"ss word\";", "Kelmo", QStringLiteral("Pa\"ss word")},
        {"SET ROLE KELMO_USER", "KELMO_USER", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        const Rewritten r = rewriteOracle(QString::fromUtf8(c.oracle), handCatalog());
        ASSERT_EQ(r.statements.size(), 1u);
        EXPECT_EQ(r.statements.front().sql, QStringLiteral("SELECT kelmo.ora_set_role($1, $2)"));
        ASSERT_EQ(r.statements.front().placeholders.size(), 2u);
        EXPECT_EQ(r.statements.front().placeholders[0].constant, QVariant(QString::fromUtf8(c.role)));
        EXPECT_EQ(r.statements.front().placeholders[1].constant, c.password);
        EXPECT_TRUE(r.statements.front().placeholders[1].name.isEmpty());
    }
}

struct ErrorCase {
    const char* oracle;
    const char* message;
    const char* secret;  // text the message must not show
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.oracle;
}

class PostgresRewriterErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PostgresRewriterErrors, NameTheConstruct) {
    try {
        rewriteOracle(QString::fromUtf8(GetParam().oracle), handCatalog());
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.what();
        EXPECT_FALSE(e.message().contains(QString::fromUtf8(GetParam().secret))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Unsupported, PostgresRewriterErrors,
    ::testing::Values(
        ErrorCase{"select a from t1, t2 where t1.x = t2.x(+) and t1.y = 1", "(+) outer join", "t1.y"},
        ErrorCase{"select level from t start with a = 1 connect by prior a = b", "CONNECT BY", "level"},
        ErrorCase{"select a from t where rownum <= 10", "ROWNUM", "<="},
        ErrorCase{"merge into kelmo.t using dual on (1 = 1) when matched then update set a = 1", "MERGE",
                  "dual"},
        ErrorCase{"select kelmo.pkg_x.nao_existe(1) from dual", "unknown function KELMO.PKG_X.NAO_EXISTE",
                  "dual"},
        ErrorCase{"BEGIN x := 1; END;", "assignment", "x :="},
        ErrorCase{"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF in a PL/SQL block", "1 = 1"},
        ErrorCase{"DECLARE v NUMBER; BEGIN NULL; END;", "DECLARE", "NUMBER"},
        ErrorCase{"BEGIN KELMO.NAO_EXISTE(:a); END;", "unknown procedure KELMO.NAO_EXISTE", ":a"},
        ErrorCase{"BEGIN KELMO.SET_NLS_PARAMETERS;", "without END", "SET_NLS"},
        ErrorCase{"SET ROLE KELMO_USER IDENTIFIED BY Segredo123, OUTRO", "more than one role", "Segredo123"},
        ErrorCase{"SET ROLE KELMO_USER IDENTIFIED Segredo", "IDENTIFIED", "Segredo"}));

}  // namespace
