// The views the screens read, the trigger that completes a new request and the keys between a
// request and its attachments.

#include "support/HostDatabase.h"

#include <QDateTime>

namespace {

// Reads the request and warehouse views as different users and checks which rows and columns come
// back, then writes requests and attachments to see what the database fills in or refuses. All
// tests start from the same eleven requests, and the views depend on who is logged in, so a test
// must log in before it reads one. The browser test pairs a fixed statement with a parameter
// builder and a helper that reduces the result to sorted request numbers. The writing tests go
// through the tables themselves and use the views or a count to see the effect.
class ViewsTest : public HostDatabaseTest {
protected:
    // No user is logged in here, unlike in a fixture that serves a single user: each test chooses
    // its own, and two of them change it halfway.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        // Each request stands for one status or one limit of the browser's filters, and the
        // expected lists name them by number. Request 3 has process 0 where request 2 has null, as
        // both mean that no purchase has begun. Request 9 lies in the last minute of the period
        // and request 10 at the midnight right after it. Warehouse 11 is inactive, and company 3
        // with warehouse 30 is the one ANA does not see.
        exec(R"(
            INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Rolamentos e Transmissão');
            INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Rolamentos');
            INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('PC', 'Peça'), ('CX', 'Caixa');
            INSERT INTO KELMO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) VALUES
                (10, 'Central', 1, 1), (11, 'Desativado', 1, 0), (20, 'Filial', 2, 1), (30, 'Outra', 3, 1);
            INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA)
                VALUES (500, 'ROLAMENTO 6204 2RS SKF', 1, 1, 'PC');
            INSERT INTO KELMO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DESCRICAO_ORDEM_SERVICO,
                                                   DATA_ABERTURA) VALUES (1, 1, 'Troca de rolamentos - Prensa 03', TO_DATE('28/05/2024', 'DD/MM/YYYY'));
            INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, DATA,
                    CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO, APROVADO, NUMERO_PROCESSO,
                    ORDEM_COMPRA, DATA_BAIXA, TIPO, SEQUENCIAL_ORDEM_SERVICO, ORIGEM, CODIGO_USUARIO) VALUES
                (2024, 1, 1, TO_DATE('01/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, 'CX', 10, 'P', NULL, 0, NULL, 2, 1, 3, 'ANA'),  -- waiting
                (2024, 2, 1, TO_DATE('02/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'S', NULL, 0, NULL, 1, NULL, 1, 'ANA'), -- approved
                (2024, 3, 2, TO_DATE('03/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 20, 'S', 0, 0, NULL, 1, NULL, 1, 'ANA'),    -- approved, process 0
                (2024, 4, 2, TO_DATE('04/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 20, 'N', NULL, 0, NULL, 1, NULL, 1, 'ANA'), -- not approved
                (2024, 5, 1, TO_DATE('05/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'S', 12, 0, NULL, 1, NULL, 1, 'ANA'),   -- being bought
                (2024, 6, 1, TO_DATE('06/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'S', 13, 13, NULL, 1, NULL, 1, 'ANA'),  -- bought
                (2024, 7, 1, TO_DATE('07/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'S', NULL, 0, TO_DATE('12/06/2024', 'DD/MM/YYYY'), 1, NULL, 1, 'ANA'),-- written off
                (2024, 8, 3, TO_DATE('08/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 30, 'P', NULL, 0, NULL, 1, NULL, 1, 'BRUNO'),
                (2024, 9, 1, TO_DATE('15/06/2024 23:59', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'P', NULL, 0, NULL, 1, NULL, 1, 'ANA'),
                (2024, 10, 1, TO_DATE('16/06/2024', 'DD/MM/YYYY'), 500, 1, NULL, 10, 'P', NULL, 0, NULL, 1, NULL, 1, 'ANA'),
                (2024, 11, 1, TO_DATE('09/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 500, 1, NULL, 10, 'P', 14, 0, NULL, 1, NULL, 1, 'ANA'); -- waiting, with a process
        )");
    }

    // The browser's statement has no ORDER BY, so the numbers are sorted to make the comparison
    // independent of the order in which rows arrive. Duplicates are kept on purpose of the
    // comparison: a join that doubled a request would make the list differ.
    QList<int> numbers(const QString& sql,
                       const std::vector<std::pair<QString, QVariant>>& params = {}) const {
        db::Query q;
        q.sql().setText(sql);
        for (const auto& [name, v] : params) q.paramByName(name).setValue(v);
        q.open();
        QList<int> out;
        for (; !q.eof(); q.next())
            out << int(q.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The browser's statement, with its company, status and period filters.
const QString kBrowser = QStringLiteral(R"(SELECT T.*
FROM (
SELECT /*PRG# 2076*/ S.*, EMP.RAZAO_SOCIAL, OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO, E.DESCRICAO DESCRICAO_EMPENHO,
       FUNC.NOME NOME_FUNCIONARIO, ALM.NOME NOME_ALMOXARIFADO
  FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S
  LEFT JOIN KELMO_FIS.EMPRESA EMP ON S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA
  LEFT JOIN KELMO_GER.OBJETO_CUSTO OC ON S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo
  LEFT JOIN KELMO_GER.EMPENHO E ON S.codigo_empenho = E.codigo_empenho
  LEFT JOIN KELMO_RH.FUNCIONARIO FUNC ON S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO
  LEFT JOIN KELMO_MAT.ALMOXARIFADO ALM ON S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO
 WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)
/* filtro situacao */
   AND ((:AGUARDANDO = 'S' AND S.APROVADO = 'P' AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))
     OR (:APROVADA = 'S' AND S.APROVADO = 'S' AND (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0)
         AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))
     OR (:NAO_APROVADA = 'S' AND S.APROVADO = 'N' AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))
     OR (:EM_COMPRA = 'S' AND (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) AND S.ORDEM_COMPRA = 0
         AND S.APROVADO <> 'N' AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))
     OR (:COMPRADA = 'S' AND S.ORDEM_COMPRA > 0 AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))
     OR (:UTILIZA_BAIXA = 1 AND :BAIXADA = 'S' AND S.DATA_BAIXA IS NOT NULL))
   AND S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999
)T)");

// The six flags are read by position and must follow the order of the names below, one character
// each, 'S' to include a status. A shorter string would be read past its end.
std::vector<std::pair<QString, QVariant>> browserParams(double empresa, const char* flags, int utilizaBaixa) {
    const char* names[] = {"AGUARDANDO", "APROVADA", "NAO_APROVADA", "EM_COMPRA", "COMPRADA", "BAIXADA"};
    // Both dates are midnights, and the statement itself extends the last one by 0.99999 of a day,
    // which reaches 23:59:59. Request 9 at 23:59 on 15/06 is therefore inside the period and
    // request 10 at 00:00 on 16/06 outside it.
    std::vector<std::pair<QString, QVariant>> params = {
        {QStringLiteral("CODIGO_EMPRESA"), empresa},
        {QStringLiteral("UTILIZA_BAIXA"), utilizaBaixa},
        {QStringLiteral("DATA_INICIAL"), QDateTime(QDate(2024, 6, 1), QTime(0, 0))},
        {QStringLiteral("DATA_FINAL"), QDateTime(QDate(2024, 6, 15), QTime(0, 0))},
    };
    for (int i = 0; i < 6; ++i)
        params.push_back({QString::fromLatin1(names[i]), QString(QLatin1Char(flags[i]))});
    return params;
}

TEST_F(ViewsTest, TheBrowserListsTheRequestsOfEachStatusInTheUsersCompanies) {
    struct Case {
        const char* user;
        double empresa;
        const char* flags;  // waiting, approved, not approved, being bought, bought, written off
        int utilizaBaixa;
        QList<int> expected;
    };
    // Request 11 is waiting and has a process, so it appears both under waiting and under being
    // bought. With write-offs in use, request 7 shows only under its own flag; with 0 the
    // write-off date is ignored, so 7 counts as approved and the write-off flag finds nothing. The
    // value 2 matches neither alternative and empties the list even with every flag set. Company 0
    // means all companies the user may see, while asking for company 3 as ANA still gives nothing.
    const Case cases[] = {
        {"ANA", 0, "SNNNNN", 1, {1, 9, 11}}, {"ANA", 0, "NSNNNN", 1, {2, 3}},
        {"ANA", 0, "NSNNNN", 0, {2, 3, 7}},  {"ANA", 0, "NNSNNN", 1, {4}},
        {"ANA", 0, "NNNSNN", 1, {5, 11}},    {"ANA", 0, "NNNNSN", 1, {6}},
        {"ANA", 0, "NNNNNS", 1, {7}},        {"ANA", 0, "NNNNNS", 0, {}},
        {"ANA", 0, "SSSSSS", 2, {}},         {"ANA", 2, "SSSSSS", 1, {3, 4}},
        {"ANA", 3, "SSSSSS", 1, {}},         {"BRUNO", 0, "SSSSSS", 1, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(QLatin1String(c.user))
                         .arg(c.empresa)
                         .arg(QLatin1String(c.flags))
                         .arg(c.utilizaBaixa)
                         .toStdString());
        // The view filters by the session's user, so the login has to come before the query of
        // each case.
        login(c.user);
        EXPECT_EQ(numbers(kBrowser, browserParams(c.empresa, c.flags, c.utilizaBaixa)), c.expected);
    }
}

TEST_F(ViewsTest, TheRequestViewCarriesTheNamesTheScreensShow) {
    login("ANA");
    db::Query q;
    q.sql().setText(
        QStringLiteral("SELECT * FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE NUMERO_SOLICITACAO = :N"));
    q.paramByName(QStringLiteral("N")).setAsFloat(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    using db::FieldType;
    // The types matter as much as the names, since a changed cast in the view would give the
    // screens another kind of field. Only the identifier is an Integer, and the other numeric
    // columns are Float. DESCRICAO_ORIGIEM is spelled this way in the view and has to be asked for
    // in the same spelling.
    const std::pair<const char*, FieldType> columns[] = {
        {"ID_SOLICITACAO_COMPRA", FieldType::Integer},
        {"ANO_SOLICITACAO", FieldType::Float},
        {"NUMERO_SOLICITACAO", FieldType::Float},
        {"CODIGO_EMPRESA", FieldType::Float},
        {"DESCRICAO_ORIGIEM", FieldType::String},
        {"TIPO", FieldType::Float},
        {"DATA", FieldType::DateTime},
        {"CODIGO_MATERIAL", FieldType::Float},
        {"MATERIAL", FieldType::String},
        {"QUANTIDADE", FieldType::Float},
        {"FAMILIA", FieldType::String},
        {"GRUPO", FieldType::String},
        {"UNIDADE_MEDIDA", FieldType::String},
        {"CODIGO_UNIDADE_MEDIDA", FieldType::String},
        {"CODIGO_OBJETO_CUSTO_ORCAMENTO", FieldType::Float},
        {"CODIGO_EMPENHO", FieldType::Float},
        {"DATA_APROVACAO", FieldType::DateTime},
        {"AUTORIZANTE", FieldType::String},
        {"APROVADO", FieldType::String},
        {"DATA_BAIXA", FieldType::DateTime},
        {"ORDEM_COMPRA", FieldType::Float},
        {"NUMERO_PROCESSO", FieldType::Float},
        {"ANO_PROCESSO", FieldType::Float},
        {"PREVISAO_ENTREGA", FieldType::DateTime},
        {"MARCA", FieldType::String},
        {"CODIGO_USUARIO", FieldType::String},
        {"FORMA", FieldType::Float},
        {"OBSERVACAO", FieldType::String},
        {"CODIGO_FUNCIONARIO", FieldType::Float},
        {"USO_INTERNO", FieldType::String},
        {"PRIORIDADE", FieldType::Float},
        {"CODIGO_ALMOXARIFADO", FieldType::Float},
        {"SEQUENCIAL_ORDEM_SERVICO", FieldType::Float},
        {"DESCRICAO_ORDEM_SERVICO", FieldType::String},
    };
    for (const auto& [name, type] : columns) {
        const db::Field* field = q.findField(QString::fromLatin1(name));
        // The assertion ends the test on a missing column, because the next line reads through the
        // pointer.
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->dataType(), type) << name;
    }
    EXPECT_EQ(q.fieldByName(QStringLiteral("MATERIAL")).asString(), QStringLiteral("ROLAMENTO 6204 2RS SKF"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("FAMILIA")).asString(),
              QStringLiteral("Rolamentos e Transmissão"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("GRUPO")).asString(), QStringLiteral("Rolamentos"));
    // Request 1 was entered in CX although its material is kept in PC, so the unit of the request
    // must win over that of the material.
    EXPECT_EQ(q.fieldByName(QStringLiteral("UNIDADE_MEDIDA")).asString(), QStringLiteral("Caixa"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_ORIGIEM")).asString(), QStringLiteral("Manutenção"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString(),
              QStringLiteral("Troca de rolamentos - Prensa 03"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));

    // Without a unit of its own a request shows the material's.
    q.close();
    // Request 2 has neither a unit nor a service order. It must still come back as a row, with the
    // description of the order null, so the view may not require a matching service order.
    q.paramByName(QStringLiteral("N")).setAsFloat(2);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("UNIDADE_MEDIDA")).asString(), QStringLiteral("Peça"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).isNull());
}

TEST_F(ViewsTest, ANewRequestGetsItsKeyAndItsAuthorFromTheDatabase) {
    login("ANA");
    // The statement names neither ID_SOLICITACAO_COMPRA nor ORDEM_COMPRA, so whatever they hold
    // afterwards was supplied by the database. One parameter, CODIGO_OBJETO_CUSTO_ORCAMENTO, feeds
    // two columns.
    const QString insert = QStringLiteral(
        "INSERT INTO /*PRG# 2076*/ KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
        "CODIGO_OBJETO_CUSTO, "
        "CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO, DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, "
        "AUTORIZANTE, MARCA, "
        "CODIGO_USUARIO, TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO, "
        "CODIGO_FUNCIONARIO, "
        "USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO, PRIORIDADE, "
        "CODIGO_ALMOXARIFADO, "
        "SEQUENCIAL_ORDEM_SERVICO) VALUES (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, "
        ":CODIGO_OBJETO_CUSTO_ORCAMENTO, "
        ":CODIGO_MATERIAL, :ANO_PROCESSO, :NUMERO_PROCESSO, :DATA, :QUANTIDADE, :PREVISAO_ENTREGA, "
        ":APROVADO, :AUTORIZANTE, "
        ":MARCA, :CODIGO_USUARIO, :TIPO, :FORMA, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_EMPENHO, "
        ":OBSERVACAO, "
        ":CODIGO_FUNCIONARIO, :USO_INTERNO, :CODIGO_UNIDADE_MEDIDA, :CODIGO_EMPRESA, :DATA_APROVACAO, "
        ":PRIORIDADE, "
        ":CODIGO_ALMOXARIFADO, :SEQUENCIAL_ORDEM_SERVICO)");
    // Read once before the loop, so both new requests are compared with the highest identifier of
    // the fixture.
    const qint64 before =
        value("SELECT max(ID_SOLICITACAO_COMPRA) FROM KELMO_MAT.SOLICITACAO_COMPRA").toLongLong();
    // The first pass leaves the author null and expects the user of the session, ANA. The second
    // names BRUNO while ANA is logged in and expects that name to be kept: the database fills a
    // gap but does not overwrite.
    for (const QVariant& author : {QVariant(), QVariant(QStringLiteral("BRUNO"))}) {
        const double numero =
            value(QStringLiteral(
                      "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL"))
                .toDouble();
        // Each pass draws a fresh number, so the second request does not collide with the first
        // under the same year. PRIORIDADE is passed as text although the view returns it as a
        // number, so the database has to convert it.
        run(insert, {{QStringLiteral("ANO_SOLICITACAO"), 2025.0},
                     {QStringLiteral("NUMERO_SOLICITACAO"), numero},
                     {QStringLiteral("CODIGO_MATERIAL"), 500.0},
                     {QStringLiteral("DATA"), QDateTime(QDate(2025, 1, 14), QTime(9, 30))},
                     {QStringLiteral("QUANTIDADE"), 3.0},
                     {QStringLiteral("APROVADO"), QStringLiteral("P")},
                     {QStringLiteral("CODIGO_USUARIO"), author},
                     {QStringLiteral("TIPO"), 1.0},
                     {QStringLiteral("FORMA"), 1.0},
                     {QStringLiteral("CODIGO_EMPRESA"), 1.0},
                     {QStringLiteral("PRIORIDADE"), QStringLiteral("0")},
                     {QStringLiteral("CODIGO_ALMOXARIFADO"), 10.0}});
        db::Query q;
        q.sql().setText(
            QStringLiteral("SELECT * FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO "
                           "WHERE ANO_SOLICITACAO = :A AND NUMERO_SOLICITACAO = :N"));
        // The year is part of the search because a number drawn from the sequence may already
        // exist among the requests of 2024.
        q.paramByName(QStringLiteral("A")).setAsFloat(2025);
        q.paramByName(QStringLiteral("N")).setAsFloat(numero);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_GT(q.fieldByName(QStringLiteral("ID_SOLICITACAO_COMPRA")).asInteger(), before);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_USUARIO")).asString(),
                  author.isNull() ? QStringLiteral("ANA") : author.toString());
        // An order of 0, not null, marks a request that has not been bought: the browser's filter
        // for requests being bought compares ORDER_COMPRA with 0, and a null would never match.
        EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asInteger(), 0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_ORIGIEM")).asString(), QStringLiteral("Usuário"));
    }
}

TEST_F(ViewsTest, ARequestGoesOnlyAfterItsAttachmentsAndAnAttachmentNeedsItsRequest) {
    login("ANA");
    const QString attach = QStringLiteral(
        "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (id_solicitacao_compra_anexos, ano_solicitacao, "
        "numero_solicitacao, "
        "nome_arquivo, anexo, enviar_fornecedor, usuario, data) VALUES (:id, :ano, :numero, :nome, :anexo, "
        "1, USER, TRUNC(SYSDATE))");
    run(attach, {{"id", 1.0},
                 {"ano", 2024.0},
                 {"numero", 2.0},
                 {"nome", QStringLiteral("orcamento.txt")},
                 {"anexo", QByteArray("Orçamento")}});
    // No request 999 exists in 2024, so the insert must be refused. The identifier differs from
    // that of the first attachment, so a repeated identifier cannot be the cause of the error.
    EXPECT_FALSE(errorOf(attach, {{"id", 2.0},
                                  {"ano", 2024.0},
                                  {"numero", 999.0},
                                  {"nome", QStringLiteral("x.txt")},
                                  {"anexo", QByteArray("x")}})
                     .isEmpty());

    const std::vector<std::pair<QString, QVariant>> key = {{"ano", 2024.0}, {"numero", 2.0}};
    const QString deleteRequest = QStringLiteral(
        "DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = :ano AND NUMERO_SOLICITACAO = "
        ":numero");
    // Attachment 1 still points to the request. The text of the error is checked and not just its
    // presence, so that a failure for some other reason, such as a mistake in the statement, does
    // not pass as the expected refusal.
    EXPECT_TRUE(errorOf(deleteRequest, key).contains(QStringLiteral("foreign key"), Qt::CaseInsensitive));
    // The transaction begins only after the refused statements, as a failed one would leave a
    // PostgreSQL transaction unusable. Inside it the attachments go first, and the commit makes
    // both deletions take effect together, so a request is never left without its attachments by a
    // failure halfway.
    database.startTransaction();
    run(QStringLiteral("DELETE kelmo_mat.solicitacao_compra_anexos where ano_solicitacao = :ano and "
                       "numero_solicitacao = :numero"),
        key);
    run(deleteRequest, key);
    database.commit();
    // The number alone is enough here, because the fixture has a single request 2.
    EXPECT_EQ(
        value("SELECT count(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 2").toInt(),
        0);
}

TEST_F(ViewsTest, TheWarehouseViewShowsTheActiveWarehousesOfTheUsersCompanies) {
    // Each call opens a new query, so the list reflects the user logged in at that moment and not
    // the one of an earlier call.
    auto codes = [this]() {
        db::Query q;
        q.sql().setText(
            QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM KELMO_MAT.V_ALMOXARIFADO ORDER BY 1"));
        q.open();
        QList<int> out;
        for (; !q.eof(); q.next()) out << int(q.field(0).asInteger());
        return out;
    };
    login("ANA");
    // ANA sees one warehouse in each of her companies 1 and 2. Warehouse 11 is also in company 1
    // but inactive, and 30 belongs to company 3, which only BRUNO's list shows.
    EXPECT_EQ(codes(), (QList<int>{10, 20}));
    login("BRUNO");
    EXPECT_EQ(codes(), (QList<int>{30}));
}

}  // namespace
