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
        RewriteCase{
            "select decode(:e, 0, a, :e), DECODE(b, 'S', 'Sim', 'N', 'Não' || c, NULL) x from t",
            "select CASE WHEN ($1) IS NOT DISTINCT FROM (0) THEN a ELSE $1 END, CASE WHEN (b) IS NOT "
            "DISTINCT FROM ('S') THEN 'Sim' WHEN (b) IS NOT DISTINCT FROM ('N') THEN nullif(concat('Não', "
            "pg_temp.ora_text(c)), '') ELSE null END x from t"},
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

// The statements as the modules send them: markers, program tags and spacing included.
const char* const kModuleStatements[] = {
    // Session and permissions
    "SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE from DUAL",
    "BEGIN KELMO.SET_NLS_PARAMETERS; END;",
    "BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;",
    "SET ROLE KELMO_USER IDENTIFIED BY Q7W2E9R4T6Y1U8I3O5P0A2S4D6F8G",
    "select RAZAO_SOCIAL NOME from KELMO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
    "SELECT LOGOTIPO FROM KELMO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KELMO.PKG_KELMO.GET_EMPRESA",
    "SELECT USER USER FROM DUAL",
    "SELECT nome FROM KELMO_RH.FUNCIONARIO WHERE codigo_funcionario = :1\nAND (nome IS NOT NULL)",
    "SELECT Utiliza_Baixa_Solicit_Compra FROM KELMO.CONFIG_KELMO",
    "select KELMO.PKG_KELMO.Get_Empresa EMPRESA from dual",
    "SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL SEQUENCIAL FROM DUAL",
    "SELECT SYSDATE Data FROM DUAL",
    "select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value",
    "delete kelmo.kelmo_session where name like '*BDE*%'",
    // Error translation
    "select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual",
    "BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;",
    "BEGIN\n  KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
    "  DELETE FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;",
    "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom kelmo_fis.inconsistencia_contabilizacao "
    "i\n"
    "order by i.data,\ni.especie",
    // Browse frame: remembered filter criteria
    "SELECT '  ' CONECTOR, '                              ' CAMPO, '               ' OPERADOR,\n"
    "       '                                        ' VALOR1, '                                        ' "
    "VALOR2\n"
    "  FROM DUAL\n where 1 = 0",
    // Purchase-request browser, then with a filter and a sort appended
    "SELECT T.*\nFROM (\nSELECT /*PRG# 2076*/ S.*,\n       EMP.RAZAO_SOCIAL,\n"
    "       OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,\n       E.DESCRICAO DESCRICAO_EMPENHO,\n"
    "       FUNC.NOME NOME_FUNCIONARIO,\n       ALM.NOME NOME_ALMOXARIFADO\n"
    "  FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S\n"
    "  LEFT JOIN KELMO_FIS.EMPRESA EMP ON S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA\n"
    "  LEFT JOIN KELMO_GER.OBJETO_CUSTO OC ON S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo\n"
    "  LEFT JOIN KELMO_GER.EMPENHO E ON S.codigo_empenho = E.codigo_empenho\n"
    "  LEFT JOIN KELMO_RH.FUNCIONARIO FUNC ON S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO\n"
    "  LEFT JOIN KELMO_MAT.ALMOXARIFADO ALM ON S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO\n"
    " WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)\n"
    "/* filtro situacao */\n"
    "   AND ((:AGUARDANDO = 'S' and S.APROVADO = 'P' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:APROVADA = 'S' and S.APROVADO = 'S' and (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0) "
    "and "
    "((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))\n"
    "     OR (:NAO_APROVADA = 'S' and S.APROVADO = 'N' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:EM_COMPRA = 'S' and (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) and "
    "S.ORDEM_COMPRA = 0 "
    "and S.APROVADO <> 'N' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))\n"
    "     OR (:COMPRADA = 'S' and S.ORDEM_COMPRA > 0 and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:UTILIZA_BAIXA = 1 and :BAIXADA = 'S' and S.DATA_BAIXA IS NOT NULL))\n"
    "   AND S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999\n)T",
    "SELECT T.*\nFROM (\nSELECT /*PRG# 2076*/ S.* FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S\n"
    " WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999\n)T\n"
    "/* Clausula WHERE */\nWHERE \n  \"DATA\" BETWEEN :DATA1 AND :DATA2\nAND  \"MATERIAL\" LIKE :MATERIAL2\n"
    "OR  \"CODIGO_EMPENHO\" IS NULL\n/* Clausula ORDER BY */\nORDER BY \"NUMERO_SOLICITACAO\"",
    "SELECT /*PRG# 2076*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social "
    "razao_social\n"
    "  FROM KELMO_FIS.EMPRESA\n WHERE kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n"
    "UNION\nSELECT 0, '<Todos>' FROM DUAL\nORDER BY 2",
    // Request rules
    "SELECT /*PRG# 2076*/ codigo_objeto_custo, codigo_funcionario FROM KELMO_RH.Funcionario "
    "WHERE UPPER(username) = UPPER(:username)",
    "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL",
    "SELECT /*PRG# 2076*/ SYSDATE Data_Aprovacao,NVL(I.CONFIRMA,0) CONFIRMA_COMPRA, NVL(I.COMPRA,0) "
    "EFETUA_COMPRA, "
    "M.Data_visto FROM KELMO_MAT.Material M, KELMO_MAT.Identificacao I, DUAL\n"
    "WHERE (I.Codigo_Identificacao = M.Codigo_Identificacao)\n  AND (M.Codigo_Material=:material)",
    "SELECT /*PRG# 2076*/ m.nome nome_material, m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome "
    "grupo, "
    "g.ativo grupo_ativo\n  FROM KELMO_MAT.FAMILIA F, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M, "
    "KELMO_MAT.GRUPO_USUARIO U\n"
    " WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_GRUPO = U.CODIGO_GRUPO\n"
    "   AND M.CODIGO_FAMILIA = U.CODIGO_FAMILIA AND U.USUARIO = TRIM(USER)\n"
    "   AND U.SOLICITA_COMPRA = 1 AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
    "SELECT /*PRG# 2076*/ cc.possui_centro_custo \n  FROM KELMO_GER.empenho e, KELMO_FIS.conta_contabil cc\n"
    " WHERE e.codigo_empenho = cc.conta\n   AND e.codigo_empenho = :codigo_empenho\n"
    "   AND (cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN (SELECT codigo_empresa FROM "
    "KELMO_FIS.filial WHERE codigo_empresa_filial = :codigo_empresa))\n"
    "   AND KELMO_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0",
    "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA\n (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO, "
    "CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO, DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, "
    "AUTORIZANTE, "
    "MARCA, CODIGO_USUARIO, TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO, "
    "CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO, PRIORIDADE, "
    "CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO)\nVALUES\n (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, "
    ":CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_MATERIAL, :ANO_PROCESSO, :NUMERO_PROCESSO, :DATA, :QUANTIDADE, "
    ":PREVISAO_ENTREGA, :APROVADO, :AUTORIZANTE, :MARCA, :CODIGO_USUARIO, :TIPO, :FORMA, "
    ":CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_EMPENHO, :OBSERVACAO, :CODIGO_FUNCIONARIO, :USO_INTERNO, "
    ":CODIGO_UNIDADE_MEDIDA, :CODIGO_EMPRESA, :DATA_APROVACAO, :PRIORIDADE, :CODIGO_ALMOXARIFADO, "
    ":SEQUENCIAL_ORDEM_SERVICO)",
    "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET\n  ANO_SOLICITACAO = :ANO_SOLICITACAO,\n"
    "  NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO,\n  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO,\n"
    "  QUANTIDADE = :QUANTIDADE,\n  APROVADO = :APROVADO\nWHERE\n  ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO "
    "AND\n"
    "  NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO",
    "DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA\nWHERE\n  ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND\n"
    "  NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO",
    "DELETE FROM KELMO_MAT.solicitacao_compra_anexos WHERE ano_solicitacao = :ano_solicitacao AND "
    "numero_solicitacao = :numero_solicitacao",
    // Pending requests
    "SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "       sum(nvl(s.quantidade_sem_baixar,0)) - sum(nvl(s.quantidade_baixada,0)) quantidade\n"
    "  FROM (SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "               s.quantidade quantidade_sem_baixar, 0 quantidade_baixada\n"
    "          FROM KELMO_MAT.solicitacao_compra s, KELMO_MAT.estoque e\n"
    "          LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material, KELMO.config_kelmo "
    "c\n"
    "         WHERE s.codigo_material = :p_codigo_material AND m.codigo_material = s.codigo_material\n"
    "           AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "           AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "           AND trunc(s.data) <= :p_data_base AND c.utiliza_baixa_solicit_compra = 1\n"
    "           AND s.aprovado in ('S','P') AND s.id_item_compra is null\n"
    "        UNION ALL\n"
    "        SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "               0 quantidade_sem_baixar, s.quantidade quantidade_baixada\n"
    "          FROM KELMO_MAT.solicitacao_compra s, KELMO_MAT.estoque e\n"
    "          LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material, KELMO.config_kelmo "
    "c\n"
    "         WHERE s.codigo_material = :p_codigo_material AND m.codigo_material = s.codigo_material\n"
    "           AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "           AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "           AND s.data_baixa IS NOT NULL AND trunc(s.data_baixa) <= :p_data_base\n"
    "           AND c.utiliza_baixa_solicit_compra = 1\n"
    "           AND s.aprovado in ('S','P') AND s.id_item_compra is null) s\n"
    " GROUP BY s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data\n"
    "UNION ALL\n"
    "SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data, s.quantidade\n"
    "  FROM KELMO_MAT.solicitacao_compra s, KELMO.config_kelmo c\n"
    " WHERE s.codigo_material = :p_codigo_material AND trunc(s.data) <= :p_data_base\n"
    "   AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "   AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "   AND NOT EXISTS (SELECT * FROM KELMO_MAT.ordem_compra o WHERE o.ano_ordem_compra = s.ano_processo "
    "AND o.numero_ordem_compra = s.numero_processo)\n"
    "   AND NOT EXISTS (SELECT * FROM KELMO_MAT.solicitacao_compra WHERE s.ano_solicitacao = "
    ":p_ano_solicitacao "
    "AND s.numero_solicitacao = :p_numero_solicitacao)\n"
    "   AND c.utiliza_baixa_solicit_compra = 0 AND s.aprovado in ('S','P') AND s.id_item_compra is null\n"
    "ORDER BY 1, 4, 2, 3",
    // Request editor lookups
    "select 1 from kelmo_fis.empresa e where kelmo.permissao_empresa(e.codigo_empresa) = 1 and "
    "e.codigo_empresa = "
    ":p_codigo_empresa",
    "select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from kelmo_fis.empresa  "
    "where "
    "kelmo.permissao_empresa(empresa.codigo_empresa) = 1",
    "SELECT * FROM (\nselect /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from "
    "kelmo_fis.empresa  where kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n)\n/* Clausula WHERE */\n"
    "WHERE Upper(\"Código\") LIKE :p\n/* Clausula ORDER BY */\nORDER BY \"Razão Social\"",
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO , NOME FROM KELMO_MAT.V_ALMOXARIFADO A WHERE CODIGO_EMPRESA = "
    ":CODIGO_EMPRESA  AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   AND EXISTS (SELECT 1 FROM "
    "KELMO_MAT.ESTOQUE E "
    "WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO )",
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\"   FROM KELMO_MAT.V_ALMOXARIFADO "
    " A  "
    "WHERE A.CODIGO_EMPRESA = 3   AND EXISTS (SELECT 1 FROM KELMO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO "
    "= "
    "A.CODIGO_ALMOXARIFADO ) ",
    "SELECT /*PRG #1598*/ Codigo_Funcionario FROM KELMO_RH.Funcionario\nWHERE Codigo_Funcionario = "
    ":funcionario",
    "Select /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from kelmo_rh.funcionario ",
    "SELECT os.descricao_ordem_servico, \n       os.sequencial_ordem_servico \n  FROM "
    "kelmo_man.ordem_servico os \n"
    " WHERE os.data_pre_encerramento IS NULL \n   AND os.data_encerramento IS NULL \n"
    "   AND os.sequencial_ordem_servico = :sequencial_ordem_servico",
    "Select /*PRG #1597*/os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\",  "
    "os.descricao_ordem_servico \"Descrição\" from kelmo_man.ordem_servico os WHERE os.data_pre_encerramento "
    "IS NULL "
    "AND os.data_encerramento IS NULL order by os.data_abertura desc",
    "SELECT T.*  FROM (\nSelect /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from "
    "kelmo_rh.funcionario \n"
    ") T \n/* Clausula WHERE */\n/* Clausula ORDER BY */",
    // Material entry and stock panel
    "SELECT /*PRG #1597*/ M.codigo_familia, M.codigo_grupo, M.codigo_material, M.codigo_almoxarifado, "
    "nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material\n"
    "  FROM KELMO_MAT.Material M, KELMO_MAT.GRUPO_USUARIO U, KELMO_MAT.GRUPO G\n"
    " WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
    "   AND G.CODIGO_GRUPO = U.CODIGO_GRUPO AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND U.USUARIO         = TRIM(USER)\n   AND G.ATIVO           = 1 \n   AND U.SOLICITA_COMPRA = 1 \n"
    "   AND M.codigo_material = :cod_material",
    "SELECT MATERIAL.CODIGO_MATERIAL, MATERIAL.NOME MATERIAL, MATERIAL.CODIGO_FAMILIA, "
    "MATERIAL.CODIGO_GRUPO,\n"
    "       MATERIAL.CODIGO_UNIDADE_MEDIDA, FAMILIA.NOME FAMILIA, GRUPO.NOME GRUPO, GRUPO.ATIVO "
    "GRUPO_ATIVO,\n"
    "       UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.COMPRA EFETUA_COMPRA\n"
    "  FROM KELMO_MAT.MATERIAL, KELMO_MAT.FAMILIA, KELMO_MAT.GRUPO, KELMO_MAT.UNIDADE_MEDIDA, "
    "KELMO_MAT.IDENTIFICACAO\n"
    " WHERE MATERIAL.CODIGO_FAMILIA = GRUPO.CODIGO_FAMILIA AND MATERIAL.CODIGO_GRUPO = GRUPO.CODIGO_GRUPO\n"
    "   AND GRUPO.CODIGO_FAMILIA = FAMILIA.CODIGO_FAMILIA\n"
    "   AND MATERIAL.CODIGO_UNIDADE_MEDIDA = UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA\n"
    "   AND IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO\n"
    "   AND MATERIAL.CODIGO_MATERIAL = :CODIGO_MATERIAL",
    "SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME FROM KELMO_MAT.MATERIAL WHERE CODIGO_MATERIAL=:material",
    "SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM KELMO.CONFIG_KELMO",
    "SELECT /*PRG #1598*/ DISTINCT M.codigo_familia, M.codigo_grupo, M.codigo_material, "
    "A.codigo_almoxarifado, "
    "nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material, M.NOME\n"
    "  FROM KELMO_MAT.ESTOQUE E\n  LEFT JOIN KELMO_MAT.ENDERECO_ALMOXARIFADO EA ON "
    "E.ID_ENDERECO_ALMOXARIFADO = "
    "EA.ID_ENDERECO_ALMOXARIFADO,\n       KELMO_MAT.ALMOXARIFADO A, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M\n"
    " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "   AND M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
    "   AND M.CODIGO_MATERIAL = :COD_MATERIAL AND G.ATIVO = 1 AND A.CODIGO_ALMOXARIFADO = "
    ":CODIGO_ALMOXARIFADO",
    "SELECT /*PRG #1598*/ M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\"\n"
    "  FROM KELMO_MAT.MATERIAL M, KELMO_MAT.GRUPO G, KELMO_MAT.GRUPO_USUARIO U\n"
    " WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO AND G.ATIVO = 1\n"
    "   AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "   AND U.USUARIO = TRIM(USER) AND U.SOLICITA_COMPRA = 1\n   AND nvl(M.APLICACAO_DIRETA,0) = 0\n"
    " ORDER BY M.NOME",
    "SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM KELMO_MAT.Material  "
    "WHERE "
    "codigo_material = :cod_material",
    "select /*prg #1597*/\n"
    "       kelmo_mat.estoque_atual_almoxarifado(m.codigo_material, decode(:codigo_almoxarifado, 0, "
    "nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), :codigo_almoxarifado), sysdate) estoque_atual,\n"
    "       nvl(e.estoque_minimo, m.estoque_minimo) estoque_minimo,\n"
    "       nvl(e.estoque_maximo, m.estoque_maximo) estoque_maximo,\n"
    "       kelmo_mat.saidas(m.codigo_material, trunc(sysdate, 'MONTH'), sysdate, a.codigo_empresa) "
    "consumo_mes_atual,\n"
    "       kelmo_mat.saidas(m.codigo_material, add_months(trunc(sysdate, 'MONTH'), - 1), "
    "last_day(add_months(sysdate, - 1)), a.codigo_empresa) consumo_mes_anterior,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, "
    ":data_solicitacao, "
    "a.codigo_empresa),0) consumo_medio_trimestral,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, "
    "decode(:codigo_almoxarifado, "
    "0, nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), :codigo_almoxarifado), :codigo_empresa, "
    ":data_solicitacao, "
    ":ano_solicitacao, :numero_solicitacao),0) qtde_solicitacao_pendente,\n"
    "       nvl(kelmo_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, :codigo_empresa),0) "
    "oc_pendente,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material,:data_solicitacao, "
    ":codigo_empresa),0) preco_ultima_compra\n"
    "  from kelmo_mat.almoxarifado a, kelmo_mat.material m\n"
    "  left join kelmo_mat.estoque e on e.codigo_material = m.codigo_material\n"
    " where m.codigo_almoxarifado = a.codigo_almoxarifado\n   and m.codigo_material = :codigo_material\n"
    "   and nvl(e.codigo_almoxarifado,m.codigo_almoxarifado) = decode(:codigo_almoxarifado, 0, "
    "m.codigo_almoxarifado, :codigo_almoxarifado)\n   and e.ativo = 1",
    // Commitment and cost object
    "SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" \n  FROM kelmo_rh.funcionario f \n"
    " WHERE UPPER(f.Username) = UPPER(:username)",
    "SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM KELMO_GER.Empenho\nWHERE Codigo_Empenho = :empenho",
    "SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM KELMO_GER.Objeto_Custo\nWHERE Codigo_Objeto_Custo "
    "= :objeto",
    "SELECT /*PRG #1598*/ COUNT(*) CONTADOR FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO WHERE CODIGO_FAMILIA = "
    ":familia AND "
    "CODIGO_GRUPO = :grupo",
    "SELECT * FROM (\n"
    "SELECT E.DESCRICAO \"DESCRIÇÃO\", E.CODIGO_EMPENHO \"CÓDIGO\", '0' mensagem\n"
    "  FROM KELMO_GER.EMPENHO E\n WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1\n"
    "   AND EXISTS (SELECT 1 FROM KELMO_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO\n"
    "                  AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT "
    "F.CODIGO_EMPRESA FROM "
    "KELMO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "                  AND KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO G, KELMO_FIS.CONTA_CONTABIL CC\n"
    "                    WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO\n"
    "                      AND CC.CONTA = G.CODIGO_EMPENHO AND CC.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "UNION ALL\n"
    "SELECT E.DESCRICAO, G.CODIGO_EMPENHO, '1'\n  FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO G\n"
    "  JOIN KELMO_GER.EMPENHO E ON E.CODIGO_EMPENHO = G.CODIGO_EMPENHO\n"
    "  LEFT JOIN KELMO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = G.CODIGO_OBJETO_CUSTO\n"
    " WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO\n)\n"
    "WHERE CÓDIGO = :CODIGO_EMPENHO",
    "SELECT /*PRG #1598*/ DISTINCT \"Código\", \"Descrição\" FROM (\n"
    "SELECT O.Codigo_Objeto_Custo \"Código\", O.Descricao \"Descrição\"\n"
    "  FROM KELMO_GER.Objeto_Custo O, KELMO_GER.Objeto_Custo_Funcionario OCF, KELMO_RH.Funcionario F\n"
    " WHERE O.Codigo_Objeto_Custo = OCF.Codigo_Objeto_Custo AND OCF.Codigo_Funcionario = "
    "F.Codigo_Funcionario\n"
    "   AND O.Ativo = 1 AND UPPER(F.UserName) = UPPER('O''BRIEN')\n"
    "UNION\n"
    "SELECT O.Codigo_Objeto_Custo, O.Descricao FROM KELMO_GER.Objeto_Custo O, KELMO_RH.Funcionario F\n"
    " WHERE O.Codigo_Objeto_Custo = F.Codigo_Objeto_Custo AND O.Ativo = 1 AND UPPER(F.UserName) = "
    "UPPER('O''BRIEN'))",
    // Attachments
    "select a.id_solicitacao_compra_anexos, a.ano_solicitacao, a.numero_solicitacao, a.nome_arquivo, "
    "a.observacao, "
    "a.anexo, a.enviar_fornecedor, a.usuario, a.data\n  from kelmo_mat.solicitacao_compra_anexos a\n"
    " where a.ano_solicitacao    = :ano_solicitacao\n   and a.numero_solicitacao = :numero_solicitacao",
    "update kelmo_mat.solicitacao_compra_anexos\n   set OBSERVACAO = :OBSERVACAO,\n"
    "       ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR\n"
    " where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
    "delete from kelmo_mat.solicitacao_compra_anexos\n"
    " where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
    "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (id_solicitacao_compra_anexos, ano_solicitacao, "
    "numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data)\nVALUES "
    "(:id_solicitacao_compra_anexos, "
    ":ano_solicitacao, :numero_solicitacao, :nome_arquivo, :anexo, :enviar_fornecedor, :usuario, :data)",
};

// A database of the host's layout on the test server, attached as a host hands it over.
class HostDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        name_ = server.createDatabase();
        ASSERT_FALSE(name_.isEmpty());
        conn_ = server.connect(name_);
        ASSERT_NE(conn_, nullptr);
        PGresult* r = PQexec(conn_, kSchema);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        database_.attach(QStringLiteral("POSTGRESQL"), conn_);
    }

    void TearDown() override {
        database_.close();
        PQfinish(conn_);
        if (!name_.isEmpty()) PostgresServer::instance().dropDatabase(name_);
    }

    // Runs an Oracle statement through the layer; the rows of a query, each row's columns joined with
    // '|' (Null as "NULL").
    QStringList run(const QString& oracle, const std::map<QString, QVariant>& parameters = {}) {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql().setText(oracle);
        for (const auto& [name, value] : parameters) q.paramByName(name).setValue(value);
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
            for (int c = 0; c < q.fieldCount(); ++c)
                columns << (q.field(c).isNull() ? QStringLiteral("NULL") : q.field(c).asString());
            out << columns.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList columnNames(const QString& oracle) {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql().setText(oracle);
        q.open();
        return q.fieldNames();
    }

    db::Database database_{QStringLiteral("Data_Base")};
    QString name_;
    PGconn* conn_ = nullptr;
};

// A value of the type the modules bind for a parameter of that name.
QVariant typicalValue(const QString& name) {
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
    if (texts.contains(name)) return name == "1" ? QStringLiteral("7") : QStringLiteral("S");
    if (name == "ANEXO") return QByteArray("\x00\x01\xff", 3);
    if (name.startsWith("DATA") || name.endsWith("DATA_BASE") || name == "PREVISAO_ENTREGA")
        return db::makeDateTime(QDate(2024, 3, 1), QTime(10, 30));
    return 1.0;  // codes and quantities cross as floating-point numbers
}

class ModuleStatement : public HostDatabase, public ::testing::WithParamInterface<const char*> {};

// Every statement runs with typical values, inside a transaction rolled back afterwards.
TEST_P(ModuleStatement, RunsOnPostgres) {
    db::Query q(QStringLiteral("Data_Base"));
    q.sql().setText(QString::fromUtf8(GetParam()));
    for (int i = 0; i < q.params().count(); ++i)
        q.params().at(i).setValue(typicalValue(q.params().at(i).name()));
    database_.startTransaction();
    try {
        const QString head = q.sql().text().trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (head == "SELECT")
            q.open();
        else
            q.execSQL();
    } catch (const db::Error& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(database_.inTransaction());
    database_.rollback();
}

INSTANTIATE_TEST_SUITE_P(AsSent, ModuleStatement, ::testing::ValuesIn(kModuleStatements));

TEST_F(HostDatabase, PseudoColumnsPackageFunctionsAndSequencesKeepTheirOracleNames) {
    EXPECT_EQ(run("SELECT USER USER FROM DUAL"), QStringList{"POSTGRES"});
    EXPECT_EQ(columnNames("SELECT USER FROM DUAL"), QStringList{"USER"});
    EXPECT_EQ(columnNames("SELECT SYSDATE Data, SYSDATE FROM DUAL"), QStringList({"DATA", "SYSDATE"}));
    EXPECT_EQ(
        columnNames("select KELMO.PKG_KELMO.Get_Empresa EMPRESA, kelmo.pkg_kelmo.get_empresa from dual"),
        QStringList({"EMPRESA", "KELMO.PKG_KELMO.GET_EMPRESA"}));
    const char* next = "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL";
    EXPECT_EQ(run(next), QStringList{"1"});
    EXPECT_EQ(run(next), QStringList{"2"});
    EXPECT_EQ(columnNames(next), QStringList{"NUMERO"});
    EXPECT_EQ(columnNames("SELECT \"Código\" FROM (SELECT 1 \"Código\" FROM DUAL)"), QStringList{"Código"});
}

TEST_F(HostDatabase, BlocksCallPackageProceduresAndDeleteWithoutFrom) {
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    run("insert into kelmo.kelmo_session (name, c_value, n_value) values ('OUTRO', 'x', 2)");
    run("BEGIN KELMO.SET_NLS_PARAMETERS; KELMO.PKG_KELMO.SET_EMPRESA(:e); "
        "DELETE kelmo.kelmo_session WHERE kelmo_session.name LIKE '*BDE*%'; END;",
        {{"E", 12.0}});
    EXPECT_EQ(run("select name from kelmo.kelmo_session"), QStringList{"OUTRO"});
    EXPECT_EQ(run("SELECT KELMO.PKG_KELMO.GET_EMPRESA FROM DUAL"), QStringList{"12"});
    // A block that fails part way undoes its earlier statements.
    EXPECT_THROW(run("BEGIN DELETE kelmo.kelmo_session; KELMO.PKG_KELMO.SET_EMPRESA(:e); END;", {{"E", "x"}}),
                 db::DatabaseError);
    EXPECT_EQ(run("select name from kelmo.kelmo_session"), QStringList{"OUTRO"});
}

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
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1.5, 'Ação Ltda')");
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (12, NULL)");
    run("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (0.25, 'acaso')");
    run("INSERT INTO KELMO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, DATA_ABERTURA) VALUES "
        "(1, TO_DATE('05/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS')), (2, TO_DATE('05/04/2024', "
        "'DD/MM/YYYY'))");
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
    run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (NUMERO_SOLICITACAO, DATA, CODIGO_FUNCIONARIO) VALUES "
        "(1, TO_DATE('01/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS'), 5), "
        "(2, TO_DATE('31/03/2024 23:59:00', 'DD/MM/YYYY HH24:MI:SS'), 6), "
        "(3, TO_DATE('01/04/2024 00:00:00', 'DD/MM/YYYY HH24:MI:SS'), 7)");
    const char* period =
        "SELECT S.NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA S\n"
        " WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999 ORDER BY 1";
    EXPECT_EQ(run(period, {{"DATA_INICIAL", db::makeDateTime(QDate(2024, 3, 1))},
                           {"DATA_FINAL", db::makeDateTime(QDate(2024, 3, 31), QTime(12, 0))}}),
              QStringList({"1", "2"}));
    // A key bound as text against a numeric column, and a date compared with a typed word.
    EXPECT_EQ(run("SELECT NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_FUNCIONARIO = :1",
                  {{"1", QStringLiteral("6")}}),
              QStringList{"2"});
    EXPECT_EQ(run("SELECT NUMERO_SOLICITACAO FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE TRUNC(DATA) = :D",
                  {{"D", QStringLiteral("01/04/2024")}}),
              QStringList{"3"});
}

TEST_F(HostDatabase, TheErrorTranslationRunsRightAfterAFailureInsideTheTransaction) {
    database_.startTransaction();
    run("INSERT INTO KELMO.KELMO_SESSION (NAME) VALUES ('antes')");
    EXPECT_THROW(run("SELECT 1 / 0 FROM DUAL"), db::DatabaseError);
    EXPECT_EQ(run("select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", QStringLiteral("x")}}),
              QStringList{"Erro: x"});
    database_.commit();
    EXPECT_EQ(run("SELECT NAME FROM KELMO.KELMO_SESSION"), QStringList{"antes"});
}

TEST_F(HostDatabase, FunctionsCreatedAfterAttachingAreFound) {
    PGresult* r =
        PQexec(conn_, "CREATE FUNCTION kelmo.pkg_novo__valor() RETURNS numeric LANGUAGE sql AS 'SELECT 42'");
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    EXPECT_EQ(run("SELECT KELMO.PKG_NOVO.VALOR FROM DUAL"), QStringList{"42"});
    EXPECT_EQ(run("SELECT KELMO.PKG_NOVO.VALOR() V FROM DUAL"), QStringList{"42"});
}

}  // namespace
