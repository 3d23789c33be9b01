/*
 * Tests the purchase request browser as a form and through the host calls that open it, on a
 * database filled for each test. In the Browser fixture a test adds requests, shows the form, sets
 * its filters and reads the result back from the dataset, the drawn cells or a printed PDF.
 * Request dates are offsets from the server's date, so they keep their place relative to the
 * form's default period. The Export fixture goes through the host functions instead and watches
 * when windows appear and are freed. In both, errors reaching the application's handler are
 * collected, and any left at the end fail the test.
 */
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include "framework/U_Listagem5.h"
#include "host/Library.h"
#include "platform/db/Values.h"
#include "platform/report/PdfReader.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Solicitacao_Compra2_Novo_Legenda.h"
#include "session/U_Funcoes.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace testsupport;
using purchase_requests::TF_Solicitacao_Compra_Usuario;

namespace {

// An aggregate, so that a test can list just number, company, date and approval. Left out, the
// process is null, the order 0 and the write-off date invalid. Null and 0 are different processes:
// an approved request with 0 is drawn in another colour than one with none.
struct Request {
    int numero;
    int empresa;
    QDateTime data;
    const char* aprovado;
    QVariant processo = {};
    int ordem = 0;
    QDateTime baixa = {};
};

// Companies 1, 2 (ANA's current one) and 3 (not ANA's), one material, requests added per test.
class Browser : public HostDatabaseTest {
protected:
    // The login and the screen's name are set in the session before a form is created. Material
    // 100 must exist because add() gives it to every request.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
        exec(R"(INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Consumo');
                INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Escritório');
                INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade');
                INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                                                  CODIGO_UNIDADE_MEDIDA) VALUES (100, 'Papel A4', 1, 1, 'UN'))");
        // The server's date, not the workstation's, since the form's default period is expected to
        // end on it.
        today = session::DataHoraServidor().date();
        previousHandler = ui::Application::instance().exceptionHandler();
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
    }
    void TearDown() override {
        // The form is destroyed while the collecting handler is still installed, so an error
        // raised as it goes still fails the test. The earlier handler is back before this fixture
        // and its list disappear.
        form.reset();
        ui::Application::instance().setExceptionHandler(previousHandler);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        HostDatabaseTest::TearDown();
    }

    // The request's year is always 2024, whatever its date, so tests tell requests apart by
    // number. An invalid write-off date is stored as NULL, a missing order as 0.
    void add(const Request& r) {
        run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "DATA, "
            "CODIGO_MATERIAL, QUANTIDADE, APROVADO, NUMERO_PROCESSO, ORDEM_COMPRA, DATA_BAIXA) "
            "VALUES (2024, :n, :e, :d, 100, 1, :a, :p, :o, :b)",
            {{"n", r.numero},
             {"e", r.empresa},
             {"d", r.data},
             {"a", QString::fromLatin1(r.aprovado)},
             {"p", r.processo},
             {"o", r.ordem},
             {"b", r.baixa.isValid() ? QVariant(r.baixa) : QVariant()}});
    }
    // Noon by default keeps a request clear of the day's edges; tests of the period's limits pass
    // the time, as day(0, 23, 59) for the last minute of today.
    QDateTime day(int offset, int hour = 12, int minute = 0) const {
        return db::makeDateTime(today.addDays(offset), QTime(hour, minute));
    }
    void config(const char* column, int value) {
        // A column name cannot be a bound parameter, so it is placed in the text; the value is
        // bound. Tests call this before show(), so that the form starts with the setting.
        run(QStringLiteral("UPDATE KELMO.CONFIG_KELMO SET %1 = :v").arg(QLatin1String(column)),
            {{"v", value}});
    }

    TF_Solicitacao_Compra_Usuario* show() {
        // The new form is created before an earlier one is released. A test that wants one at a
        // time resets the pointer first.
        form = ui::Form::create<TF_Solicitacao_Compra_Usuario>();
        form->show();
        QApplication::processEvents();
        return form.get();
    }
    // Request numbers listed, in the order of the rows.
    QList<int> listed() const {
        QList<int> out;
        // This is the form's own dataset, so reading the list moves the cursor of the grid too. A
        // query that is not open gives an empty list.
        db::Query& q = form->MainTable;
        if (!q.active()) return out;
        for (q.first(); !q.eof(); q.next()) out << int(q.fieldByName("NUMERO_SOLICITACAO").asInteger());
        // Returns to the first row, which is then the selected one; the colour test relies on this
        // to know which request is selected.
        q.first();
        return out;
    }
    // For the queries whose row order the test does not fix: only the set of numbers is compared.
    static QList<int> sortedList(QList<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Font colour drawn for the request's row (invalid: the grid's own).
    QColor colourOf(int numero, bool* selected = nullptr) const {
        ui::GridTableView* view = form->cxGridPrincipalDBTV;
        // Loads the remaining rows first, so that the search by row number below covers the whole
        // result.
        view->fetchAllRows();
        for (int row = 0; row < view->rowCount(); ++row) {
            if (view->value(row, "NUMERO_SOLICITACAO").toInt() != numero) continue;
            // The cell is filled in here and handed to the view's own drawing code, which sets the
            // colour and the selection. Asking for column 0 is enough, as the colour is taken for
            // the row.
            ui::GridDrawCell cell;
            cell.dataset = view->dataSet();
            cell.row = view->dataRow(row);
            cell.column = &view->column(0);
            view->drawCell(cell, row, 0);
            if (selected) *selected = cell.selected;
            return cell.textColor;
        }
        // The failure has to be recorded explicitly: the invalid colour returned next also means
        // "the grid's own", so a missing request could pass for an expected result.
        ADD_FAILURE() << "request " << numero << " not listed";
        return {};
    }
    // The written-off box is left out, because it depends on a setting and has its own test.
    void tickAll() {
        for (QCheckBox* box : {form->ckbAguardandoAprovacao, form->ckbAprovadas, form->ckbNaoAprovado,
                               form->ckbEmCompra, form->ckbCompradas})
            box->setChecked(true);
    }

    QDate today;
    ui::FormPtr<TF_Solicitacao_Compra_Usuario> form;
    QStringList errors;
    ui::Application::ExceptionHandler previousHandler;
};

// The period takes in both end days whole, from day -365 at 00:00 to today at 23:59. Request 3 is
// a minute too early and request 8 begins tomorrow; 5 and 6 fall to their status and 7 to its
// company, which leaves 1, 2 and 4.
TEST_F(Browser, StartsOnTheLastYearOfTheCurrentCompanyWithTheOpenStatuses) {
    add({1, 2, day(0, 23, 59), "P"});     // waiting, on the last day at 23:59
    add({2, 2, day(-365, 0, 0), "S"});    // approved, on the first day
    add({3, 2, day(-366, 23, 59), "S"});  // the day before the period
    add({4, 2, day(-10), "S", 12});       // being bought
    add({5, 2, day(-10), "N"});           // not approved
    add({6, 2, day(-10), "S", 13, 13});   // bought
    add({7, 1, day(-10), "P"});           // another company of ANA
    add({8, 2, day(1, 0, 0), "P"});       // tomorrow
    show();

    EXPECT_EQ(form->edtDataInicial->date(), today.addDays(-365));
    EXPECT_EQ(form->edtDataFinal->date(), today);
    EXPECT_EQ(form->DBComboBoxEmpresa->keyValue().toInt(), 2);
    QStringList empresas;
    for (int i = 0; i < form->DBComboBoxEmpresa->count(); ++i)
        empresas << form->DBComboBoxEmpresa->itemText(i);
    // Company 3 is missing because ANA may not see it, and the entry for all companies comes last.
    EXPECT_EQ(empresas, QStringList({"( 01) Matriz Ltda", "( 02) Matriz Ltda - Filial", "<Todos>"}));
    const QList<bool> ticked = {form->ckbAguardandoAprovacao->isChecked(), form->ckbAprovadas->isChecked(),
                                form->ckbNaoAprovado->isChecked(),         form->ckbEmCompra->isChecked(),
                                form->ckbCompradas->isChecked(),           form->ckbBaixadas->isChecked()};
    EXPECT_EQ(ticked, QList<bool>({true, true, false, true, false, false}));
    EXPECT_TRUE(form->ckbBaixadas->isHidden());
    EXPECT_EQ(sortedList(listed()), QList<int>({1, 2, 4}));
    EXPECT_EQ(form->cxGridPrincipalDBTV->columnByFieldName("CODIGO_EMPENHO")->caption(), "Empenho");
    EXPECT_TRUE(form->B_Altera->isEnabled());
    EXPECT_FALSE(form->B_Pesquisa_Principal->isEnabled());
}

TEST_F(Browser, AllCompaniesAndTheCompanyChangeRequeryAtOnceWhileStatusesWaitForLocaliza) {
    add({1, 1, day(-1), "P"});
    add({2, 2, day(-1), "P"});
    add({3, 3, day(-1), "P"});  // a company ANA may not see
    add({4, 1, day(-1), "N"});
    show();
    EXPECT_EQ(listed(), QList<int>({2}));

    // Ticked but not yet queried: the company change below queries at once and still leaves out
    // request 4, the one that is not approved.
    form->ckbNaoAprovado->setChecked(true);
    form->DBComboBoxEmpresa->showPopup();
    // Key 0 is the entry for all companies. It means all those the user may see, so request 3
    // stays out.
    form->DBComboBoxEmpresa->setKeyValue(0);
    form->DBComboBoxEmpresa->hidePopup();  // the list closes up
    EXPECT_EQ(sortedList(listed()), QList<int>({1, 2}));

    // "Executar Consulta" (F9) queries as "&Localiza" does: the new status now counts.
    form->dispatchKey(form->cxGridPrincipalDBTV, Qt::Key_F9, Qt::NoModifier, QString());
    EXPECT_EQ(sortedList(listed()), QList<int>({1, 2, 4}));

    form->DBComboBoxEmpresa->showPopup();
    form->DBComboBoxEmpresa->setKeyValue(1);
    form->DBComboBoxEmpresa->hidePopup();
    // The status taken over by F9 stays in force for later company changes, so request 4 is still
    // listed.
    EXPECT_EQ(sortedList(listed()), QList<int>({1, 4}));
}

// With the setting on, a written-off request is listed only when its box is ticked, and then in
// grey. With it off, the write-off date is ignored: request 1 counts as approved, is listed and is
// drawn green, although the parameter says "N".
TEST_F(Browser, WrittenOffRequestsFollowTheWriteOffSetting) {
    add({1, 2, day(-5), "S", {}, 0, day(-1)});  // approved, written off
    add({2, 2, day(-5), "S"});                  // approved
    struct Case {
        int utilizaBaixa;
        bool tickBaixadas;
        QList<int> expected;
        QColor colour;  // of request 1
    };
    const Case cases[] = {
        {1, false, {2}, {}},
        {1, true, {1, 2}, QColor(0x80, 0x80, 0x80)},
        {0, true, {1, 2}, QColor(0x00, 0x80, 0x00)},  // the hidden box does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("write-off %1, ticked %2").arg(c.utilizaBaixa).arg(c.tickBaixadas).toStdString());
        // The setting is changed while no form exists; the form shown next has to start with it.
        config("UTILIZA_BAIXA_SOLICIT_COMPRA", c.utilizaBaixa);
        show();
        EXPECT_EQ(form->ckbBaixadas->isHidden(), c.utilizaBaixa != 1);
        EXPECT_EQ(form->ckbBaixadas->isEnabled(), c.utilizaBaixa == 1);
        // Ticking from code works on a hidden or disabled box too, which is how the last case gets
        // a tick that must not count.
        form->ckbBaixadas->setChecked(c.tickBaixadas);
        form->B_Localiza->click();
        EXPECT_EQ(form->MainTable.paramByName("BAIXADA").asString(),
                  c.utilizaBaixa == 1 && c.tickBaixadas ? "S" : "N");
        EXPECT_EQ(sortedList(listed()), c.expected);
        if (c.expected.contains(1)) {
            form->MainTable.last();  // request 1 is not the selected row
            // Starts with the opposite of the expected value, so the check passes only if
            // colourOf() really filled it in.
            bool selected = true;
            EXPECT_EQ(colourOf(1, &selected), c.colour);
            EXPECT_FALSE(selected);
        }
        // Released here so that the next round's form starts from its own defaults and not beside
        // this one.
        form.reset();
    }
}

// Approval is looked at first, and the process and order matter only for approved requests: 8 and
// 9 have a process and still take the colours of "P" and "N". Among the approved, no process is
// green, 12 is blue, and 13 with an order is black.
TEST_F(Browser, EachStatusDrawsItsRowsInTheColourOfItsCheckBox) {
    const QColor purple(0x80, 0x00, 0x80), green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00),
        blue(0x00, 0x00, 0xFF);
    struct Case {
        Request request;
        QColor colour;
    };
    const Case cases[] = {
        {{2, 2, day(-1), "P"}, purple},
        {{3, 2, day(-1), "N"}, red},
        {{4, 2, day(-1), "S"}, green},
        {{5, 2, day(-1), "S", 0}, QColor()},  // approved with process 0: the grid's own colour
        {{6, 2, day(-1), "S", 12}, blue},
        {{7, 2, day(-1), "S", 13, 13}, Qt::black},
        {{8, 2, day(-1), "P", 14}, purple},
        {{9, 2, day(-1), "N", 15}, red},
    };
    // A selected row is not given a status colour, so this request takes that place and leaves the
    // others to be measured.
    add({1, 2, day(-1), "P"});  // the selected row
    for (const Case& c : cases) add(c.request);
    show();
    tickAll();
    form->B_Localiza->click();
    // Sorted by number through the statement: request 1 is the first and selected row.
    form->cxGridPrincipalDBTVTitleClick(*form->cxGridPrincipalDBTV->columnByFieldName("NUMERO_SOLICITACAO"));
    // An assertion that stops the test, because the checks below hold only if request 1 is the
    // first row.
    ASSERT_EQ(listed(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    form->cxGridPrincipalDBTV->setFocus();
    for (const Case& c : cases) {
        bool selected = true;
        EXPECT_EQ(colourOf(c.request.numero, &selected), c.colour) << c.request.numero;
        EXPECT_FALSE(selected);
    }
    bool selected = false;
    // Request 1 is waiting and would be purple; being selected, it keeps the grid's own colour.
    EXPECT_EQ(colourOf(1, &selected), QColor());
    EXPECT_TRUE(selected);
    // The colour is the check box's at the time of drawing.
    QPalette palette = form->ckbEmCompra->palette();
    // Changes the box alone, with no new query, so a colour stored when the rows were loaded would
    // show up as the old blue.
    palette.setColor(QPalette::WindowText, Qt::darkCyan);
    form->ckbEmCompra->setPalette(palette);
    EXPECT_EQ(colourOf(6), QColor(Qt::darkCyan));
}

// The dates lie 3, 1 and 2 days back for requests 1, 2 and 3, so ascending order is 1, 3, 2 and
// differs from the order of the numbers.
TEST_F(Browser, TitleClicksSortThroughTheStatementAndSurviveTheNextQuery) {
    add({1, 2, day(-3), "P"});
    add({2, 2, day(-1), "P"});
    add({3, 2, day(-2), "P"});
    show();
    ui::GridColumn* data = form->cxGridPrincipalDBTV->columnByFieldName("DATA");
    form->cxGridPrincipalDBTVTitleClick(*data);
    // The sort goes after the last marker line of the statement, so the text ends with the empty
    // WHERE part, the ORDER BY marker and one clause.
    EXPECT_EQ(form->MainTable.sql().lines().mid(form->MainTable.sql().count() - 3),
              QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"DATA\" ASC"}));
    EXPECT_EQ(listed(), QList<int>({1, 3, 2}));
    // A second click on the same title reverses the direction.
    form->cxGridPrincipalDBTVTitleClick(*data);
    EXPECT_EQ(listed(), QList<int>({2, 3, 1}));
    form->B_Localiza->click();
    EXPECT_EQ(listed(), QList<int>({2, 3, 1}));
    // The clause is replaced each time; appending it again on a new query would leave two.
    EXPECT_EQ(form->MainTable.sql().lines().filter("ORDER BY \"DATA\"").size(), 1);
    // Another column takes over the sort and starts ascending, with nothing left of the descending
    // date.
    form->cxGridPrincipalDBTVTitleClick(*form->cxGridPrincipalDBTV->columnByFieldName("NUMERO_SOLICITACAO"));
    EXPECT_EQ(listed(), QList<int>({1, 2, 3}));
}

TEST_F(Browser, TheAccountCaptionFollowsTheUnifiedChartOfAccounts) {
    // Without this setting the same column is headed "Empenho", as the first test of the screen
    // expects.
    config("PLANO_CONTAS_UNIFICADO", 1);
    show();
    EXPECT_EQ(form->cxGridPrincipalDBTV->columnByFieldName("CODIGO_EMPENHO")->caption(), "Conta Contábil");
}

TEST_F(Browser, TheLegendOpensFromItsButtonAndCtrlL) {
    show();
    EXPECT_EQ(form->b_legenda->hint(), "Legenda das cores");
    EXPECT_TRUE(form->b_legenda->hintShown());
    int shown = 0;
    {
        DialogAnswerer answers;
        // The legend has to close itself here, because the click and the key press return only
        // when it is gone.
        auto close = [&shown](QWidget* w) {
            ++shown;
            static_cast<ui::Form*>(w)->closeForm();
        };
        // Registered twice, once for each opening: the button first, then the shortcut with the
        // focus on the grid.
        answers.onWindow("F_Solicitacao_Compra2_Novo_Legenda", close)
            .onWindow("F_Solicitacao_Compra2_Novo_Legenda", close);
        form->b_legenda->click();
        focus(form->cxGridPrincipalDBTV);
        press(form.get(), Qt::Key_L, Qt::ControlModifier);
    }
    EXPECT_EQ(shown, 2);
}

TEST_F(Browser, ColumnsOfDefaultWidthShowTheirWholeTitleAndAWholeDateAndTime) {
    add({1, 2, day(-1, 23, 58), "S"});
    // No WHERE is needed, as the table holds a single request. The approval date and the approver
    // are filled so that those columns have text to measure.
    run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET DATA_APROVACAO = :d, AUTORIZANTE = 'FERNANDA'",
        {{"d", day(0, 10, 45)}});
    show();
    ui::GridTableView* view = form->cxGridPrincipalDBTV;
    ASSERT_EQ(view->rowCount(), 1);
    // Item views draw text with the focus frame margin plus one pixel on either side, hence the
    // doubling; headers use their own margin.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int titleMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
    const QFontMetrics titles(view->horizontalHeader()->font());
    for (const char* field :
         {"CODIGO_EMPRESA", "DESCRICAO_ORIGIEM", "DATA", "DATA_APROVACAO", "AUTORIZANTE"}) {
        SCOPED_TRACE(field);
        const ui::GridColumn* column = view->columnByFieldName(field);
        const int width = view->columnWidth(column->index());
        EXPECT_GE(width, titles.horizontalAdvance(column->caption()) + titleMargin);
        EXPECT_GE(width, view->fontMetrics().horizontalAdvance(view->text(0, column->index())) + cellMargin);
    }
    // Guards the width check above: it would mean little if the cell showed a shortened date.
    EXPECT_EQ(view->text(0, view->columnByFieldName("DATA")->index()), db::dateTimeToText(day(-1, 23, 58)));
}

TEST_F(Browser, PrintListsTheGridsTitlesAndRowsUnderTheScreensTitle) {
    // The page is checked by its extracted text, which needs external tools; without them the test
    // is skipped, not failed.
    if (!pdf::toolsAvailable()) GTEST_SKIP() << "poppler's tools are not installed";
    add({7, 2, day(-1, 23, 58), "P"});
    add({8, 2, day(-1, 10, 5), "P"});
    // Only request 8 gets decimals. Request 7 keeps 1, so the two patterns below find different
    // rows.
    run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = 2.5 WHERE NUMERO_SOLICITACAO = 8");
    show();
    QTemporaryDir dir;
    const QString file = dir.filePath("listagem.pdf");
    // Takes the place of showing the listing: the same listing object is printed to a file, so the
    // click returns without anyone closing a window.
    form->showListing = [&](framework::TF_Listagem5& listing) { listing.printToPdf(file); };
    form->B_Print->click();
    const QStringList pages = pdf::pageTexts(file);
    // Stops the test here if there is no page, since the first one is taken next.
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages.first();
    EXPECT_TRUE(page.contains("Listagem Solicitação de Compra Usuário"));
    for (const char* title : {"Empresa", "Data", "Ano", "Nº Solicitação", "Código", "Material", "Quantidade"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(title))) << title;
    // The request's row, in the grid's column order: company, ..., date and time, key, year, number,
    // material code and name, quantity.
    const QString row =
        QStringLiteral("^\\s*2\\s.*\\b23:58:00\\s+\\d+\\s+2024\\s+7\\s+100\\s+Papel A4\\s+1\\b");
    // The multiline option lets ^ match at the start of each text line, so the pattern must fit
    // one whole printed row from its company on.
    EXPECT_TRUE(page.contains(QRegularExpression(row, QRegularExpression::MultilineOption)))
        << page.toStdString();
    // A quantity with decimals as the grid shows it, with the user's decimal separator; the page
    // number after "Página:".
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Papel A4\\s+2,5\\b")))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Página:\\s{1,3}1\\b")))) << page.toStdString();
}

// ---------------------------------------------------------------- the screen's export

// The host's session as it calls the export: ANA logged in, the screen named, DBSync done.
class Export : public HostDatabaseTest {
protected:
    // The order is that of the host: the session is logged in and the screen named before the
    // database handle is passed to the library, and only then may the export be called.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
        host::dbSync(dbSyncHandle());
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
    }
    void TearDown() override {
        // The clock is global and the test's lambda refers to its own local data, so it is removed
        // first. libExit() then frees the windows that modeless calls left open, before the errors
        // are judged and the database goes.
        host::setWorkstationClock({});
        host::libExit();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        HostDatabaseTest::TearDown();
    }
    QStringList errors;
};

// An eighth of a day is 86400 / 8 = 10800 seconds. The limit itself still agrees in both
// directions, and one second more does not.
TEST(ClockCheck, AllowsExactlyAnEighthOfADayEitherWay) {
    const QDateTime server = db::makeDateTime(QDate(2026, 12, 15), QTime(10, 17, 31));
    struct Case {
        qint64 seconds;  // workstation minus server
        bool agree;
    } cases[] = {{0, true}, {10800, true}, {-10800, true}, {10801, false}, {-10801, false}, {-86400, false}};
    for (const Case& c : cases)
        EXPECT_EQ(host::relogiosConferem(server, server.addSecs(c.seconds)), c.agree) << c.seconds;
}

TEST_F(Export, TheModalScreenChecksTheClocksAndIsFreedEitherWay) {
    // Offsets well away from the limit of 10800 seconds, 2.5 hours inside and 4 hours outside,
    // because the real clock goes on running between the two readings.
    struct Case {
        qint64 seconds;
        bool shown;
    } cases[] = {{-9000, true}, {9000, true}, {-14400, false}, {14400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        host::setWorkstationClock([&c] { return db::currentDateTime().addSecs(c.seconds); });
        // Becomes null when the window is destroyed, which proves the release without touching a
        // freed object. In the refused cases it is never set.
        QPointer<TF_Solicitacao_Compra_Usuario> seen;
        bool shown = false;
        {
            DialogAnswerer answers;
            // Just the window expected in this case is prepared for: the screen itself, or the
            // warning that takes its place.
            if (c.shown)
                answers.onWindow("F_Solicitacao_Compra_Usuario", [&seen, &shown](QWidget* w) {
                    shown = true;
                    seen = static_cast<TF_Solicitacao_Compra_Usuario*>(w);
                    EXPECT_TRUE(seen->MainTable.active());
                    // The exit button ends the modal call, which would otherwise not return to the
                    // test.
                    seen->B_Sair->click();
                });
            else
                answers.answer("Data/hora do servidor é muito diferente do computador local.",
                               ui::MsgKind::Warning, "OK");
            host::exSolicitacaoCompraUsuario(true);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(seen.isNull());
        EXPECT_EQ(purchase_requests::F_Solicitacao_Compra_Usuario, nullptr);
        // Looks beyond the global pointer: no window of this class may be left among the
        // application's, even one that nobody points to.
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
            return qobject_cast<TF_Solicitacao_Compra_Usuario*>(w) != nullptr;
        }));
    }
}

TEST_F(Export, ModelessCallsLeaveOneWindowEach) {
    host::exSolicitacaoCompraUsuario(false);
    // The global names only the latest window, so the first is remembered before the second call
    // overwrites it.
    QPointer<TF_Solicitacao_Compra_Usuario> first = purchase_requests::F_Solicitacao_Compra_Usuario;
    host::exSolicitacaoCompraUsuario(false);
    QPointer<TF_Solicitacao_Compra_Usuario> second = purchase_requests::F_Solicitacao_Compra_Usuario;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_TRUE(second->MainTable.active());
    // Closing hides the window; it lives until the library lets go.
    first->B_Sair->click();
    QApplication::processEvents();
    EXPECT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    host::libExit();
    // Both go at once, the hidden one and the one still visible, and the global pointer is cleared
    // with them.
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(purchase_requests::F_Solicitacao_Compra_Usuario, nullptr);
}

}  // namespace
