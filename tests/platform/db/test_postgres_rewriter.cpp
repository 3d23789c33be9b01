// The Oracle rewriting for PostgreSQL: the text it gives, and the system's statements running
// through the driver against a PostgreSQL database laid out as the host's.
#include "ModuleStatements.h"
#include "PostgresServer.h"
#include "RewriteErrors.h"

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

// Stands in for a catalog read from a server, so the text tests need no database. Keys are
// upper-case Oracle names with dots; values are lower-case PostgreSQL names in which a package and
// its member are joined by two underscores, as in kelmo.pkg_kelmo__get_empresa. SET_NLS_PARAMETERS
// alone sets the second member, and it is the one the block test expects as "call"; SET_EMPRESA
// leaves it at its default and is expected as "select".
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

// Both texts are UTF-8 literals and are converted with fromUtf8 where they are used, because some
// cases carry accented names such as Descrição.
struct RewriteCase {
    const char* oracle;
    const char* postgres;
};

// GoogleTest finds this through the type's own namespace and uses it to show the parameter of a
// failing case. Printing only the Oracle side is enough to recognise the case, and the comparison
// itself prints both results.
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.oracle;
}

// Holds no state: the fixture exists so that several named groups of cases can share the single
// test body below.
class PostgresRewriterText : public ::testing::TestWithParam<RewriteCase> {};

// The whole output is compared character by character, so a change of spacing, letter case or
// alias in the rewriter shows up here even when PostgreSQL would treat both texts alike.
TEST_P(PostgresRewriterText, GivesThePostgresStatement) {
    const Rewritten r = rewriteOracle(QString::fromUtf8(GetParam().oracle), handCatalog());
    EXPECT_FALSE(r.block);
    // Has to be fatal, since front() on an empty list is undefined. It also pins that a plain
    // statement yields exactly one result, unlike a block.
    ASSERT_EQ(r.statements.size(), 1u);
    EXPECT_EQ(r.statements.front().sql, QString::fromUtf8(GetParam().postgres));
}

// A replaced pseudo-column keeps its heading only where it is a whole select item without an
// alias: in "sysdate data, sysdate, sysdate - 1" just the second gets AS sysdate. A package
// function in that position gets its full upper-case Oracle name in quotes. Accented names are
// quoted after folding to lower case, and a quoted all-capitals name folds too, so CÓDIGO and
// "CÓDIGO" both become "código" while "Código" keeps its case. Dotted names that are not in the
// catalog, such as kelmo_fis.empresa.x, stay column references.
INSTANTIATE_TEST_SUITE_P(
    PseudoColumnsAndNames, PostgresRewriterText,
    ::testing::Values(
        RewriteCase{"SELECT USER FROM DUAL", "select upper(CAST(session_user AS text)) AS user from dual"},
        RewriteCase{"SELECT USER USER FROM DUAL",
                    "select upper(CAST(session_user AS text)) \"user\" from dual"},
        RewriteCase{"select u.usuario from t u where u.usuario = TRIM(USER)",
                    "select u.usuario from t u where u.usuario = trim(upper(CAST(session_user AS text)))"},
        RewriteCase{"select e.rowid \"ROWID\", rowid, e.ROWID from t e where rowid = :r",
                    "select CAST(e.ctid AS text) \"rowid\", CAST(ctid AS text) AS rowid, CAST(e.ctid AS "
                    "text) AS rowid "
                    "from t e where CAST(ctid AS text) = $1"},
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

// Only subqueries in FROM without an alias get one; those after IN or EXISTS stay bare, and
// aliased ones do not use up a number, so the third derived table is still ora_derived_1.
// Parameters are numbered by first appearance, ignoring case: :empresa, :Data_Inicial, :1,
// :EMPRESA become $1, $2, $3, $1. An empty literal becomes NULL, while the contents of other
// literals, quoted names and comments are left alone. DECODE compares with IS NOT DISTINCT FROM,
// because a plain = would not match NULL with NULL.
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
        RewriteCase{
            "select decode(:e, 0, a, :e), DECODE(b, 'S', 'Sim', 'N', 'Não' || c, NULL) x from t",
            "select CASE WHEN ($1) IS NOT DISTINCT FROM (0) THEN a ELSE $1 END, CASE WHEN (b) IS NOT "
            "DISTINCT FROM ('S') THEN 'Sim' WHEN (b) IS NOT DISTINCT FROM ('N') THEN nullif(concat('Não', "
            "pg_temp.ora_text(c)), '') ELSE null END x from t"},
        RewriteCase{"select n'x', 'it''s' from t minus select 1, 2 from u",
                    "select 'x', 'it''s' from t except select 1, 2 from u"},
        RewriteCase{"SELECT ''AS X, CASE WHEN a = 1 THEN''ELSE'x'END Y FROM t",
                    "select NULL as x, case when a = 1 then NULL else'x'end y from t"},
        RewriteCase{
            "SELECT'a'||b x FROM t WHERE d LIKE'%'||:p",
            "select nullif(concat('a', pg_temp.ora_text(b)), '') x from t where pg_temp.ora_text(d) like "
            "nullif(concat('%', pg_temp.ora_text($1)), '')"},
        RewriteCase{"select case when a = :p then:p else:q end x from t where b in(:q)",
                    "select case when a = $1 then $1 else $2 end x from t where b in($2)"}));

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
                    "select lower(pg_temp.ora_text(data)) from t where 'x' like 'x'"},
        RewriteCase{
            "select * from t where a <= TO_NUMBER(:p) and b = to_number(f(c, d)) and "
            "e = to_number(g, '9D9')",
            "select * from t where a <= pg_temp.ora_number($1) and b = pg_temp.ora_number(f(c, d)) and "
            "e = to_number(g, '9D9')"}));

// An anonymous block has no single PostgreSQL statement here; each inner statement becomes one of
// its own, in order. NULL; produces nothing, so the third case has four inner statements and three
// results. A label after END and the closing slash leave no trace either.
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
    // The cases share one test body, so the trace is what tells which Oracle text a failure
    // belongs to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        const Rewritten r = rewriteOracle(QString::fromUtf8(c.oracle), handCatalog());
        EXPECT_TRUE(r.block);
        // Expected for every block, including the first one, which does nothing but call a
        // procedure: the rewriter does not try to tell reading blocks from writing ones.
        EXPECT_TRUE(r.writes);
        QStringList statements;
        for (const auto& s : r.statements) statements << s.sql;
        EXPECT_EQ(statements, c.statements);
    }
}

// Role names follow Oracle's folding: kelmo_user becomes KELMO_USER, while the quoted "Kelmo"
// keeps its case. The password keeps its case even unquoted and may start with a digit, as 9Ab2c
// does. Inside quotes a doubled quote stands for one, so "Pa""ss word" yields Pa"ss word. Without
// IDENTIFIED BY the second value is a null variant, not an empty text.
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
        // The SQL text is the same for all four cases, so neither the role nor the password can
        // appear in it; both must be found in the placeholders checked next.
        EXPECT_EQ(r.statements.front().sql, QStringLiteral("SELECT kelmo.ora_set_role($1, $2)"));
        // Fatal, because the following lines index both entries.
        ASSERT_EQ(r.statements.front().placeholders.size(), 2u);
        EXPECT_EQ(r.statements.front().placeholders[0].constant, QVariant(QString::fromUtf8(c.role)));
        EXPECT_EQ(r.statements.front().placeholders[1].constant, c.password);
        // An empty name marks a placeholder that matches no parameter of the Oracle statement; its
        // value is the constant checked above.
        EXPECT_TRUE(r.statements.front().placeholders[1].name.isEmpty());
    }
}

class PostgresRewriterErrors : public ::testing::TestWithParam<RewriteErrorCase> {};

// The rewriting is handed over as a function, so the shared check decides when to run it and can
// watch it fail. Its result is dropped because only the refusal counts.
TEST_P(PostgresRewriterErrors, NameTheConstruct) {
    expectRefused(GetParam(), [](const QString& oracle) { rewriteOracle(oracle, handCatalog()); });
}

// The table of refused statements is taken from a shared header, so a construct added there is
// tried against this rewriter without a change here.
INSTANTIATE_TEST_SUITE_P(Unsupported, PostgresRewriterErrors, ::testing::ValuesIn(kRefusedOnEveryEngine));

// -------------------------------------------------------------------------------------------------
// The system's statements against a PostgreSQL database laid out as the host's, through the driver.
// -------------------------------------------------------------------------------------------------

const char* const kSchema = R"sql(
CREATE SCHEMA kelmo; CREATE SCHEMA kelmo_fis; CREATE SCHEMA kelmo_rh; CREATE SCHEMA kelmo_ger;
CREATE SCHEMA kelmo_man; CREATE SCHEMA kelmo_mat;
CREATE TABLE kelmo.kelmo_session(name varchar(100), c_value varchar(100), n_value numeric);
CREATE TABLE kelmo.config_kelmo(utiliza_baixa_solicit_compra numeric, plano_contas_unificado numeric,
  utiliza_replicacao_dados numeric, data_solicitacao_compra timestamp(0), utiliza_lead_time numeric,
  utiliza_grupo_contas numeric);
CREATE TABLE kelmo_fis.empresa(codigo_empresa numeric, razao_social varchar(100), logotipo bytea);
CREATE TABLE kelmo_fis.filial(codigo_empresa numeric, codigo_empresa_filial numeric);
CREATE TABLE kelmo_fis.conta_contabil(codigo_conta_contabil numeric, conta numeric, codigo_empresa numeric,
  possui_centro_custo numeric);
CREATE TABLE kelmo_fis.inconsistencia_contabilizacao(data timestamp(0), especie varchar(20),
  descricao_erro varchar(2000));
CREATE TABLE kelmo_rh.funcionario(codigo_funcionario numeric, nome varchar(100), username varchar(30),
  codigo_objeto_custo numeric, alterar_empenho_solicit_compra numeric);
CREATE TABLE kelmo_ger.empenho(codigo_empenho numeric, descricao varchar(100), ativo numeric,
  tipo_empenho_financeiro numeric);
CREATE TABLE kelmo_ger.objeto_custo(codigo_objeto_custo numeric, descricao varchar(100), ativo numeric);
CREATE TABLE kelmo_ger.objeto_custo_funcionario(codigo_objeto_custo numeric, codigo_funcionario numeric);
CREATE TABLE kelmo_man.ordem_servico(sequencial_ordem_servico numeric, descricao_ordem_servico varchar(100),
  data_abertura timestamp(0), data_pre_encerramento timestamp(0), data_encerramento timestamp(0));
CREATE TABLE kelmo_mat.material(codigo_material numeric, nome varchar(100), codigo_familia numeric,
  codigo_grupo numeric, codigo_almoxarifado numeric, aplicacao_direta numeric, tipo_material varchar(1),
  codigo_unidade_medida numeric, codigo_identificacao numeric, data_visto timestamp(0), lead_time numeric,
  estoque_minimo numeric, estoque_maximo numeric);
CREATE TABLE kelmo_mat.estoque(codigo_material numeric, codigo_almoxarifado numeric,
  id_endereco_almoxarifado numeric, ativo numeric, estoque_minimo numeric, estoque_maximo numeric);
CREATE TABLE kelmo_mat.almoxarifado(codigo_almoxarifado numeric, nome varchar(100), codigo_empresa numeric,
  codigo_objeto_custo numeric);
CREATE VIEW kelmo_mat.v_almoxarifado AS SELECT * FROM kelmo_mat.almoxarifado;
CREATE TABLE kelmo_mat.endereco_almoxarifado(id_endereco_almoxarifado numeric);
CREATE TABLE kelmo_mat.familia(codigo_familia numeric, nome varchar(100));
CREATE TABLE kelmo_mat.grupo(codigo_familia numeric, codigo_grupo numeric, nome varchar(100), ativo numeric,
  conta_contabil numeric, codigo_empenho numeric);
CREATE TABLE kelmo_mat.grupo_usuario(codigo_familia numeric, codigo_grupo numeric, usuario varchar(30),
  solicita_compra numeric);
CREATE TABLE kelmo_mat.grupo_objeto_empenho(codigo_familia numeric, codigo_grupo numeric, codigo_empenho numeric,
  codigo_objeto_custo numeric);
CREATE TABLE kelmo_mat.identificacao(codigo_identificacao numeric, confirma numeric, compra numeric);
CREATE TABLE kelmo_mat.unidade_medida(codigo_unidade_medida numeric, descricao varchar(100));
CREATE TABLE kelmo_mat.ordem_compra(ano_ordem_compra numeric, numero_ordem_compra numeric);
CREATE TABLE kelmo_mat.solicitacao_compra(id_solicitacao_compra numeric, ano_solicitacao numeric,
  numero_solicitacao numeric, codigo_objeto_custo numeric, codigo_material numeric, ano_processo numeric,
  numero_processo numeric, data timestamp(0), quantidade numeric, previsao_entrega timestamp(0),
  aprovado varchar(1), autorizante varchar(30), marca varchar(100), codigo_usuario varchar(30), tipo varchar(1),
  forma varchar(1), codigo_objeto_custo_orcamento numeric, codigo_empenho numeric, observacao varchar(2000),
  codigo_funcionario numeric, uso_interno varchar(1), codigo_unidade_medida numeric, codigo_empresa numeric,
  data_aprovacao timestamp(0), prioridade varchar(1), codigo_almoxarifado numeric,
  sequencial_ordem_servico numeric, data_baixa timestamp(0), ordem_compra numeric, id_item_compra numeric);
CREATE VIEW kelmo_mat.v_solicitacao_compra_usuario AS
  SELECT s.*, 'Manual'::varchar AS descricao_origiem, m.nome AS material, f.nome AS familia, g.nome AS grupo,
         u.descricao AS unidade_medida
    FROM kelmo_mat.solicitacao_compra s
    LEFT JOIN kelmo_mat.material m ON m.codigo_material = s.codigo_material
    LEFT JOIN kelmo_mat.familia f ON f.codigo_familia = m.codigo_familia
    LEFT JOIN kelmo_mat.grupo g ON g.codigo_familia = m.codigo_familia AND g.codigo_grupo = m.codigo_grupo
    LEFT JOIN kelmo_mat.unidade_medida u ON u.codigo_unidade_medida = s.codigo_unidade_medida;
CREATE TABLE kelmo_mat.solicitacao_compra_anexos(id_solicitacao_compra_anexos numeric, ano_solicitacao numeric,
  numero_solicitacao numeric, nome_arquivo varchar(200), observacao varchar(2000), anexo bytea,
  enviar_fornecedor varchar(1), usuario varchar(30), data timestamp(0));
CREATE SEQUENCE kelmo_mat.sq_solicitacao_compra;
CREATE SEQUENCE kelmo_mat.sq_solicitacao_compra_anexos;

-- Package functions and procedures of the host database, here answering 1 or doing nothing.
CREATE FUNCTION kelmo.pkg_kelmo__get_no_insert() RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo.pkg_kelmo__get_no_update() RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo.pkg_kelmo__get_no_delete() RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo.pkg_kelmo__get_empresa() RETURNS numeric LANGUAGE sql
  AS $$SELECT coalesce(nullif(current_setting('kelmo.empresa', true), ''), '1')::numeric$$;
CREATE FUNCTION kelmo.pkg_kelmo__set_empresa(numeric) RETURNS void LANGUAGE sql
  AS $$SELECT set_config('kelmo.empresa', $1::text, false)$$;
CREATE PROCEDURE kelmo.set_nls_parameters() LANGUAGE sql
  AS $$SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY', false)$$;
CREATE FUNCTION kelmo.permissao_empresa(numeric) RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo.pkg_erro__mensagem_erro(text) RETURNS text LANGUAGE sql AS $$SELECT 'Erro: ' || $1$$;
CREATE FUNCTION kelmo.ora_set_role(text, text) RETURNS void LANGUAGE sql AS '';
CREATE FUNCTION kelmo_fis.pkg_conta_contabil__possui_filhos(numeric) RETURNS numeric LANGUAGE sql AS 'SELECT 0';
CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void LANGUAGE sql AS '';
CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void LANGUAGE sql AS '';
CREATE FUNCTION kelmo_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp) RETURNS numeric
  LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo_mat.saidas(numeric, timestamp, timestamp, numeric) RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__consumo_medio_trimestre(numeric, timestamp, numeric)
  RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__quantidade_solicitacao(numeric, numeric, numeric, timestamp,
  numeric, numeric) RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__valor_ultima_compra(numeric, timestamp, numeric)
  RETURNS numeric LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION kelmo_mat.pkg_ordem_compra__quantidade_pendente(numeric, numeric) RETURNS numeric
  LANGUAGE sql AS 'SELECT 1';
)sql";

// A database of the host's layout on the test server, attached as a host hands it over.
class HostDatabase : public ::testing::Test {
protected:
    // Each test gets a database of its own, which is why tests can count on empty tables and on
    // sequences that start at 1. The order is fixed: the database must exist before the
    // connection, and the schema is loaded over the raw connection as native PostgreSQL text,
    // before the layer is attached, so it does not pass through the Oracle rewriting.
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        // A fatal failure here ends SetUp and skips the test body, but GoogleTest still calls
        // TearDown, which therefore has to cope with an empty name_ and a null conn_.
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        name_ = server.createDatabase();
        ASSERT_FALSE(name_.isEmpty());
        conn_ = server.connect(name_);
        ASSERT_NE(conn_, nullptr);
        // PQexec accepts many commands in one string and runs them as one transaction. It stops at
        // the first that fails and returns that result, so a single status check covers the whole
        // schema.
        PGresult* r = PQexec(conn_, kSchema);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        // The layer receives a connection that is already open. The fixture keeps ownership and
        // closes it itself in TearDown.
        database_.attach(QStringLiteral("POSTGRESQL"), conn_);
    }

    // The order matters: the layer lets go of the connection first, then the connection is closed,
    // and only then is the database dropped, because PostgreSQL refuses to drop a database that
    // still has sessions. PQfinish accepts null, so a SetUp that stopped early is handled, and an
    // empty name_ means there is nothing to drop.
    void TearDown() override {
        database_.close();
        PQfinish(conn_);
        if (!name_.isEmpty()) PostgresServer::instance().dropDatabase(name_);
    }

    // Runs an Oracle statement through the layer; the rows of a query, each row's columns joined with
    // '|' (Null as "NULL").
    QStringList run(const QString& oracle, const std::map<QString, QVariant>& parameters = {}) {
        // The query reaches the fixture's database through the kDataBase key, the same key
        // database_ is built with, so no connection is passed around.
        db::Query q(db::kDataBase);
        q.sql().setText(oracle);
        // The text is set before this loop because the parameters come from it. Names are matched
        // without regard to case: callers pass "E" for a statement that writes :e.
        for (const auto& [name, value] : parameters) q.paramByName(name).setValue(value);
        // The choice rests on the first characters alone: a leading "select" in any case or an
        // opening parenthesis means rows. Anything else, including a BEGIN block, is executed and
        // gives an empty list, the same result as a query that finds no rows. A new test query
        // that starts with a comment or WITH would need this condition extended.
        const bool rows = oracle.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
                          oracle.trimmed().startsWith(QLatin1Char('('));
        if (!rows) {
            q.execSQL();
            return {};
        }
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList columns;
            // Null is tested before the value is read as text, so it stays distinct from an empty
            // string: a company 12 without a name reads "12|NULL", not "12|".
            for (int c = 0; c < q.fieldCount(); ++c)
                columns << (q.field(c).isNull() ? QStringLiteral("NULL") : q.field(c).asString());
            out << columns.join(QLatin1Char('|'));
        }
        return out;
    }

    // Reads the headings as the driver reports them, not as the rewritten SQL spells them: the
    // alias Data is lower case in the PostgreSQL text yet is expected here as DATA. It opens the
    // query without setting parameters, so it suits only statements that have none.
    QStringList columnNames(const QString& oracle) {
        db::Query q(db::kDataBase);
        q.sql().setText(oracle);
        q.open();
        return q.fieldNames();
    }

    db::Database database_{db::kDataBase};
    // Stays empty until a database has been created, which is how TearDown knows whether there is
    // one to drop.
    QString name_;
    // Owned by the fixture for the length of one test. Tests may also use it directly to act on
    // the server behind the layer's back.
    PGconn* conn_ = nullptr;
};

// A value of the type the modules bind for a parameter of that name.
QVariant typicalValue(const QString& name) {
    // Names are compared exactly, in upper case; a name that matches no rule falls through to the
    // number at the end. A new text parameter in the module statements has to be added here, or it
    // will be bound as 1.0.
    static const QStringList texts = {"AGUARDANDO",
                                      "APROVADA",
                                      "NAO_APROVADA",
                                      "EM_COMPRA",
                                      "COMPRADA",
                                      "BAIXADA",
                                      "USERNAME",
                                      "MATERIAL2",
                                      "NOME_ARQUIVO",
                                      "OBSERVACAO",
                                      "APROVADO",
                                      "TIPO",
                                      "FORMA",
                                      "MARCA",
                                      "USUARIO",
                                      "AUTORIZANTE",
                                      "USO_INTERNO",
                                      "PRIORIDADE",
                                      "CODIGO_USUARIO",
                                      "ENVIAR_FORNECEDOR",
                                      "P",
                                      "1"};
    // One letter is used because several of the columns involved, such as aprovado, tipo and
    // prioridade, are varchar(1) and would reject a longer value. The parameter named 1 gets "7"
    // instead, a text that can also be read as a number.
    if (texts.contains(name)) return name == "1" ? QStringLiteral("7") : QStringLiteral("S");
    // The length is given explicitly because the data begins with a zero byte; without it the
    // array would end there and be empty. The zero and 0xFF bytes also show that the content is
    // carried as binary, not as text.
    if (name == "ANEXO") return QByteArray("\x00\x01\xff", 3);
    // Matches by prefix or suffix, so DATA_INICIAL and DATA_FINAL both receive 1 March 2024,
    // 10:30. The time part is deliberate input for columns of type timestamp(0).
    if (name.startsWith("DATA") || name.endsWith("DATA_BASE") || name == "PREVISAO_ENTREGA")
        return db::makeDateTime(QDate(2024, 3, 1), QTime(10, 30));
    return 1.0;  // codes and quantities cross as floating-point numbers
}

// Adds the parameter through WithParamInterface because HostDatabase already derives from Test;
// TestWithParam would bring in a second Test base. Every statement therefore runs as a separate
// test with its own fresh database.
class ModuleStatement : public HostDatabase, public ::testing::WithParamInterface<const char*> {};

// Every statement runs with typical values, inside a transaction rolled back afterwards.
TEST_P(ModuleStatement, RunsOnPostgres) {
    db::Query q(db::kDataBase);
    q.sql().setText(QString::fromUtf8(GetParam()));
    // Walks the parameters the layer found in the text, so a statement needs no parameter list of
    // its own in the table; the name alone picks the value.
    for (int i = 0; i < q.params().count(); ++i)
        q.params().at(i).setValue(typicalValue(q.params().at(i).name()));
    // Opened before the statement so that the check after it can tell whether running the
    // statement ended a transaction that the caller had started.
    database_.startTransaction();
    try {
        // The first word is cut at a space, so only a SELECT followed by a space, or standing
        // alone, is opened as a query; everything else goes to execSQL.
        const QString head = q.sql().text().trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (head == "SELECT")
            q.open();
        else
            q.execSQL();
    } catch (const db::Error& e) {
        // Records the failure without leaving the test, so the transaction check and the rollback
        // below still run after an error.
        ADD_FAILURE() << e.what();
    }
    // Holds after a failed statement as well as after a good one: ending the transaction is left
    // to the caller, never to the driver.
    EXPECT_TRUE(database_.inTransaction());
    database_.rollback();
}

// Each entry of the shared table becomes a test with its own index, so one failing statement does
// not hide the others.
INSTANTIATE_TEST_SUITE_P(AsSent, ModuleStatement, ::testing::ValuesIn(kModuleStatements));

TEST_F(HostDatabase, PseudoColumnsPackageFunctionsAndSequencesKeepTheirOracleNames) {
    // The rewritten USER takes the session's role and turns it to upper case, so the role postgres
    // reads as POSTGRES.
    EXPECT_EQ(run("SELECT USER USER FROM DUAL"), QStringList{"POSTGRES"});
    EXPECT_EQ(columnNames("SELECT USER FROM DUAL"), QStringList{"USER"});
    EXPECT_EQ(columnNames("SELECT SYSDATE Data, SYSDATE FROM DUAL"), QStringList({"DATA", "SYSDATE"}));
    EXPECT_EQ(
        columnNames("select KELMO.PKG_KELMO.Get_Empresa EMPRESA, kelmo.pkg_kelmo.get_empresa from dual"),
        QStringList({"EMPRESA", "KELMO.PKG_KELMO.GET_EMPRESA"}));
    // Each run draws a new number, hence 1 and then 2; asking for the column names opens the query
    // again and uses up a third. The comment inside the statement must not disturb the recognition
    // of the sequence.
    const char* next = "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL";
    EXPECT_EQ(run(next), QStringList{"1"});
    EXPECT_EQ(run(next), QStringList{"2"});
    EXPECT_EQ(columnNames(next), QStringList{"NUMERO"});
    // The mixed-case quoted name has to survive both levels, and the inner query needs a generated
    // alias to be accepted in FROM.
    EXPECT_EQ(columnNames("SELECT \"Código\" FROM (SELECT 1 \"Código\" FROM DUAL)"), QStringList{"Código"});
}

// Covers a procedure, a function with a parameter and a DELETE without FROM in one block, then
// looks at the effect of each through separate statements.
TEST_F(HostDatabase, BlocksCallPackageProceduresAndDeleteWithoutFrom) {
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('OUTRO', 'x', 2)");
    run("BEGIN KELMO.SET_NLS_PARAMETERS; KELMO.PKG_KELMO.SET_EMPRESA(:e); "
        "DELETE kelmo.kelmo_session WHERE kelmo_session.name LIKE '*BDE*%'; END;",
        {{"E", 12.0}});
    // The star is an ordinary character for LIKE, so '*BDE*%' matches '*BDE*LANGUAGE' and leaves
    // OUTRO.
    EXPECT_EQ(run("select name from kelmo.kelmo_session"), QStringList{"OUTRO"});
    // The setter stores the value for the session rather than for the transaction, so it is still
    // there after the block. Had the block not reached it, the getter would have fallen back to 1.
    EXPECT_EQ(run("SELECT KELMO.PKG_KELMO.GET_EMPRESA FROM DUAL"), QStringList{"12"});
    // A block that fails part way undoes its earlier statements.
    EXPECT_THROW(run("BEGIN DELETE kelmo.kelmo_session; KELMO.PKG_KELMO.SET_EMPRESA(:e); END;", {{"E", "x"}}),
                 db::DatabaseError);
    // The DELETE in the failing block has no condition and would have emptied the table. The row
    // survives because "x" cannot become a number, and the failure of the second call undoes the
    // first, although the test opened no transaction.
    EXPECT_EQ(run("select name from kelmo.kelmo_session"), QStringList{"OUTRO"});
}

// The unquoted Descrição and the quoted "DESCRIÇÃO" meet because both fold to the same lower-case
// name. Without folding the quoted alias too, the outer query would not find the column.
TEST_F(HostDatabase, AccentedAliasesMatchUnquotedNamesAndDerivedTablesNeedNoAlias) {
    run("INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (7, 'Sete')");
    EXPECT_EQ(run("SELECT Descrição FROM (SELECT DESCRICAO \"DESCRIÇÃO\", CODIGO_EMPENHO \"CÓDIGO\" FROM "
                  "KELMO_GER.EMPENHO) WHERE Código = :CODIGO",
                  {{"CODIGO", 7.0}}),
              QStringList{"Sete"});
}

// Numbers and dates turned into text read as the session's NLS settings write them; DECODE matches
// Null with Null and compares a number with an integer literal.
TEST_F(HostDatabase, UpperLowerLikeConcatenationAndDecodeBehaveAsOnOracle) {
    // The three rows are chosen for how they print: 1.5 needs a decimal comma, 12 has no fraction
    // and a null name, and 0.25 loses its leading zero.
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1.5, 'Ação Ltda')");
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (12, NULL)");
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (0.25, 'acaso')");
    run("INSERT INTO KELMO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, DATA_ABERTURA) VALUES "
        "(1, TO_DATE('05/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS')), (2, TO_DATE('05/04/2024', "
        "'DD/MM/YYYY'))");
    // Expected rows use the form given by run. ORDER BY 1 sorts the converted text, which puts
    // ",25" before "1,5" and "12". LIKE is case-sensitive, so '%AÇÃO%' finds "Ação Ltda" only
    // through UPPER. Dates print without their time. In "( 12) " the blank is the sign position of
    // to_char, and the null name adds nothing; when both sides of || are null the result is null,
    // so NVL returns 'vazio'.
    const struct {
        const char* oracle;
        QStringList rows;
    } cases[] = {
        {"SELECT CODIGO_EMPRESA FROM KELMO_FIS.EMPRESA WHERE UPPER(RAZAO_SOCIAL) LIKE '%AÇÃO%'", {"1,5"}},
        {"SELECT CODIGO_EMPRESA FROM KELMO_FIS.EMPRESA WHERE RAZAO_SOCIAL LIKE '%AÇÃO%'", {}},
        {"SELECT UPPER(CODIGO_EMPRESA), LOWER(RAZAO_SOCIAL) FROM KELMO_FIS.EMPRESA ORDER BY 1",
         {",25|acaso", "1,5|ação ltda", "12|NULL"}},
        {"SELECT CODIGO_EMPRESA FROM KELMO_FIS.EMPRESA WHERE CODIGO_EMPRESA LIKE '1,%'", {"1,5"}},
        {"SELECT SEQUENCIAL_ORDEM_SERVICO FROM KELMO_MAN.ORDEM_SERVICO WHERE DATA_ABERTURA LIKE '%/03/2024'",
         {"1"}},
        {"SELECT UPPER(DATA_ABERTURA) FROM KELMO_MAN.ORDEM_SERVICO ORDER BY 1", {"05/03/2024", "05/04/2024"}},
        {"SELECT '('||to_char(codigo_empresa,'09')||') '||razao_social x FROM KELMO_FIS.EMPRESA WHERE "
         "CODIGO_EMPRESA = 12",
         {"( 12) "}},
        {"SELECT 'N' || CODIGO_EMPRESA || '-' || DATA_ABERTURA FROM KELMO_FIS.EMPRESA, "
         "KELMO_MAN.ORDEM_SERVICO "
         "WHERE CODIGO_EMPRESA = 0.25 AND SEQUENCIAL_ORDEM_SERVICO = 2",
         {"N,25-05/04/2024"}},
        {"SELECT NVL(RAZAO_SOCIAL || NULL, 'vazio') FROM KELMO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 12",
         {"vazio"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.oracle), c.rows) << c.oracle;
}

TEST_F(HostDatabase, PeriodConditionSpansTheWholeLastDayAndTextBindsAsTheColumnNeeds) {
    // Rows 2 and 3 lie one minute apart on either side of midnight at the end of March, so a bound
    // that is slightly too short or too long changes the result.
    run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (NUMERO_SOLICITACAO, DATA, CODIGO_FUNCIONARIO) VALUES "
        "(1, TO_DATE('01/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS'), 5), "
        "(2, TO_DATE('31/03/2024 23:59:00', 'DD/MM/YYYY HH24:MI:SS'), 6), "
        "(3, TO_DATE('01/04/2024 00:00:00', 'DD/MM/YYYY HH24:MI:SS'), 7)");
    // Adding 0.99999 of a day is about 86399.1 seconds, so the upper bound falls at 23:59:59 on
    // the last day: 31/03 23:59:00 is inside and 01/04 00:00:00 is outside.
    const char* period =
        "SELECT S.NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA S\n"
        " WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999 ORDER BY 1";
    // The end date carries 12:00 on purpose. If trunc did not remove it, the bound would reach
    // almost noon on 1 April and row 3 would be returned as well.
    EXPECT_EQ(run(period, {{"DATA_INICIAL", db::makeDateTime(QDate(2024, 3, 1))},
                           {"DATA_FINAL", db::makeDateTime(QDate(2024, 3, 31), QTime(12, 0))}}),
              QStringList({"1", "2"}));
    // A key bound as text against a numeric column, and a date compared with a typed word.
    EXPECT_EQ(run("SELECT NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_FUNCIONARIO = :1",
                  {{"1", QStringLiteral("6")}}),
              QStringList{"2"});
    // The text is read day first, as 1 April; read as 4 January it would match nothing. Row 3 is
    // the only one on that day.
    EXPECT_EQ(run("SELECT NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE TRUNC(DATA) = :D",
                  {{"D", QStringLiteral("01/04/2024")}}),
              QStringList{"3"});
}

// PostgreSQL normally rejects every command after an error until the transaction is rolled back.
// The driver has to undo the failed statement alone, so that the message lookup can run next and
// the earlier insert is kept.
TEST_F(HostDatabase, TheErrorTranslationRunsRightAfterAFailureInsideTheTransaction) {
    database_.startTransaction();
    run("INSERT INTO KELMO.KELMO_SESSION (NAME) VALUES ('antes')");
    EXPECT_THROW(run("SELECT 1 / 0 FROM DUAL"), db::DatabaseError);
    EXPECT_EQ(run("select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", QStringLiteral("x")}}),
              QStringList{"Erro: x"});
    // The commit must still store 'antes'. Had the failure cost the whole transaction, the final
    // query would return no rows.
    database_.commit();
    EXPECT_EQ(run("SELECT NAME FROM KELMO.KELMO_SESSION"), QStringList{"antes"});
}

TEST_F(HostDatabase, FunctionsCreatedAfterAttachingAreFound) {
    // Created over the raw connection, so the layer gets no notice of the new function and has to
    // discover it when the name turns up in a statement.
    PGresult* r =
        PQexec(conn_, "CREATE FUNCTION kelmo.pkg_novo__valor() RETURNS numeric LANGUAGE sql AS 'SELECT 42'");
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    // Without parentheses the name looks like a column reference, so it can be recognised as a
    // call only by finding the function on the server. The next line checks that explicit empty
    // parentheses lead to the same call.
    EXPECT_EQ(run("SELECT KELMO.PKG_NOVO.VALOR FROM DUAL"), QStringList{"42"});
    EXPECT_EQ(run("SELECT KELMO.PKG_NOVO.VALOR() V FROM DUAL"), QStringList{"42"});
}

}  // namespace
