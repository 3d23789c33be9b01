/*
 * Checks the translation of Oracle SQL into SQLite SQL at two levels. The first half compares the
 * rewriter's output text, letter for letter, with expected statements, using a small hand-made
 * catalog and no database. The second half builds an in-memory SQLite database with tables, stub
 * functions and a catalog loaded from it, then prepares or runs the rewritten statements there.
 * Text tests thus pin the exact form of the output, while database tests show that SQLite accepts
 * it and that it gives the results expected of the Oracle statement.
 */
#include "platform/db/sqlite/OracleRewriter.h"

#include "ModuleStatements.h"
#include "RewriteErrors.h"

#include "platform/db/Values.h"
#include "platform/db/sqlite/OracleFunctions.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using db::DatabaseError;
using db::sqlite::Catalog;
using db::sqlite::loadCatalog;
using db::sqlite::rewriteOracle;
using db::sqlite::Rewritten;

// Names are in upper case because the expected texts fold unquoted Oracle names to upper case
// before they are quoted. The package functions called in the text and block cases are all listed
// here, while ordinary functions such as NVL and TO_CHAR are not and come out unquoted.
Catalog handCatalog() {
    Catalog catalog;
    catalog.schemas = {QStringLiteral("KELMO"), QStringLiteral("KELMO_FIS"), QStringLiteral("KELMO_MAT")};
    catalog.functions = {
        QStringLiteral("KELMO.PKG_KELMO.GET_NO_INSERT"), QStringLiteral("KELMO.PKG_KELMO.GET_EMPRESA"),
        QStringLiteral("KELMO.PKG_KELMO.SET_EMPRESA"), QStringLiteral("KELMO.SET_NLS_PARAMETERS"),
        QStringLiteral("KELMO.PERMISSAO_EMPRESA")};
    return catalog;
}

// Suits only input that is not a block and gives a single statement. The checks are EXPECT rather
// than ASSERT because an ASSERT returns without a value and cannot stand in a function that
// returns a string.
QString rewriteOne(const char* oracle) {
    const Rewritten r = rewriteOracle(QString::fromUtf8(oracle), handCatalog());
    EXPECT_FALSE(r.block);
    EXPECT_EQ(r.statements.size(), 1u);
    // The empty case still has to return something: front() on an empty container is undefined,
    // and the failed count above has already marked the test as failed.
    return r.statements.empty() ? QString() : r.statements.front();
}

// Both members point to UTF-8 string literals, which live for the whole program, so copies that
// the test framework makes of a case stay valid.
struct RewriteCase {
    const char* oracle;
    const char* sqlite;
};

// GoogleTest finds this through the argument's type. Without it a failing case would be shown as
// the raw bytes of two pointers.
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.oracle;
}

class OracleRewriterText : public ::testing::TestWithParam<RewriteCase> {};

// The comparison is exact, so spacing, comments and letter case in the expected text all count:
// `1=1` must not turn into `1 = 1`.
TEST_P(OracleRewriterText, GivesTheSqliteStatement) {
    EXPECT_EQ(rewriteOne(GetParam().oracle), QString::fromUtf8(GetParam().sqlite));
}

// A bare pseudo-column in a select list gets its Oracle name as alias unless one is written:
// `sysdate data, sysdate, sysdate - 1` gives `DATA`, then `AS SYSDATE`, then nothing, since the
// last is a larger expression. A qualified `u.user` is an ordinary column and stays. DUAL becomes
// a one-row subquery that keeps the written alias, or DUAL itself, so references to it still
// resolve.
INSTANTIATE_TEST_SUITE_P(
    PseudoColumnsAndDual, OracleRewriterText,
    ::testing::Values(
        RewriteCase{"SELECT USER FROM DUAL", "SELECT ORA_USER() AS USER FROM (SELECT 'X' AS DUMMY) DUAL"},
        RewriteCase{"SELECT USER USER FROM DUAL", "SELECT ORA_USER() USER FROM (SELECT 'X' AS DUMMY) DUAL"},
        RewriteCase{"select u.usuario from t u where u.usuario = TRIM(USER) and UPPER(USER) = u.x",
                    "SELECT U.USUARIO FROM T U WHERE U.USUARIO = ORA_TRIM(ORA_USER()) AND "
                    "ORA_UPPER(ORA_USER()) = U.X"},
        RewriteCase{"select u.user, x as user, user from t u",
                    "SELECT U.USER, X AS USER, ORA_USER() AS USER FROM T U"},
        RewriteCase{"select sysdate data, sysdate, sysdate - 1 from dual d",
                    "SELECT ORA_SYSDATE() DATA, ORA_SYSDATE() AS SYSDATE, ORA_SYSDATE() - 1 FROM (SELECT 'X' "
                    "AS DUMMY) D"},
        RewriteCase{"select 1 from kelmo_mat.material m, dual where m.x = 1",
                    "SELECT 1 FROM \"KELMO_MAT.MATERIAL\" M, (SELECT 'X' AS DUMMY) DUAL WHERE M.X = 1"}));

// A schema and table become one quoted name, because the SQLite tables have the dot inside their
// names. The bare table name is then added as alias unless the statement has one, so
// `kelmo_fis.empresa.x` can shrink to `EMPRESA.X`. INSERT takes no alias, and DELETE and UPDATE
// introduce theirs with AS. A package function written without parentheses gains `()`, and when it
// stands alone in a select list without an alias, its full name as column name. A quoted part such
// as "Grupo" keeps its case.
INSTANTIATE_TEST_SUITE_P(
    NamesOfTheCatalog, OracleRewriterText,
    ::testing::Values(
        RewriteCase{"select kelmo.pkg_kelmo.get_NO_INSERT x, KELMO.PERMISSAO_EMPRESA(1) from dual",
                    "SELECT \"KELMO.PKG_KELMO.GET_NO_INSERT\"() X, \"KELMO.PERMISSAO_EMPRESA\"(1) FROM "
                    "(SELECT 'X' AS "
                    "DUMMY) DUAL"},
        RewriteCase{
            "select kelmo.pkg_kelmo.get_empresa from dual",
            "SELECT \"KELMO.PKG_KELMO.GET_EMPRESA\"() AS \"KELMO.PKG_KELMO.GET_EMPRESA\" FROM (SELECT 'X' AS "
            "DUMMY) DUAL"},
        RewriteCase{"select kelmo_mat.sq_x.nextval, sq_y.currval n from dual",
                    "SELECT ORA_NEXTVAL('KELMO_MAT.SQ_X') AS NEXTVAL, ORA_CURRVAL('SQ_Y') N FROM (SELECT 'X' "
                    "AS DUMMY) "
                    "DUAL"},
        RewriteCase{"select empresa.codigo_empresa from kelmo_fis.empresa where kelmo_fis.empresa.x = 1",
                    "SELECT EMPRESA.CODIGO_EMPRESA FROM \"KELMO_FIS.EMPRESA\" EMPRESA WHERE EMPRESA.X = 1"},
        RewriteCase{"select kelmo_fis.empresa.* from kelmo_fis.empresa",
                    "SELECT EMPRESA.* FROM \"KELMO_FIS.EMPRESA\" EMPRESA"},
        RewriteCase{
            "select e.x from kelmo_mat.estoque e left join kelmo_mat.material on e.m = material.m join t on "
            "1=1",
            "SELECT E.X FROM \"KELMO_MAT.ESTOQUE\" E LEFT JOIN \"KELMO_MAT.MATERIAL\" MATERIAL ON E.M = "
            "MATERIAL.M JOIN T ON 1=1"},
        RewriteCase{"select * from (select 1 from kelmo_mat.\"Grupo\")",
                    "SELECT * FROM (SELECT 1 FROM \"KELMO_MAT.Grupo\" \"Grupo\")"},
        // A transaction on SQLite holds the database's write lock from its start: no row lock to take.
        RewriteCase{"select a from kelmo_mat.anexos where id = :id for update of a nowait",
                    "SELECT A FROM \"KELMO_MAT.ANEXOS\" ANEXOS WHERE ID = :ID"},
        RewriteCase{"delete kelmo.kelmo_session where name like '*BDE*%'",
                    "DELETE FROM \"KELMO.KELMO_SESSION\" AS KELMO_SESSION WHERE NAME LIKE '*BDE*%'"},
        RewriteCase{"delete from kelmo_mat.anexos a where a.id = :id",
                    "DELETE FROM \"KELMO_MAT.ANEXOS\" AS A WHERE A.ID = :ID"},
        RewriteCase{"update kelmo_mat.anexos set observacao = :observacao where id = :OLD_ID",
                    "UPDATE \"KELMO_MAT.ANEXOS\" AS ANEXOS SET OBSERVACAO = :OBSERVACAO WHERE ID = :OLD_ID"},
        RewriteCase{
            "insert into kelmo_mat.anexos (id, obs) values (kelmo_mat.sq_anexos.nextval, '')",
            "INSERT INTO \"KELMO_MAT.ANEXOS\" (ID, OBS) VALUES (ORA_NEXTVAL('KELMO_MAT.SQ_ANEXOS'), NULL)"}));

// Oracle treats '' as NULL, so the empty literal is replaced by that word. This needs care with
// neighbours: `THEN''ELSE` must gain spaces or the words would fuse, and `:''` becomes `: NULL` so
// that it does not read as a parameter. Dropping the N prefix in `'a'N'b'` leaves a space, since
// `'a''b'` would be one literal with an escaped quote. Text inside quotes and comments stays
// untouched, even where it contains `||`, `user` or `''`.
INSTANTIATE_TEST_SUITE_P(
    LiteralsAndParameters, OracleRewriterText,
    ::testing::Values(
        RewriteCase{"select 'kelmo.x || user', \"kelmo.Campo\" /* sysdate || user */, a -- dual ''\nfrom t",
                    "SELECT 'kelmo.x || user', \"kelmo.Campo\" /* sysdate || user */, A -- dual ''\nFROM T"},
        RewriteCase{"select * from t where a = :empresa and b = :Data_Inicial and c = :1 and d = ''",
                    "SELECT * FROM T WHERE A = :EMPRESA AND B = :DATA_INICIAL AND C = :1 AND D = NULL"},
        RewriteCase{"select Descrição, n'x', 'it''s' from t where CÓDIGO ^= 1 minus select 1, 2, 3 from u",
                    "SELECT DESCRIÇÃO, 'x', 'it''s' FROM T WHERE CÓDIGO <> 1 EXCEPT SELECT 1, 2, 3 FROM U"},
        RewriteCase{"SELECT ''AS X, CASE WHEN a = 1 THEN''ELSE'x'END Y FROM t",
                    "SELECT NULL AS X, CASE WHEN A = 1 THEN NULL ELSE'x'END Y FROM T"},
        RewriteCase{
            "SELECT'a'||b x, CASE WHEN a = 1 THEN'b'||c END y FROM t WHERE d LIKE'%'||:p",
            "SELECT ORA_CONCAT('a', B) X, CASE WHEN A = 1 THEN ORA_CONCAT('b', C) END Y FROM T WHERE D LIKE "
            "ORA_CONCAT('%', :P)"},
        RewriteCase{"select 'a'N'b', :''", "SELECT 'a' 'b', : NULL"}));

// SQLite's own `||` gives NULL when either side is NULL and binds tighter than `*`, whereas Oracle
// ranks it with `+` and `-`, from left to right. So `a + b || c - d || e` groups as `(((a + b) ||
// c) - d) || e` and needs two nested calls, while an unbroken chain goes into one call. The
// newline after `-- first` must survive, or the comment would swallow the rest of the call.
INSTANTIATE_TEST_SUITE_P(
    Concatenation, OracleRewriterText,
    ::testing::Values(
        RewriteCase{"select '('||to_char(codigo_empresa,'09')||') '||razao_social texto from t",
                    "SELECT ORA_CONCAT('(', TO_CHAR(CODIGO_EMPRESA,'09'), ') ', RAZAO_SOCIAL) TEXTO FROM T"},
        RewriteCase{
            "select a || b * c, -a || b, a || b = c || d from t",
            "SELECT ORA_CONCAT(A, B * C), ORA_CONCAT(-A, B), ORA_CONCAT(A, B) = ORA_CONCAT(C, D) FROM T"},
        RewriteCase{"select a + b || c - d || e x from t",
                    "SELECT ORA_CONCAT(ORA_CONCAT(A + B, C) - D, E) X FROM T"},
        RewriteCase{
            "select x from t where a || b is null and c || d like 'x%' and e not in (f || g)",
            "SELECT X FROM T WHERE ORA_CONCAT(A, B) IS NULL AND ORA_CONCAT(C, D) LIKE 'x%' AND E NOT IN "
            "(ORA_CONCAT(F, G))"},
        RewriteCase{
            "select a || case when x = 1 then y || z else t.w end \"Nome\" from t",
            "SELECT ORA_CONCAT(A, CASE WHEN X = 1 THEN ORA_CONCAT(Y, Z) ELSE T.W END) \"Nome\" FROM T"},
        RewriteCase{"select nvl(a || b, c) || /* sep */ 'x' || kelmo.pkg_kelmo.get_empresa from t",
                    "SELECT ORA_CONCAT(NVL(ORA_CONCAT(A, B), C), /* sep */ 'x', "
                    "\"KELMO.PKG_KELMO.GET_EMPRESA\"()) FROM "
                    "T"},
        RewriteCase{"select a -- first\n || b from t", "SELECT ORA_CONCAT(A -- first\n, B) FROM T"}));

// Holds a list because one block can yield several statements, whose order is part of the
// expectation.
struct BlockCase {
    const char* oracle;
    std::vector<const char*> statements;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.oracle;
}

class OracleRewriterBlocks : public ::testing::TestWithParam<BlockCase> {};

// Both sides are compared as whole lists, so a missing, extra or reordered statement fails the
// test and the message shows both lists in full.
TEST_P(OracleRewriterBlocks, BecomeOneStatementPerCall) {
    const Rewritten r = rewriteOracle(QString::fromUtf8(GetParam().oracle), handCatalog());
    EXPECT_TRUE(r.block);
    QStringList expected;
    for (const char* s : GetParam().statements) expected << QString::fromUtf8(s);
    EXPECT_EQ(QStringList(r.statements.begin(), r.statements.end()), expected);
}

// A procedure call turns into a SELECT of the function, with `()` added when no arguments are
// written. In the last case four inner statements give three results: `NULL;` does nothing and
// yields none, and the label after END and the closing `/` vanish too. Statements inside a block
// follow the same rules as single ones, as the rewritten DELETE and concatenation show.
INSTANTIATE_TEST_SUITE_P(
    Calls, OracleRewriterBlocks,
    ::testing::Values(
        BlockCase{"BEGIN KELMO.SET_NLS_PARAMETERS; END;", {"SELECT \"KELMO.SET_NLS_PARAMETERS\"()"}},
        BlockCase{"begin kelmo.pkg_kelmo.set_empresa(:empresa); end;",
                  {"SELECT \"KELMO.PKG_KELMO.SET_EMPRESA\"(:EMPRESA)"}},
        BlockCase{
            "BEGIN\n  KELMO.SET_NLS_PARAMETERS;\n  KELMO.PKG_KELMO.SET_EMPRESA(nvl(:e, 1) || 'x');\n  NULL;\n"
            "  DELETE kelmo.kelmo_session WHERE name LIKE '*BDE*%';\nEND bloco;\n/\n",
            {"SELECT \"KELMO.SET_NLS_PARAMETERS\"()",
             "SELECT \"KELMO.PKG_KELMO.SET_EMPRESA\"(ORA_CONCAT(NVL(:E, 1), 'x'))",
             "DELETE FROM \"KELMO.KELMO_SESSION\" AS KELMO_SESSION WHERE NAME LIKE '*BDE*%'"}}));

// An unquoted role name is folded to upper case, but an unquoted password keeps its letters as
// typed. Quoted names lose their outer quotes and a doubled quote inside becomes one. Without
// IDENTIFIED BY the second argument is NULL, so the function is called with two arguments in
// either case.
TEST(OracleRewriterSetRole, PassesRoleAndPasswordToTheHostFunction) {
    const struct {
        const char* oracle;
        const char* sqlite;
    } cases[] = {
        {"SET ROLE KELMO_USER IDENTIFIED BY ABC123XYZ", "SELECT ORA_SET_ROLE('KELMO_USER', 'ABC123XYZ')"},
        {"set role kelmo_user identified by 9Ab2c", "SELECT ORA_SET_ROLE('KELMO_USER', '9Ab2c')"},
        {"set role \"Kelmo\" identified by \"Pa\"\"ss word\";",
         "SELECT ORA_SET_ROLE('Kelmo', 'Pa\"ss word')"},
        {"SET ROLE KELMO_USER", "SELECT ORA_SET_ROLE('KELMO_USER', NULL)"},
    };
    for (const auto& c : cases) {
        // Adds the Oracle text to any failure in this pass, as the assertions below are shared by
        // the whole table and would not tell which entry failed.
        SCOPED_TRACE(c.oracle);
        const Rewritten r = rewriteOracle(QString::fromUtf8(c.oracle), handCatalog());
        // Must be an ASSERT, since front() on the next line needs an element. A wrong count ends
        // the whole test, so later entries are then not tried.
        ASSERT_EQ(r.statements.size(), 1u);
        EXPECT_EQ(r.statements.front(), QString::fromUtf8(c.sqlite));
    }
}

class OracleRewriterErrors : public ::testing::TestWithParam<RewriteErrorCase> {};

// The rewriting is passed as a callable so that the helper can run it and look at the outcome
// itself. The lambda drops the returned statements, as only the refusal matters here.
TEST_P(OracleRewriterErrors, NameTheConstruct) {
    expectRefused(GetParam(), [](const QString& oracle) { rewriteOracle(oracle, handCatalog()); });
}

INSTANTIATE_TEST_SUITE_P(Unsupported, OracleRewriterErrors, ::testing::ValuesIn(kRefusedOnEveryEngine));
// The same clause at the end of a top-level query is simply dropped, as a case in
// NamesOfTheCatalog shows. Inside a subquery it must be refused instead. The case stands apart
// from the shared list because it applies to this engine.
INSTANTIATE_TEST_SUITE_P(OnSqlite, OracleRewriterErrors,
                         ::testing::Values(RewriteErrorCase{
                             "select a from (select a from kelmo.t for update)", "FOR UPDATE", "kelmo.t"}));

// -------------------------------------------------------------------------------------------------
// Complete statements of the modules, prepared against the host database's layout.
// -------------------------------------------------------------------------------------------------

const char* const kSchema = R"sql(
CREATE TABLE "KELMO.KELMO_SESSION"(NAME, C_VALUE, N_VALUE);
CREATE TABLE "KELMO.CONFIG_KELMO"(UTILIZA_BAIXA_SOLICIT_COMPRA, PLANO_CONTAS_UNIFICADO, UTILIZA_REPLICACAO_DADOS,
  DATA_SOLICITACAO_COMPRA REAL, UTILIZA_LEAD_TIME, UTILIZA_GRUPO_CONTAS);
CREATE TABLE "KELMO_FIS.EMPRESA"(CODIGO_EMPRESA INTEGER, RAZAO_SOCIAL TEXT, LOGOTIPO BLOB);
CREATE TABLE "KELMO_FIS.FILIAL"(CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL);
CREATE TABLE "KELMO_FIS.CONTA_CONTABIL"(CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO);
CREATE TABLE "KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO"(CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO);
CREATE TABLE "KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO"(DATA REAL, ESPECIE, DESCRICAO_ERRO);
CREATE TABLE "KELMO_RH.FUNCIONARIO"(CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_OBJETO_CUSTO,
  ALTERAR_EMPENHO_SOLICIT_COMPRA);
CREATE TABLE "KELMO_GER.EMPENHO"(CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO);
CREATE TABLE "KELMO_GER.OBJETO_CUSTO"(CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO);
CREATE TABLE "KELMO_GER.OBJETO_CUSTO_FUNCIONARIO"(CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO);
CREATE TABLE "KELMO_MAN.ORDEM_SERVICO"(SEQUENCIAL_ORDEM_SERVICO, DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA REAL,
  DATA_PRE_ENCERRAMENTO REAL, DATA_ENCERRAMENTO REAL);
CREATE TABLE "KELMO_MAT.MATERIAL"(CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_ALMOXARIFADO,
  APLICACAO_DIRETA, TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, DATA_VISTO REAL, LEAD_TIME,
  ESTOQUE_MINIMO, ESTOQUE_MAXIMO);
CREATE TABLE "KELMO_MAT.ESTOQUE"(CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ID_ENDERECO_ALMOXARIFADO, ATIVO,
  ESTOQUE_MINIMO, ESTOQUE_MAXIMO);
CREATE TABLE "KELMO_MAT.ALMOXARIFADO"(CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO);
CREATE VIEW "KELMO_MAT.V_ALMOXARIFADO" AS SELECT * FROM "KELMO_MAT.ALMOXARIFADO";
CREATE TABLE "KELMO_MAT.ENDERECO_ALMOXARIFADO"(ID_ENDERECO_ALMOXARIFADO);
CREATE TABLE "KELMO_MAT.FAMILIA"(CODIGO_FAMILIA, NOME);
CREATE TABLE "KELMO_MAT.GRUPO"(CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO, CONTA_CONTABIL, CODIGO_EMPENHO);
CREATE TABLE "KELMO_MAT.GRUPO_USUARIO"(CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO, SOLICITA_COMPRA);
CREATE TABLE "KELMO_MAT.GRUPO_OBJETO_EMPENHO"(CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO);
CREATE TABLE "KELMO_MAT.GRUPO_CONTA_CONTABIL"(CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_ESTOQUE, CODIGO_EMPRESA);
CREATE TABLE "KELMO_MAT.IDENTIFICACAO"(CODIGO_IDENTIFICACAO, CONFIRMA, COMPRA);
CREATE TABLE "KELMO_MAT.UNIDADE_MEDIDA"(CODIGO_UNIDADE_MEDIDA, DESCRICAO);
CREATE TABLE "KELMO_MAT.ORDEM_COMPRA"(ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA);
CREATE TABLE "KELMO_MAT.SOLICITACAO_COMPRA"(ID_SOLICITACAO_COMPRA, ANO_SOLICITACAO, NUMERO_SOLICITACAO,
  CODIGO_OBJETO_CUSTO, CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO, DATA REAL, QUANTIDADE, PREVISAO_ENTREGA REAL,
  APROVADO, AUTORIZANTE, MARCA, CODIGO_USUARIO, TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO,
  OBSERVACAO, CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO REAL,
  PRIORIDADE, CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO, DATA_BAIXA REAL, ORDEM_COMPRA, ID_ITEM_COMPRA);
CREATE VIEW "KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO" AS
  SELECT S.*, 'Manual' AS DESCRICAO_ORIGIEM, M.NOME AS MATERIAL, F.NOME AS FAMILIA, G.NOME AS GRUPO,
         U.DESCRICAO AS UNIDADE_MEDIDA
    FROM "KELMO_MAT.SOLICITACAO_COMPRA" S
    LEFT JOIN "KELMO_MAT.MATERIAL" M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL
    LEFT JOIN "KELMO_MAT.FAMILIA" F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
    LEFT JOIN "KELMO_MAT.GRUPO" G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
    LEFT JOIN "KELMO_MAT.UNIDADE_MEDIDA" U ON U.CODIGO_UNIDADE_MEDIDA = S.CODIGO_UNIDADE_MEDIDA;
CREATE TABLE "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"(ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
  NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, ANEXO BLOB, ENVIAR_FORNECEDOR, USUARIO, DATA REAL);
)sql";

// Package functions of the host database; here each answers 1.
const char* const kPackageFunctions[] = {
    "KELMO.PKG_KELMO.GET_NO_INSERT",
    "KELMO.PKG_KELMO.GET_NO_UPDATE",
    "KELMO.PKG_KELMO.GET_NO_DELETE",
    "KELMO.PKG_KELMO.GET_EMPRESA",
    "KELMO.PKG_KELMO.SET_EMPRESA",
    "KELMO.SET_NLS_PARAMETERS",
    "KELMO.PERMISSAO_EMPRESA",
    "KELMO.PKG_ERRO.MENSAGEM_ERRO",
    "KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS",
    "KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
    "KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
    "KELMO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO",
    "KELMO_MAT.SAIDAS",
    "KELMO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE",
    "KELMO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO",
    "KELMO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA",
    "KELMO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE",
};

// Ignores its arguments. The constant 1 lets conditions such as `kelmo.permissao_empresa(...) = 1`
// hold for each row, so the tests below see their rows unfiltered.
void fakePackageFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, 1);
}

// The text is a literal that outlives any query, so SQLITE_STATIC can spare SQLite a copy. The
// length of -1 means up to the terminating zero.
void fakeUser(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_text(ctx, "KELMO_TESTE", -1, SQLITE_STATIC);
}

// SQLite looks up function names while preparing, so a stub has to exist for a statement to
// compile, even if its result is of no interest.
void fakeSetRole(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

// The sequence's value count, kept per name.
void fakeNextValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The map comes in through the user data pointer given at registration. A name seen for the
    // first time starts at zero and is raised before it is returned, so the first call gives 1 and
    // the second 2. The name must be non-NULL text, as it is turned into a std::string.
    auto& counters = *static_cast<std::map<std::string, int>*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, ++counters[reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))]);
}

// GoogleTest creates a new fixture object for each test, so each begins with empty tables and with
// sequences that start again at 1. Derived tests should go through the helpers below, which
// finalize the statements they prepare.
class HostDatabase : public ::testing::Test {
protected:
    // The order matters at the end: functions and tables must be in place before the catalog is
    // loaded, because loadCatalog learns about them from this connection alone.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // As on the host connection: a double-quoted name is always an identifier.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // With both switches off, a wrongly rewritten quoted name fails to prepare. Otherwise
        // SQLite could take an unknown name in double quotes as a text literal and the mistake
        // would go unnoticed.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        ASSERT_EQ(db::sqlite::registerOracleFunctions(db_), SQLITE_OK);
        // SQLite's LIKE ignores the case of ASCII letters by default, while Oracle's tells them
        // apart. The tests that search for '*bde*%' and '%ação%' rely on this setting to find
        // nothing.
        ASSERT_EQ(sqlite3_exec(db_, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr), SQLITE_OK);
        // The argument count of -1 accepts any number, so one stub serves calls with and without
        // arguments. The dots are simply part of the function name, which is why the rewriter has
        // to quote it.
        for (const char* name : kPackageFunctions)
            ASSERT_EQ(sqlite3_create_function_v2(db_, name, -1, SQLITE_UTF8, nullptr, fakePackageFunction,
                                                 nullptr, nullptr, nullptr),
                      SQLITE_OK);
        // Registered for exactly zero arguments, as ORA_SET_ROLE below is for two. A rewritten
        // call with a different number would fail to prepare.
        ASSERT_EQ(sqlite3_create_function_v2(db_, "ORA_USER", 0, SQLITE_UTF8, nullptr, fakeUser, nullptr,
                                             nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_create_function_v2(db_, "ORA_SET_ROLE", 2, SQLITE_UTF8, nullptr, fakeSetRole,
                                             nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Both names get the same callback and the same map, so either call returns the next count
        // for the sequence it names.
        for (const char* name : {"ORA_NEXTVAL", "ORA_CURRVAL"})
            ASSERT_EQ(sqlite3_create_function_v2(db_, name, 1, SQLITE_UTF8, &sequences_, fakeNextValue,
                                                 nullptr, nullptr, nullptr),
                      SQLITE_OK);
        char* error = nullptr;
        // The message is streamed only when the assertion fails; on success the pointer stays null
        // and is not read.
        ASSERT_EQ(sqlite3_exec(db_, kSchema, nullptr, nullptr, &error), SQLITE_OK) << error;
        // Has to come last: a table or function added after this point would be unknown to the
        // rewriter in all tests of the fixture.
        catalog_ = loadCatalog(db_);
    }

    // Also runs when an ASSERT in SetUp has failed. sqlite3_close refuses to close while
    // statements are still open, so each helper must finalize what it prepares.
    void TearDown() override { sqlite3_close(db_); }

    // Prepares the statement; returns the engine's message on failure, empty on success.
    QString prepare(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        // Kept in a variable because `tail` will point into these bytes; a temporary would be gone
        // before the tail is read.
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        // Text made up only of blanks or comments prepares without error but gives no statement.
        // Finalizing does not reset the pointer, so it can still be compared with null here,
        // though no longer used.
        if (stmt == nullptr) return QStringLiteral("no statement");
        // SQLite compiles just the first statement and leaves the rest in `tail`. For `SELECT 1;
        // SELECT 2` that is ` SELECT 2`, which shows that the rewriter failed to split its output.
        if (!QString::fromUtf8(tail).trimmed().isEmpty() &&
            QString::fromUtf8(tail).trimmed() != QLatin1String(";"))
            return QStringLiteral("more than one statement");
        return QString();
    }

    // Runs an Oracle statement through the rewriter; the rows of its last statement, each row's
    // columns joined with '|', NULL written as "NULL". Named parameters take the values given.
    QStringList run(const char* oracle, const std::map<QString, QVariant>& parameters = {}) {
        const Rewritten r = rewriteOracle(QString::fromUtf8(oracle), catalog_);
        QStringList rows;
        for (const QString& sql : r.statements) {
            // Drops the rows of the statement before, so a block returns only those of its last
            // statement although all of them are executed in order.
            rows.clear();
            sqlite3_stmt* stmt = nullptr;
            const QByteArray utf8 = sql.toUtf8();
            EXPECT_EQ(sqlite3_prepare_v2(db_, utf8.constData(), -1, &stmt, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db_);
            for (const auto& [name, value] : parameters) {
                // SQLite wants the name with its colon and in matching case. The rewriter has put
                // parameter names in upper case, so callers pass `P` for a `:p` in the Oracle
                // text.
                const int index =
                    sqlite3_bind_parameter_index(stmt, (QLatin1Char(':') + name).toUtf8().constData());
                // Zero means that this statement has no such parameter, which is normal when a
                // block's statements use different ones. A parameter without a given value stays
                // unbound and counts as NULL.
                if (index == 0) continue;
                // SQLITE_TRANSIENT makes SQLite copy the text, needed because the temporary UTF-8
                // buffer ends with this statement. Other values are bound as floating point, so 7
                // becomes 7.0, which still equals an integer 7 in a comparison.
                if (value.typeId() == QMetaType::QString)
                    sqlite3_bind_text(stmt, index, value.toString().toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(stmt, index, value.toDouble());
            }
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                QStringList columns;
                // The type is checked before the text is fetched, since fetching may convert the
                // value. It also keeps NULL apart from an empty string, a difference that the
                // concatenation tests depend on.
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    columns << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                                    ? QStringLiteral("NULL")
                                    : QString::fromUtf8(
                                          reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                rows << columns.join(QLatin1Char('|'));
            }
            // The loop ends on any code other than a row, so this check separates a normal end
            // from an error halfway through, which would otherwise look like a shorter result.
            EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
        }
        return rows;
    }

    // Only prepares, as column names are known without running the query; a NEXTVAL in the text
    // therefore does not advance its sequence. The input must give at least one statement.
    QString columnName(const char* oracle, int column) {
        const Rewritten r = rewriteOracle(QString::fromUtf8(oracle), catalog_);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, r.statements.back().toUtf8().constData(), -1, &stmt, nullptr),
                  SQLITE_OK);
        // Copied into a QString before finalizing, because SQLite frees the name together with the
        // statement.
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
        sqlite3_finalize(stmt);
        return name;
    }

    sqlite3* db_ = nullptr;
    Catalog catalog_;
    // SQLite holds this member's address as user data. TearDown closes the connection before the
    // fixture is destroyed, so the callback cannot outlive the map.
    std::map<std::string, int> sequences_;
};

// KELMO_RH, KELMO_GER and KELMO_MAN occur only in table names, so finding them shows that schemas
// are read from tables and not just from functions. V_ALMOXARIFADO follows the dot in a view's
// name and must not be taken for a schema.
TEST_F(HostDatabase, CatalogListsSchemasAndFunctions) {
    for (const char* schema : {"KELMO", "KELMO_FIS", "KELMO_MAT", "KELMO_RH", "KELMO_GER", "KELMO_MAN"})
        EXPECT_TRUE(catalog_.schemas.contains(QString::fromLatin1(schema))) << schema;
    EXPECT_FALSE(catalog_.schemas.contains(QStringLiteral("V_ALMOXARIFADO")));
    EXPECT_TRUE(catalog_.functions.contains(QStringLiteral("KELMO.PKG_KELMO.GET_EMPRESA")));
    EXPECT_TRUE(catalog_.functions.contains(QStringLiteral("NVL")));
    EXPECT_TRUE(catalog_.functions.contains(QStringLiteral("SUBSTR")));
}

// Uses WithParamInterface because HostDatabase already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class ModuleStatement : public HostDatabase, public ::testing::WithParamInterface<const char*> {};

// Preparing without running is enough to prove that the syntax is valid and that tables, columns
// and functions resolve, and it needs neither rows nor parameter values. The check for an empty
// list matters because the loop would otherwise pass without testing anything.
TEST_P(ModuleStatement, RewritesToStatementsTheEnginePrepares) {
    const Rewritten r = rewriteOracle(QString::fromUtf8(GetParam()), catalog_);
    ASSERT_FALSE(r.statements.empty());
    for (const QString& sql : r.statements) EXPECT_EQ(prepare(sql), QString()) << sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AsSent, ModuleStatement, ::testing::ValuesIn(kModuleStatements));

// Rewritten statements run with the meaning they have on the host's server.
TEST_F(HostDatabase, CompanyListConcatenatesNullAsEmptyText) {
    run("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'ACME')");
    run("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social) VALUES (12, NULL)");
    EXPECT_EQ(
        run("SELECT codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
            "  FROM KELMO_FIS.EMPRESA WHERE kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n"
            "UNION SELECT 0, '<Todos>' FROM DUAL ORDER BY 2"),
        (QStringList{QStringLiteral("1|( 01) ACME"), QStringLiteral("12|( 12) "),
                     QStringLiteral("0|<Todos>")}));
}

TEST_F(HostDatabase, SearchByWordMatchesAccentedTextInUpperCaseOnly) {
    run("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Ação Ltda')");
    run("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Acaso SA')");
    // The quoted aliases contain accents, a space and mixed case, and the outer WHERE must find
    // them unchanged. The comments, one of them at the very end, have to pass through as well.
    const char* search =
        "SELECT * FROM (\nselect /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from "
        "kelmo_fis.empresa  where kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n)\n/* Clausula WHERE "
        "*/\n"
        "WHERE Upper(\"Razão Social\") LIKE :p\n/* Clausula ORDER BY */";
    // Upper-casing must cover accented letters: `Ação Ltda` becomes `AÇÃO LTDA` and matches, while
    // `ACASO SA` does not. The lower-case pattern then finds nothing, since it is compared with
    // upper-case text.
    EXPECT_EQ(run(search, {{QStringLiteral("P"), QStringLiteral("%AÇÃO%")}}),
              QStringList{QStringLiteral("1|Ação Ltda")});
    EXPECT_EQ(run(search, {{QStringLiteral("P"), QStringLiteral("%ação%")}}), QStringList{});
}

TEST_F(HostDatabase, PseudoColumnsAndSequencesKeepTheirOracleNames) {
    EXPECT_EQ(run("SELECT USER USER FROM DUAL"), QStringList{QStringLiteral("KELMO_TESTE")});
    EXPECT_EQ(columnName("SELECT USER USER FROM DUAL", 0), QStringLiteral("USER"));
    EXPECT_EQ(columnName("SELECT USER FROM DUAL", 0), QStringLiteral("USER"));
    EXPECT_EQ(columnName("SELECT SYSDATE Data FROM DUAL", 0), QStringLiteral("DATA"));
    EXPECT_EQ(columnName("select KELMO.PKG_KELMO.Get_Empresa EMPRESA from dual", 0),
              QStringLiteral("EMPRESA"));
    const char* next = "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL";
    // Running the same text twice shows that the sequence advances with each execution and keeps
    // its state between statements on the connection.
    EXPECT_EQ(run(next), QStringList{QStringLiteral("1")});
    EXPECT_EQ(run(next), QStringList{QStringLiteral("2")});
    EXPECT_EQ(columnName(next, 0), QStringLiteral("NUMERO"));
}

TEST_F(HostDatabase, AccentedAliasesMatchUnquotedNames) {
    run("INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (7, 'Sete')");
    // SQLite ignores case in identifiers only for ASCII letters, so the rewriter has to turn the
    // unquoted `Descrição` into `DESCRIÇÃO` itself to meet the quoted alias. The column `Código`
    // and the parameter `:CODIGO` are separate names, one with the accent and one without.
    EXPECT_EQ(run("SELECT Descrição FROM (SELECT DESCRICAO \"DESCRIÇÃO\", CODIGO_EMPENHO \"CÓDIGO\" FROM "
                  "KELMO_GER.EMPENHO) WHERE Código = :CODIGO",
                  {{QStringLiteral("CODIGO"), 7}}),
              QStringList{QStringLiteral("Sete")});
}

TEST_F(HostDatabase, BlocksAndDeletesWithoutFromRunEveryStatement) {
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('OUTRO', 'x', 2)");
    // In LIKE the asterisk is an ordinary character and only `%` is a wildcard, so the first row
    // matches and OUTRO does not.
    EXPECT_EQ(run("select name, c_value from kelmo.kelmo_session where name like '*BDE*%' order by n_value"),
              QStringList{QStringLiteral("*BDE*LANGUAGE|2")});
    EXPECT_EQ(run("select count(*) from kelmo.kelmo_session where name like '*bde*%'"),
              QStringList{QStringLiteral("0")});
    // The condition names the table as `kelmo_session`, which resolves only because the rewritten
    // DELETE gives the table that alias. The surviving row proves that the WHERE clause was kept.
    run("BEGIN KELMO.SET_NLS_PARAMETERS; DELETE kelmo.kelmo_session WHERE kelmo_session.name LIKE '*BDE*%'; "
        "END;");
    EXPECT_EQ(run("select name from kelmo.kelmo_session"), QStringList{QStringLiteral("OUTRO")});
}

TEST_F(HostDatabase, PeriodConditionSpansTheWholeLastDay) {
    run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (NUMERO_SOLICITACAO, DATA) VALUES "
        "(1, TO_DATE('01/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS')), "
        "(2, TO_DATE('31/03/2024 23:59:00', 'DD/MM/YYYY HH24:MI:SS')), "
        "(3, TO_DATE('01/04/2024 00:00:00', 'DD/MM/YYYY HH24:MI:SS'))");
    // Dates count in days, so 0.99999 adds 86,399.136 seconds. The upper bound is cut from 31/03
    // 12:00 to midnight and then raised to about 23:59:59, which takes in row 2 at 23:59:00 but
    // not row 3 at midnight on 01/04. Both bounds are passed as text, one without a time, so TRUNC
    // has to read either form.
    EXPECT_EQ(run("SELECT S.NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA S\n"
                  " WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999 ORDER BY 1",
                  {{QStringLiteral("DATA_INICIAL"), QStringLiteral("01/03/2024")},
                   {QStringLiteral("DATA_FINAL"), QStringLiteral("31/03/2024 12:00:00")}}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

}  // namespace
