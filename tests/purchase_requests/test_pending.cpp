/*
 * Inserts purchase requests straight into the host database, has the pending-requests form query
 * them through atualiza_Grid, and compares what comes out: the dataset rows, the grid's cells and
 * footer, the window and the exported workbook. A separate test checks the colour legend, which
 * needs no database. Rows and the write-off setting must be in place before atualiza_Grid runs,
 * because the list is a result of that call and not a live view. The fixture swaps the shared
 * format settings for defaults and puts the old ones back, so the expected texts don't depend on
 * what ran before.
 */
#include "purchase_requests/U_Solicitacao_Compra2_Novo_Legenda.h"
#include "purchase_requests/U_SolicitacoesPendentes.h"

#include "platform/db/Values.h"
#include "support/HostDatabase.h"
#include "support/WorkbookReader.h"

#include <QApplication>
#include <QTemporaryDir>

#include <optional>

namespace {

using purchase_requests::TF_SolicitacoesPendentes;

// The defaults describe an approved request of company 1, warehouse 10 and material 100, so a test
// names just what differs. numero and data have no useful default and must be given. Designated
// initialisers have to follow the order of these fields, so moving one breaks the calls to add.
struct Request {
    int numero;
    int empresa = 1;
    int almoxarifado = 10;
    QDateTime data;
    double quantidade = 10;
    const char* aprovado = "S";
    // Left invalid, it means not written off; add turns it into an empty QVariant.
    QDateTime dataBaixa = {};
    int material = 100;
    // Together with the year 2024, 900 matches the order inserted by SetUp, while 901 matches
    // none; the first test relies on that difference.
    QVariant anoProcesso = {};
    QVariant numeroProcesso = {};
    QVariant idItemCompra = {};
};

// A moment in March 2024: at(15, 10, 30) is the 15th at 10:30, and at(15) is midnight at the start
// of that day.
QDateTime at(int day, int hour = 0, int minute = 0) {
    return db::makeDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

// Companies 1 and 2 with the user ANA, warehouses 10 and 11, material 100 kept in stock and material 200 that
// is not, an open purchase order 2024/900 with item 7.
class PendingRequests : public HostDatabaseTest {
protected:
    // Master rows go in before the rows that name them: family, group, unit, material, then stock.
    // Material 200 gets no stock row on purpose.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        // formatSettings() hands out a reference, so the assignment below outlives this test
        // unless the copy is put back.
        saved = db::formatSettings();
        db::formatSettings() = db::FormatSettings();
        companiesAndUsers();
        login("ANA");
        exec(R"(INSERT INTO KELMO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES
                    (10, 'Central', 1), (11, 'Oficina', 1);
                INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Consumo');
                INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Escritório');
                INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade');
                INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                                                  CODIGO_UNIDADE_MEDIDA) VALUES
                    (100, 'Papel A4', 1, 1, 'UN'), (200, 'Caneta', 1, 1, 'UN');
                INSERT INTO KELMO_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) VALUES (10, 100), (11, 100))");
        run("INSERT INTO KELMO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
            "DATA, FORNECEDOR) "
            "VALUES (2024, 900, 1, :d, 'Papelaria')",
            {{"d", at(1)}});
        run("INSERT INTO KELMO_MAT.ITEM_ORDEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, "
            "CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO) VALUES (7, 2024, 900, 100, 10, 2)");
        // Created last, once the user is logged in and the default formats are set.
        form = ui::Form::create<TF_SolicitacoesPendentes>();
    }
    // Undoes SetUp in reverse: the form goes while the database fixture is still up.
    void TearDown() override {
        form.reset();
        db::formatSettings() = saved;
        HostDatabaseTest::TearDown();
    }

    // The year is fixed at 2024, so within a test numero alone tells requests apart.
    void add(const Request& r) {
        run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "DATA, "
            "CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, DATA_BAIXA, ANO_PROCESSO, "
            "NUMERO_PROCESSO, "
            "ID_ITEM_COMPRA) VALUES (2024, :numero, :empresa, :data, :material, :quantidade, :almox, "
            ":aprovado, "
            ":baixa, :ano_processo, :numero_processo, :item)",
            {{"numero", r.numero},
             {"empresa", r.empresa},
             {"data", r.data},
             {"material", r.material},
             {"quantidade", r.quantidade},
             {"almox", r.almoxarifado},
             {"aprovado", QString::fromLatin1(r.aprovado)},
             {"baixa", r.dataBaixa.isValid() ? QVariant(r.dataBaixa) : QVariant()},
             {"ano_processo", r.anoProcesso},
             {"numero_processo", r.numeroProcesso},
             {"item", r.idItemCompra}});
    }
    // The form already exists when a test calls this, so the setting has to take effect at the
    // next atualiza_Grid.
    void writeOff(bool on) {
        run("UPDATE KELMO.CONFIG_KELMO SET UTILIZA_BAIXA_SOLICIT_COMPRA = :on", {{"on", on ? 1 : 0}});
    }

    // Listed rows as "company/number: quantity", in the list's order.
    QStringList listed(double material, double empresa, double almoxarifado, double ano = 2024,
                       double numero = 0) {
        // The base moment is 10:30 on the 15th, which lets tests place requests later on the same
        // day. Zero for company or warehouse means no filter on it; ano and numero name the
        // request being edited.
        form->atualiza_Grid(material, empresa, almoxarifado, at(15, 10, 30), ano, numero);
        QStringList rows;
        db::Query& q = form->Q_SolicitacoesPendentes;
        // Walks the form's own dataset, leaving it at the end. arg() formats numbers without
        // regard to the format settings, so 1234.5 stays "1234.5".
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1/%2: %3")
                        .arg(q.fieldByName("CODIGO_EMPRESA").asInteger())
                        .arg(q.fieldByName("NUMERO_SOLICITACAO").asInteger())
                        .arg(q.fieldByName("QUANTIDADE").asFloat());
        return rows;
    }

    db::FormatSettings saved;
    ui::FormPtr<TF_SolicitacoesPendentes> form;
    QTemporaryDir dir;
};

// Status P is listed like S; N is not. Request 6 drops out because order 2024/900 exists, while 7
// stays because there is no order 2024/901.
TEST_F(PendingRequests, WithoutWriteOffListsOpenApprovedRequestsUpToTheBaseDay) {
    add({.numero = 1, .data = at(10, 8), .quantidade = 10});
    add({.numero = 2, .data = at(15, 18, 30), .quantidade = 5, .aprovado = "P"});  // later on the base day
    add({.numero = 3, .data = at(16)});                                            // after the base day
    add({.numero = 4, .data = at(9), .aprovado = "N"});
    add({.numero = 5, .data = at(9), .idItemCompra = 7});
    add({.numero = 6, .data = at(9), .anoProcesso = 2024, .numeroProcesso = 900});  // ordered already
    add({.numero = 7, .data = at(11), .quantidade = 3, .anoProcesso = 2024, .numeroProcesso = 901});
    add({.numero = 8, .data = at(12)});  // the request being edited
    add({.numero = 9, .empresa = 2, .data = at(5), .quantidade = 2});
    add({.numero = 10, .almoxarifado = 11, .data = at(6), .quantidade = 4});
    add({.numero = 11, .data = at(9), .material = 200});

    // Rows come by company, then by date: request 9 of company 2 is last although its day, the
    // 5th, is the earliest. With editado 0 nothing is left out, so request 8 of the 12th appears
    // between those of the 11th and the 15th.
    const struct {
        int empresa;
        int almoxarifado;
        int editado;
        QStringList rows;
    } cases[] = {
        {1, 10, 8, {"1/1: 10", "1/7: 3", "1/2: 5"}},
        {1, 10, 0, {"1/1: 10", "1/7: 3", "1/8: 10", "1/2: 5"}},
        {0, 10, 8, {"1/1: 10", "1/7: 3", "1/2: 5", "2/9: 2"}},
        {1, 0, 8, {"1/10: 4", "1/1: 10", "1/7: 3", "1/2: 5"}},
        {0, 0, 8, {"1/10: 4", "1/1: 10", "1/7: 3", "1/2: 5", "2/9: 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("company %1, warehouse %2, edited %3")
                         .arg(c.empresa)
                         .arg(c.almoxarifado)
                         .arg(c.editado)
                         .toStdString());
        EXPECT_EQ(listed(100, c.empresa, c.almoxarifado, 2024, c.editado), c.rows);
    }
}

// A write-off counts up to the end of the base day. Request 4 is entered and written off after
// 10:30 on the 15th, giving 6 - 6 = 0; request 3 is written off on the 20th, so its 4 remain.
// Fully written-off requests stay listed with 0.
TEST_F(PendingRequests, WithWriteOffListsEnteredMinusWrittenOffQuantities) {
    writeOff(true);
    add({.numero = 1, .data = at(1), .quantidade = 10, .dataBaixa = at(10, 9)});  // written off: 0
    add({.numero = 2, .data = at(2), .quantidade = 1234.5});                      // still pending
    add({.numero = 3, .data = at(5), .quantidade = 4, .dataBaixa = at(20)});      // written off later
    add({.numero = 4, .data = at(15, 23), .quantidade = 6, .dataBaixa = at(15, 23, 30)});  // same day
    add({.numero = 5, .data = at(3), .aprovado = "N"});
    add({.numero = 6, .data = at(3), .idItemCompra = 7});
    add({.numero = 7, .data = at(16)});
    add({.numero = 8, .data = at(3), .material = 200});  // not kept in stock
    add({.numero = 9, .almoxarifado = 11, .data = at(4), .quantidade = 2});

    // Request 2 is passed as the edited one and is still listed, unlike in the mode without
    // write-off.
    EXPECT_EQ(listed(100, 1, 10, 2024, 2), (QStringList{"1/1: 0", "1/2: 1234.5", "1/3: 4", "1/4: 0"}));
    // Requests 1 to 4 of warehouse 10 plus request 9 of warehouse 11.
    EXPECT_EQ(listed(100, 0, 0).size(), 5);
    EXPECT_TRUE(listed(200, 0, 0).isEmpty());
}

TEST_F(PendingRequests, FooterSumsTheQuantitiesAndTheFieldShowsThousands) {
    add({.numero = 1, .data = at(2, 9, 27), .quantidade = 1234.5});
    add({.numero = 2, .data = at(3, 13, 48), .quantidade = 0.25});
    form->atualiza_Grid(100, 1, 10, at(15), 2024, 0);
    ui::GridTableView* view = form->cxGrid1DBTableView1;
    const int column = view->indexOf(view->columnByFieldName("QUANTIDADE"));
    // 1234.5 + 0.25 = 1234.75.
    EXPECT_DOUBLE_EQ(view->footerValue(column).toDouble(), 1234.75);
    EXPECT_EQ(view->footerText(column), " 1.234,75");
    form->Q_SolicitacoesPendentes.first();
    EXPECT_EQ(form->Q_SolicitacoesPendentes.fieldByName("QUANTIDADE").displayText(), "1.234,50");
    EXPECT_EQ(view->text(0, column), "1.234,50");

    // Every column as wide as what it shows: the date with its time, the total under its caption.
    form->show();
    // Lists again with the form on screen and lets pending events run, so the widths measured
    // below are those of the laid-out grid.
    form->atualiza_Grid(100, 1, 10, at(15), 2024, 0);
    QApplication::processEvents();
    const QFontMetrics metrics = view->fontMetrics();
    for (int c = 0; c < view->columnCount(); ++c) {
        SCOPED_TRACE(view->column(c).caption().toStdString());
        for (int row = 0; row < 2; ++row)
            EXPECT_GE(view->columnWidth(c), metrics.horizontalAdvance(view->text(row, c)));
    }
    EXPECT_GE(view->columnWidth(column), metrics.horizontalAdvance(view->footerText(column)));
    EXPECT_EQ(view->footerCaption(), "Total");

    // Company 2 has no requests here: an empty list shows a zero total, not a blank.
    form->atualiza_Grid(100, 2, 10, at(15), 2024, 0);
    EXPECT_EQ(view->footerText(column), " 0,00");
}

TEST_F(PendingRequests, WindowShowsOnlySairAndTheFiveColumns) {
    EXPECT_EQ(form->windowTitle(), "Solicitações Pendentes");
    // isVisible() is false for any child of a hidden window, so without show() the checks on the
    // hidden buttons would prove nothing.
    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(form->B_Sair->isVisible());
    for (QWidget* hidden : {static_cast<QWidget*>(form->B_Localiza), static_cast<QWidget*>(form->b_detalhe),
                            static_cast<QWidget*>(form->b_imprime), static_cast<QWidget*>(form->b_grafico)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // Nothing has been listed yet, so these are the starting widths, before any fitting to
    // contents.
    QStringList columns;
    for (ui::GridColumn* c : form->cxGrid1DBTableView1->columns())
        columns << QStringLiteral("%1=%2:%3").arg(c->caption(), c->fieldName()).arg(c->width());
    EXPECT_EQ(columns, (QStringList{"Empresa=CODIGO_EMPRESA:94", "Data=DATA:110", "Ano=ANO_SOLICITACAO:143",
                                    "Número=NUMERO_SOLICITACAO:145", "Quantidade=QUANTIDADE:161"}));
}

TEST(Legend, SixStatusesWithTheirColoursTopToBottom) {
    auto form = ui::Form::create<purchase_requests::TF_Solicitacao_Compra2_Novo_Legenda>();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), "Legenda");
    const struct {
        const char* label;
        QColor color;
    } expected[] = {{"Aguardando Aprovação", QColor(128, 0, 128)},
                    {"Aprovadas", QColor(0, 128, 0)},
                    {"Não Aprovadas", QColor(255, 0, 0)},
                    {"Em Compra", QColor(0, 0, 255)},
                    {"Compradas", QColor(0, 0, 0)},
                    {"Baixadas", QColor(192, 192, 192)}};
    // Below any valid position, so a first shape at y = 0 passes too.
    int previousY = -1;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].label);
        const QFrame* shape = form->Shapes[i];
        EXPECT_EQ(form->Labels[i]->text(), QString::fromUtf8(expected[i].label));
        EXPECT_EQ(purchase_requests::TF_Solicitacao_Compra2_Novo_Legenda::swatchColor(shape),
                  expected[i].color);
        EXPECT_EQ(shape->size(), QSize(11, 10));
        EXPECT_GT(shape->y(), previousY);
        EXPECT_LT(shape->x(), form->Labels[i]->x());
        previousY = shape->y();
    }
    EXPECT_TRUE(form->B_Sair->isVisible());
    form.reset();
}

TEST_F(PendingRequests, ExportWritesTheListWithDatesAndQuantitiesAsNumbersInTheirFormats) {
    add({.numero = 1, .data = at(10), .quantidade = 1234.5});
    add({.numero = 2, .data = at(11, 8, 30), .quantidade = 5});
    form->atualiza_Grid(100, 1, 10, at(15), 2024, 0);
    const QString path = dir.filePath("pendentes.xlsx");
    // Answers in place of the target dialog, so the export runs without waiting for a user, and
    // checks the name it is offered.
    form->exportDialogs.askTarget = [&](QWidget*, const QString& name) {
        EXPECT_EQ(name, "Solicitações Pendentes");
        return std::optional(ui::ExportTarget{path, ui::ExportFormat::Xlsx});
    };
    form->exportDialogs.progress = {};
    const QList<QAction*> items = form->PopupMenu3->actions();
    EXPECT_EQ(items.indexOf(form->Exportar1) + 1, items.indexOf(form->Sair1));
    form->Exportar1->click();

    const testsupport::Workbook book(path);
    // One title row and two requests, across five columns.
    EXPECT_EQ(book.dimension, "A1:E3");
    const char* titles[] = {"Empresa", "Data", "Ano", "Número", "Quantidade"};
    const char* refs[] = {"A1", "B1", "C1", "D1", "E1"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(book.cell(refs[c]).value, QString::fromUtf8(titles[c]));
    EXPECT_EQ(book.cell("A2").value.toDouble(), 1);
    // Dates are stored as day numbers. A midnight value gets the date-only format, one with a time
    // gets the longer format.
    EXPECT_EQ(book.cell("B2").value.toDouble(), db::dateTimeToDays(at(10)));
    EXPECT_EQ(book.format("B2"), "dd/mm/yyyy");
    // 8:30 is a fraction of a day with no exact binary form, hence the tolerance, which is under a
    // millisecond.
    EXPECT_NEAR(book.cell("B3").value.toDouble(), db::dateTimeToDays(at(11, 8, 30)), 1e-9);
    EXPECT_EQ(book.format("B3"), "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(book.cell("D3").value.toDouble(), 2);
    // A cell without a type attribute holds a number in the xlsx format; text would carry one.
    EXPECT_EQ(book.cell("E2").type, "");
    EXPECT_EQ(book.cell("E2").value.toDouble(), 1234.5);
    EXPECT_EQ(book.format("E2"), "###,##0.00");
}

}  // namespace
