// Functions over materials, stock, requests, purchase orders and ledger accounts, against a small
// fixture of movements, requests and orders around 15/06/2024.

#include "support/HostDatabase.h"

#include <QDateTime>

#include <cmath>

namespace {

// Checks the database's own functions by calling them in SELECT statements and comparing the
// results with figures worked out by hand from one fixture. SetUp loads that fixture before each
// test, so a changed quantity, date or status there shifts the expected values of several tests at
// once. The tests first take the functions singly, with their date limits and their zero and null
// arguments, and then together in one long statement. The account tree is loaded by its own test,
// since no other one reads it.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Material 500 carries the figures under test. Material 501 has movements, an order item and a
// request of its own, with the conspicuous quantities 99, 70 and 100, so a function that forgot to
// filter by material would miss its expected value by a wide margin.
class MaterialFunctionsTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        // Rows go in after the rows they refer to: family, group, unit and warehouse before
        // material, and orders before their items. Warehouses 10 and 20 belong to company 1 and
        // warehouse 30 to company 3, which is what separates the company totals from the warehouse
        // totals. Most requests that must not count have a quantity of 100, so one that slips in
        // shows plainly in a sum of small numbers such as 4 + 6.
        exec(R"(
            INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Rolamentos');
            INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Rolamentos de Esferas');
            INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('PC', 'Peça');
            INSERT INTO KELMO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES
                (10, 'Central', 1), (20, 'Manutenção', 1), (30, 'Outra empresa', 3);
            INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA,
                                              CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO, ESTOQUE_MAXIMO) VALUES
                (500, 'ROLAMENTO 6204', 1, 1, 'PC', 10, 2, 20),
                (501, 'ROLAMENTO 6205', 1, 1, 'PC', 10, NULL, NULL);
            INSERT INTO KELMO_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO) VALUES
                (10, 500, 5, 50), (20, 500, NULL, NULL), (30, 500, NULL, NULL), (10, 501, NULL, NULL);
            INSERT INTO KELMO_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA,
                                                       TIPO_MOVIMENTO, QUANTIDADE) VALUES
                (1, 10, 500, TO_DATE('10/01/2024', 'DD/MM/YYYY'), 'E', 100),
                (2, 10, 500, TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'S', 10),
                (3, 10, 500, TO_DATE('20/04/2024', 'DD/MM/YYYY'), 'S', 5),
                (4, 10, 500, TO_DATE('31/05/2024 23:00', 'DD/MM/YYYY HH24:MI'), 'S', 7),
                (5, 10, 500, TO_DATE('01/06/2024 08:00', 'DD/MM/YYYY HH24:MI'), 'S', 3),
                (6, 10, 500, TO_DATE('10/06/2024', 'DD/MM/YYYY'), 'E', 50),
                (7, 20, 500, TO_DATE('01/02/2024', 'DD/MM/YYYY'), 'E', 40),
                (8, 20, 500, TO_DATE('02/04/2024', 'DD/MM/YYYY'), 'S', 4),
                (9, 30, 500, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 'E', 30),
                (10, 30, 500, TO_DATE('15/05/2024', 'DD/MM/YYYY'), 'S', 20),
                (11, 10, 501, TO_DATE('10/05/2024', 'DD/MM/YYYY'), 'S', 99);           -- another material
            INSERT INTO KELMO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, DATA, FORNECEDOR,
                                                  SITUACAO) VALUES
                (2024, 1, 1, TO_DATE('01/05/2024', 'DD/MM/YYYY'), 'Fornecedor A', 'E'),
                (2024, 2, 1, TO_DATE('10/06/2024 12:00', 'DD/MM/YYYY HH24:MI'), 'Fornecedor B', 'A'),
                (2024, 3, 1, TO_DATE('14/06/2024', 'DD/MM/YYYY'), 'Fornecedor C', 'C'),       -- cancelled
                (2024, 4, 3, TO_DATE('12/06/2024', 'DD/MM/YYYY'), 'Fornecedor D', 'A'),       -- other company
                (2024, 5, 1, TO_DATE('20/06/2024', 'DD/MM/YYYY'), 'Fornecedor E', 'A');
            INSERT INTO KELMO_MAT.ITEM_ORDEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,
                                                       CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO) VALUES
                (1, 2024, 1, 500, 50, 50, 10),
                (2, 2024, 2, 500, 30, 10, 12),
                (3, 2024, 2, 500, 5, 8, 12),
                (4, 2024, 3, 500, 40, 0, 99),
                (5, 2024, 4, 500, 7, 0, 15),
                (6, 2024, 5, 500, 25, 0, 13),
                (7, 2024, 2, 501, 70, 0, 1);
            INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, DATA,
                    CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, ORDEM_COMPRA, ID_ITEM_COMPRA, DATA_BAIXA,
                    CODIGO_USUARIO) VALUES
                (2024, 1, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 4, 10, 'P', 0, NULL, NULL, 'ANA'),         -- counts
                (2024, 2, 1, TO_DATE('15/06/2024 18:00', 'DD/MM/YYYY HH24:MI'), 500, 6, 10, 'S', 0, NULL, NULL, 'ANA'),      -- counts
                (2024, 3, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'N', 0, NULL, NULL, 'ANA'),       -- not approved
                (2024, 4, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'S', 77, NULL, NULL, 'ANA'),      -- bought
                (2024, 5, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'S', 0, NULL, TO_DATE('07/06/2024', 'DD/MM/YYYY'), 'ANA'),      -- written off
                (2024, 6, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 8, 20, 'S', 0, NULL, NULL, 'ANA'),         -- other warehouse
                (2024, 7, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'P', 0, NULL, NULL, 'ANA'),       -- the request being edited
                (2024, 8, 3, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 9, 30, 'P', 0, NULL, NULL, 'BRUNO'),       -- other company
                (2024, 9, 1, TO_DATE('16/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'S', 0, NULL, NULL, 'ANA'),       -- after the date
                (2024, 10, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 500, 100, 10, 'S', 0, 7, NULL, 'ANA'),         -- already an order item
                (2024, 11, 1, TO_DATE('01/06/2024', 'DD/MM/YYYY'), 501, 100, 10, 'S', 0, NULL, NULL, 'ANA');      -- another material
        )");
        login("ANA");
    }

    double number(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params) const {
        const QVariant v = value(sql, params);
        EXPECT_FALSE(v.isNull()) << sql.toStdString();
        return v.toDouble();
    }
};

TEST_F(MaterialFunctionsTest, StockIsEntriesLessExitsUpToTheMoment) {
    const QString sql = QStringLiteral("SELECT KELMO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:m, :a, :d) Q FROM DUAL");
    struct Case {
        double almox;
        QVariant data;
        double expected;
    };
    // For warehouse 10 the movements give 100 - 10 - 5 - 7 - 3 + 50 = 125. Warehouse 0 adds up all
    // of them, whatever the company: 125 + 36 + 10 = 171. The exit of 7 is stamped 31/05 at 23:00,
    // so the stock is 85 an hour earlier and 78 at that very moment, which makes the limit
    // inclusive. A null date sets no limit, and a date before the first movement gives 0, not
    // null.
    const Case cases[] = {
        {10, at(2024, 6, 15, 12), 125}, {0, at(2024, 6, 15, 12), 171}, {20, at(2024, 6, 15, 12), 36},
        {10, at(2024, 5, 31, 22), 85},  {10, at(2024, 5, 31, 23), 78}, {10, QVariant(), 125},
        {10, at(2023, 12, 31), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(number(sql, {{"m", 500.0}, {"a", c.almox}, {"d", c.data}}), c.expected)
            << c.almox << " " << c.data.toDateTime().toString().toStdString();
}

TEST_F(MaterialFunctionsTest, ExitsAndTheQuarterlyMeanCountTheCompanysWarehouses) {
    const QString saidas = QStringLiteral("SELECT KELMO_MAT.SAIDAS(:m, :i, :f, :e) Q FROM DUAL");
    const QDateTime may1 = at(2024, 5, 1), may31 = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
    // In May company 1 has only the exit of 7 from warehouse 10, and company 3 the 20 from
    // warehouse 30. Company 0 takes both, 27. The end is given as 23:59:59 because the exit of 7
    // happened at 23:00 on the last day.
    EXPECT_DOUBLE_EQ(number(saidas, {{"m", 500.0}, {"i", may1}, {"f", may31}, {"e", 1.0}}), 7);
    EXPECT_DOUBLE_EQ(number(saidas, {{"m", 500.0}, {"i", may1}, {"f", may31}, {"e", 3.0}}), 20);
    EXPECT_DOUBLE_EQ(number(saidas, {{"m", 500.0}, {"i", may1}, {"f", may31}, {"e", 0.0}}), 27);
    // The end of the period counts to the minute and is not widened to the whole day: closing at
    // 22:00 leaves out the exit at 23:00, and a period without exits gives 0, not null.
    EXPECT_DOUBLE_EQ(number(saidas, {{"m", 500.0}, {"i", may1}, {"f", at(2024, 5, 31, 22)}, {"e", 1.0}}), 0);

    // March to May, the three whole months before June: 10 + 5 + 4 + 7 in company 1.
    const QString medio = QStringLiteral(
        "SELECT nvl(kelmo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(:m, :d, :e),0) Q FROM DUAL");
    // Warehouse 10 contributes 10 + 5 + 7 and warehouse 20 contributes 4, hence 26 / 3. The exit
    // of 3 on 01/06 stays out because the month of the given date is not part of the mean. Thirds
    // have no exact binary form, so the comparison allows a small tolerance.
    EXPECT_NEAR(number(medio, {{"m", 500.0}, {"d", at(2024, 6, 15, 10)}, {"e", 1.0}}), 26.0 / 3, 1e-9);
    // The first day of June already has March to May as its quarter, and the one exit of company 3
    // in it gives 20 / 3.
    EXPECT_NEAR(number(medio, {{"m", 500.0}, {"d", at(2024, 6, 1)}, {"e", 3.0}}), 20.0 / 3, 1e-9);
    // On the last evening of March the quarter is still December to February, which holds entries
    // but no exits. The exit of 10 on 05/03 would give 10 / 3 if the current month were counted.
    EXPECT_NEAR(number(medio, {{"m", 500.0}, {"d", at(2024, 3, 31, 23)}, {"e", 1.0}}), 0, 1e-9);
    EXPECT_DOUBLE_EQ(number(medio, {{"m", 500.0}, {"d", QVariant()}, {"e", 1.0}}), 0);
}

TEST_F(MaterialFunctionsTest, PendingRequestsAreOpenApprovedOrWaitingRequestsUpToTheDay) {
    const QString sql = QStringLiteral(
        "SELECT kelmo_mat.pkg_solicitacao_compra.quantidade_solicitacao(:m, :a, :e, :d, :ano, :num) Q FROM "
        "DUAL");
    struct Case {
        double almox, empresa;
        QVariant ano, numero;
        double expected;
    };
    // The date passed is 15/06 at 09:00, yet request 2, dated 18:00 that day, counts, while
    // request 9 of the 16th does not: the limit is the day and not the hour. Year and number name
    // the request to leave out, so request 7 with its 100 is missing from 4 + 6 = 10 and appears
    // in 110 once they are null. In the last case request 8 is the only candidate and excludes
    // itself, which must give 0 and not null.
    const Case cases[] = {
        {10, 1, 2024.0, 7.0, 10},              // requests 1 and 2
        {0, 1, 2024.0, 7.0, 18},               // and 6, of another warehouse
        {0, 0, 2024.0, 7.0, 27},               // and 8, of another company
        {10, 1, QVariant(), QVariant(), 110},  // a new request: 7 counts too
        {30, 3, 2024.0, 8.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(number(sql, {{"m", 500.0},
                                      {"a", c.almox},
                                      {"e", c.empresa},
                                      {"d", at(2024, 6, 15, 9)},
                                      {"ano", c.ano},
                                      {"num", c.numero}}),
                         c.expected)
            << c.almox << " " << c.empresa;
}

TEST_F(MaterialFunctionsTest, LastPriceAndPendingOrdersComeFromThePurchaseOrders) {
    const QString preco =
        QStringLiteral("SELECT kelmo_mat.pkg_solicitacao_compra.valor_ultima_compra(:m, :d, :e) P FROM DUAL");
    // Company 1 gets the 12 of order 2, dated 10/06, because the later order 3 at 99 is cancelled.
    // Company 3 gets the 15 of its order of 12/06, and company 0 also gets 15, as that is the
    // latest valid order of all. Order 5 at 13 is dated 20/06, after the day asked for.
    EXPECT_DOUBLE_EQ(number(preco, {{"m", 500.0}, {"d", at(2024, 6, 15)}, {"e", 1.0}}), 12);
    EXPECT_DOUBLE_EQ(number(preco, {{"m", 500.0}, {"d", at(2024, 6, 15)}, {"e", 3.0}}), 15);
    EXPECT_DOUBLE_EQ(number(preco, {{"m", 500.0}, {"d", at(2024, 6, 15)}, {"e", 0.0}}), 15);
    // Order 2 is stamped 12:00 on 10/06 and still counts for midnight of that day, so whole days
    // are compared here. One hour before that midnight the answer falls back to the 10 of order 1.
    EXPECT_DOUBLE_EQ(number(preco, {{"m", 500.0}, {"d", at(2024, 6, 10)}, {"e", 1.0}}), 12);
    EXPECT_DOUBLE_EQ(number(preco, {{"m", 500.0}, {"d", at(2024, 6, 9, 23)}, {"e", 1.0}}), 10);
    // No order exists yet on 30/04, and the function answers null where the others give 0. The
    // screen's statement wraps the call in nvl for this reason.
    EXPECT_TRUE(value(preco, {{"m", 500.0}, {"d", at(2024, 4, 30)}, {"e", 1.0}}).isNull());

    const QString pendente =
        QStringLiteral("SELECT kelmo_mat.pkg_ordem_compra.quantidade_pendente(:m, :e) Q FROM DUAL");
    // Each item counts what is ordered less what is received, but never below zero. For company 1
    // that is 50 - 50 = 0, 30 - 10 = 20, 0 for the item of 5 that received 8, and 25, in total 45.
    // Letting the surplus of 3 offset other items would give 42. The 40 of the cancelled order are
    // ignored, and a material without orders gives 0.
    EXPECT_DOUBLE_EQ(number(pendente, {{"m", 500.0}, {"e", 1.0}}), 45);
    EXPECT_DOUBLE_EQ(number(pendente, {{"m", 500.0}, {"e", 3.0}}), 7);
    EXPECT_DOUBLE_EQ(number(pendente, {{"m", 500.0}, {"e", 0.0}}), 52);
    EXPECT_DOUBLE_EQ(number(pendente, {{"m", 999.0}, {"e", 0.0}}), 0);
}

// The stock panel's statement of the request editor, as the screen runs it.
TEST_F(MaterialFunctionsTest, TheStockPanelStatementGivesEveryFigure) {
    // A code of 0 falls back to the warehouse of the stock row and then to the material's own, and
    // any other code is used as it is. The expression is inserted through %1 into both the stock
    // and the pending request columns, so the two figures refer to the same warehouse.
    const QString w = QStringLiteral(
        "decode(:codigo_almoxarifado, 0, nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), "
        ":codigo_almoxarifado)");
    db::Query q;
    q.sql().setLines({
        QStringLiteral("select /*prg #1597*/ kelmo_mat.estoque_atual_almoxarifado(m.codigo_material, %1, "
                       "sysdate) estoque_atual,")
            .arg(w),
        QStringLiteral("       nvl(e.estoque_minimo, m.estoque_minimo) estoque_minimo,"),
        QStringLiteral("       nvl(e.estoque_maximo, m.estoque_maximo) estoque_maximo,"),
        QStringLiteral("       kelmo_mat.saidas(m.codigo_material, trunc(sysdate, 'MONTH'), sysdate, "
                       "a.codigo_empresa) consumo_mes_atual,"),
        QStringLiteral("       kelmo_mat.saidas(m.codigo_material, add_months(trunc(sysdate, 'MONTH'), - 1), "
                       "last_day(add_months(sysdate, - 1)), a.codigo_empresa) consumo_mes_anterior,"),
        QStringLiteral(
            "       nvl(kelmo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, "
            ":data_solicitacao, "
            "a.codigo_empresa),0) consumo_medio_trimestral,"),
        QStringLiteral(
            "       nvl(kelmo_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, %1, "
            ":codigo_empresa, "
            ":data_solicitacao, :ano_solicitacao, :numero_solicitacao),0) qtde_solicitacao_pendente,")
            .arg(w),
        QStringLiteral("       nvl(kelmo_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, "
                       ":codigo_empresa),0) oc_pendente,"),
        QStringLiteral(
            "       "
            "nvl(kelmo_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material,:data_solicitacao, "
            ":codigo_empresa),0) preco_ultima_compra"),
        QStringLiteral("  from kelmo_mat.material m"),
        QStringLiteral("  join kelmo_mat.almoxarifado a on m.codigo_almoxarifado = a.codigo_almoxarifado"),
        QStringLiteral("  left join kelmo_mat.estoque e on e.codigo_material = m.codigo_material"),
        QStringLiteral(" where m.codigo_material = :codigo_material"),
        QStringLiteral(
            "   and nvl(e.codigo_almoxarifado,m.codigo_almoxarifado) = decode(:codigo_almoxarifado, 0, "
            "m.codigo_almoxarifado, :codigo_almoxarifado)"),
        QStringLiteral("   and e.ativo = 1"),
    });
    // The name occurs many times in the statement, in the inserted expression and in the filter,
    // and is set once here. With 10, the filter keeps one of the three stock rows of material 500,
    // which is why exactly one record is expected below.
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(10);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(500);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(1);
    q.paramByName(QStringLiteral("data_solicitacao")).setAsDateTime(at(2024, 6, 15, 9));
    // Year and number stand for the request open in the editor. They keep its own quantity of 100
    // out of the pending figure, which is therefore 10 and not 110.
    q.paramByName(QStringLiteral("ano_solicitacao")).setAsFloat(2024);
    q.paramByName(QStringLiteral("numero_solicitacao")).setAsFloat(7);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // The fixture lies in the past: nothing moved this month or the last one.
    const std::pair<const char*, double> expected[] = {
        {"ESTOQUE_ATUAL", 125},   {"ESTOQUE_MINIMO", 5},       {"ESTOQUE_MAXIMO", 50},
        {"CONSUMO_MES_ATUAL", 0}, {"CONSUMO_MES_ANTERIOR", 0}, {"QTDE_SOLICITACAO_PENDENTE", 10},
        {"OC_PENDENTE", 45},      {"PRECO_ULTIMA_COMPRA", 12},
    };
    // The limits 5 and 50 come from the stock row of warehouse 10 and win over the 2 and 20 of the
    // material itself. The other figures repeat those of the single function tests for warehouse
    // 10 and company 1, so a difference here points to the statement and not to the function.
    for (const auto& [name, figure] : expected)
        EXPECT_DOUBLE_EQ(q.fieldByName(QString::fromLatin1(name)).asFloat(), figure) << name;
    EXPECT_NEAR(q.fieldByName(QStringLiteral("CONSUMO_MEDIO_TRIMESTRAL")).asFloat(), 26.0 / 3, 1e-9);
}

// The function takes the internal code of an account, while the list compares the account numbers,
// so the two must not be mixed up when the fixture changes. Codes 1 and 2 are named as parent by
// other rows and drop out. Code 5 has neither parent nor children and still counts as a leaf.
TEST_F(MaterialFunctionsTest, OnlyLeafAccountsHaveNoChildren) {
    exec(
        R"(INSERT INTO KELMO_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO, DESCRICAO,
                                                    CODIGO_CONTA_CONTABIL_PAI) VALUES
                (1, 1, 31, '3.1', 'Custos', NULL),
                (2, 1, 3101, '3.1.01', 'Materiais', 1),
                (3, 1, 310101, '3.1.01.001', 'Consumo', 2),
                (4, 1, 310102, '3.1.01.002', 'Manutenção', 2),
                (5, 1, 41, '4.1', 'Despesas sem subcontas', NULL))");
    db::Query q;
    q.sql().setText(QStringLiteral(
        "SELECT cc.conta FROM KELMO_FIS.CONTA_CONTABIL cc "
        "WHERE KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(cc.codigo_conta_contabil) = 0 ORDER BY cc.conta"));
    q.open();
    QList<qint64> leaves;
    for (; !q.eof(); q.next()) leaves << q.field(0).asInteger();
    // The order is numeric, so 41 comes before 310101.
    EXPECT_EQ(leaves, (QList<qint64>{41, 310101, 310102}));
    EXPECT_EQ(value(QStringLiteral("SELECT KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:c) F FROM DUAL"),
                    {{"c", 2.0}})
                  .toInt(),
              1);
    // An account that does not exist has no children either: the answer is 0, not null and not an
    // error.
    EXPECT_EQ(value(QStringLiteral("SELECT KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:c) F FROM DUAL"),
                    {{"c", 99.0}})
                  .toInt(),
              0);
}

}  // namespace
