/*
 * Checks how criteria entered in a filter dialog become lines of a browse query's statement, which
 * rows they then select, and that a refused or cancelled filter leaves the query as it was. In the
 * first fixture, filter() puts criteria into the dialog's rows, runs Filtro on the query and
 * closes the window; the test then compares the statement's lines and the order numbers read. The
 * second fixture shows the dialog by itself and drives its combo boxes, edits and grid through key
 * and mouse events.
 */
#include "framework/C_FiltroGlobal2.h"
#include "framework/FilterControlGrid.h"
#include "platform/ui/Application.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <vector>

using framework::TF_FiltroGlobal2;
using namespace testsupport;

namespace {

// Filter lines are expected right after this line and before kOrderBy, so each marker has to stay
// a whole line of its own for indexOf() and the comparisons to find it.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// A refused date ends in ui::Abort after this message, while kInvalidCriterion is followed by a
// plain return with OK false.
const QString kInvalidDate = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");
const QString kInvalidCriterion = QStringLiteral("Erro no Critério de Seleção!");

// The members stand in the order of the dialog's row fields, because filter() and add() write them
// by index 0 to 4. Swapping two would put values in the wrong field with no compile error.
struct Criterion {
    QString conector, campo, operador, valor1, valor2;
};

// Purchase orders of two companies, listed for a year by a statement shaped like a browse frame's.
class FilterDialogTest : public HostDatabaseTest {
protected:
    // The data tells near cases apart: orders 3 and 4 share 31 January but only 3 is at midnight;
    // among the 2024 orders Alfa starts one supplier's name and ends another's; company 1 has no
    // NOME_FANTASIA, which gives NULO its rows. Order 6 is of 2023 yet dated January 2024, so only
    // the ANO parameter keeps it out.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        exec(R"(INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES
                    (1, 'Matriz Ltda', NULL), (2, 'Matriz Ltda - Filial', 'Filial');)");
        order(2024, 1, 1, QDate(2024, 1, 1), QTime(0, 0), "Alfa Peças");
        order(2024, 2, 2, QDate(2024, 1, 15), QTime(10, 30), "Beta O'Neil Ltda");
        order(2024, 3, 1, QDate(2024, 1, 31), QTime(0, 0), "Gama Comércio");
        order(2024, 4, 2, QDate(2024, 1, 31), QTime(14, 0), "Delta Alfa");
        order(2024, 5, 1, QDate(2024, 2, 1), QTime(0, 0), "O'Brien");
        order(2023, 6, 1, QDate(2024, 1, 10), QTime(0, 0), "Alfa Antiga");
        browse.sql().setLines(browseLines);
        browse.paramByName("ANO").setAsInteger(2024);
        browse.open();
    }

    void order(int ano, int numero, int empresa, QDate data, QTime hora, const char* fornecedor) const {
        run("INSERT INTO KELMO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
            "DATA, "
            "FORNECEDOR) VALUES (:ANO, :NUMERO, :EMPRESA, :DATA, :FORNECEDOR)",
            {{"ANO", ano},
             {"NUMERO", numero},
             {"EMPRESA", empresa},
             {"DATA", db::makeDateTime(data, hora)},
             {"FORNECEDOR", QString::fromUtf8(fornecedor)}});
    }

    // Runs the dialog on the browse query with these criteria, as the browse frame hands them
    // over, and lets `act` close the window (OK by default); `message` is the error message that
    // must follow. Returns the dialog's OK.
    bool filter(const std::vector<Criterion>& criteria, const QString& message = {},
                std::function<void(TF_FiltroGlobal2*)> act = {}) {
        auto dialog = ui::Form::create<TF_FiltroGlobal2>();
        db::Query& rows = dialog->Q_Criterio;
        rows.close();
        rows.open();
        for (const Criterion& c : criteria) {
            rows.append();
            const QString values[] = {c.conector, c.campo, c.operador, c.valor1, c.valor2};
            for (int i = 0; i < 5; ++i) rows.field(i).setAsString(values[i]);
            rows.post();
        }
        if (!act) act = [](TF_FiltroGlobal2* d) { d->B_OK->click(); };
        DialogAnswerer answerer;
        // Set up before Filtro, because that call does not come back until the window is closed.
        // The cast relies on the window of that name being this dialog.
        answerer.onWindow("F_FiltroGlobal2", [act](QWidget* w) { act(static_cast<TF_FiltroGlobal2*>(w)); });
        if (!message.isEmpty()) answerer.answer(message, ui::MsgKind::Error, "OK");
        // Cleared for each run: some tests call this in a loop, and an earlier abort would
        // otherwise still show.
        aborted = false;
        try {
            dialog->Filtro(&browse);
        } catch (const ui::Abort&) {
            aborted = true;
        }
        EXPECT_TRUE(dialog->ParametersValues.isEmpty());
        const bool ok = dialog->OK;
        dialog.reset();
        return ok;
    }

    // Order numbers of the browse query's rows, in the order it reads them.
    std::vector<int> rowOrder() {
        std::vector<int> list;
        for (browse.first(); !browse.eof(); browse.next())
            list.push_back(int(browse.fieldByName("NUMERO_ORDEM_COMPRA").asInteger()));
        return list;
    }
    // The same ascending: without a sort the engine reads the rows in an order of its own.
    std::vector<int> numbers() {
        std::vector<int> list = rowOrder();
        std::sort(list.begin(), list.end());
        return list;
    }

    // Indexes 0 to 6 are the statement itself, 7 is kWhere and 8 is kOrderBy, which is why tests
    // take mid(0, 7). The year's condition sits in the inner SELECT, so a WHERE after `)T` is
    // still valid and can use the plain column names.
    const QStringList browseLines = {
        "SELECT T.*",
        "FROM (",
        "SELECT OC.NUMERO_ORDEM_COMPRA, OC.DATA, OC.FORNECEDOR, E.NOME_FANTASIA",
        "FROM KELMO_MAT.ORDEM_COMPRA OC",
        "JOIN KELMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = OC.CODIGO_EMPRESA",
        "WHERE OC.ANO_ORDEM_COMPRA = :ANO",
        ")T",
        kWhere,
        kOrderBy,
    };
    db::Query browse;
    // Tells a run that ended in ui::Abort from one that merely returned false, as a cancel does.
    bool aborted = false;
};

// The first criterion's connector is not written, while OU turns into OR before the second. Values
// appear only as FILTRO_1 and FILTRO_2. " Gama " must lose its spaces to match "Gama Comércio",
// where nothing precedes Gama; together with number 1 that gives orders 1 and 3.
TEST_F(FilterDialogTest, TwoCriteriaJoinedWithOuGiveOneLineEachAfterTheWhereLine) {
    ASSERT_TRUE(filter(
        {{"E", "NUMERO_ORDEM_COMPRA", "IGUAL", "1", ""}, {"OU", "FORNECEDOR", "CONTENDO", " Gama ", ""}}));

    QStringList expected = browseLines.mid(0, 7);
    expected << kWhere << "WHERE "
             << "  \"NUMERO_ORDEM_COMPRA\" = :FILTRO_1"
             << "OR  \"FORNECEDOR\" LIKE :FILTRO_2" << kOrderBy;
    EXPECT_EQ(browse.sql().lines(), expected);
    EXPECT_TRUE(browse.active());
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
}

TEST_F(FilterDialogTest, FilteringAgainReplacesTheWherePartAndKeepsTheSortPart) {
    ASSERT_TRUE(filter({{"E", "FORNECEDOR", "INICIADO", "Alfa", ""}}));
    EXPECT_EQ(numbers(), (std::vector<int>{1}));  // the 2023 order stays out: the year is still bound

    // A sort replaces everything from its marker.
    QStringList sorted = browse.sql().lines();
    // The cut keeps the first filter's lines above the marker, so the next run has an old filter
    // to replace as well as a sort to preserve.
    sorted = sorted.mid(0, sorted.indexOf(kOrderBy));
    sorted << kOrderBy << "ORDER BY \"DATA\" DESC";
    browse.sql().setLines(sorted);
    browse.paramByName("ANO").setAsInteger(2024);
    browse.open();

    ASSERT_TRUE(filter({{"E", "DATA", "MAIOR IGUAL", "15/01/2024", ""}}));
    QStringList expected = browseLines.mid(0, 7);
    expected << kWhere << "WHERE "
             << "  \"DATA\" >= :FILTRO_1" << kOrderBy << "ORDER BY \"DATA\" DESC";
    EXPECT_EQ(browse.sql().lines(), expected);
    // Latest first: 1 February (5), 31 January 14:00 (4), 31 January midnight (3), 15 January
    // 10:30 (2). numbers() would hide this order.
    EXPECT_EQ(rowOrder(), (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(browse.paramByName("ANO").value().toInt(), 2024);

    // No criterion removes the filter and keeps the sort.
    ASSERT_TRUE(filter({}));
    // With no criteria the kWhere line goes too, not just the lines below it.
    expected = browseLines.mid(0, 7);
    expected << kOrderBy << "ORDER BY \"DATA\" DESC";
    EXPECT_EQ(browse.sql().lines(), expected);
    EXPECT_EQ(rowOrder(), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST_F(FilterDialogTest, NuloIgnoresTheValues) {
    ASSERT_TRUE(filter({{"E", "NOME_FANTASIA", "NULO", "x", "y"}}));
    EXPECT_EQ(browse.sql().lines().value(9), "  \"NOME_FANTASIA\" IS NULL");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 5}));
}

TEST_F(FilterDialogTest, CriteriaSelectByTheTypeOfTheirColumn) {
    struct Case {
        std::vector<Criterion> criteria;
        std::vector<int> expected;
    };
    // `+2.0` is read as 2, so MENOR IGUAL gives orders 1 and 2. Items of a DENTRO list may have
    // spaces and quotes around them, and the apostrophe inside O'Brien stays part of the name. In
    // the last case order 1 fails on the number and O'Brien, which has no a, on the name.
    const std::vector<Case> cases = {
        // Dates are days at midnight: later hours of the last day stay out.
        {{{"E", "DATA", "ENTRE", "01/01/2024", "31/01/2024"}}, {1, 2, 3}},
        {{{"E", "DATA", "IGUAL", "31/01/2024", ""}}, {3}},
        {{{"E", "DATA", "MENOR", " 15/01/2024 ", ""}}, {1}},
        {{{"E", "DATA", "DENTRO", "'01/01/2024', 31/01/2024", ""}}, {1, 3}},
        {{{"E", "FORNECEDOR", "DENTRO", " 'Gama Comércio' ,O'Brien", ""}}, {3, 5}},
        {{{"E", "NUMERO_ORDEM_COMPRA", "DENTRO", "1, '4'", ""}}, {1, 4}},
        {{{"E", "FORNECEDOR", "IGUAL", "Beta O'Neil Ltda", ""}}, {2}},
        {{{"E", "FORNECEDOR", "FINALIZADO", "Alfa", ""}}, {4}},
        {{{"E", "FORNECEDOR", "CONTENDO", "Alfa", ""}}, {1, 4}},
        {{{"E", "NUMERO_ORDEM_COMPRA", "MAIOR", "3", ""}}, {4, 5}},
        {{{"E", "NUMERO_ORDEM_COMPRA", "MENOR IGUAL", "+2.0", ""}}, {1, 2}},
        {{{"E", "NUMERO_ORDEM_COMPRA", "DIFERENTE", "3", ""}}, {1, 2, 4, 5}},
        {{{"E", "NUMERO_ORDEM_COMPRA", "MAIOR", "1", ""}, {"E", "FORNECEDOR", "CONTENDO", "a", ""}},
         {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.criteria.back().operador + " " + c.criteria.back().valor1).toStdString());
        EXPECT_TRUE(filter(c.criteria));
        EXPECT_EQ(numbers(), c.expected);
    }
}

TEST_F(FilterDialogTest, ValuesTheColumnCannotTakeLeaveTheBrowseQueryAsItWas) {
    // A working filter comes first, so the checks cover a return to a filtered query, not just to
    // a plain one. Below 5 leaves orders 1 to 4.
    ASSERT_TRUE(filter({{"E", "NUMERO_ORDEM_COMPRA", "MENOR", "5", ""}}));
    const QStringList before = browse.sql().lines();
    struct Case {
        Criterion criterion;
        QString message;
        bool aborts;
    };
    // A date column refuses the three text-matching operators even with a proper date such as
    // 01/01/2024. 31/02/2024 has the right shape but is no day, and ENTRE fails on its empty
    // second value. In a DENTRO list one bad item, here x, refuses the whole criterion.
    const std::vector<Case> cases = {
        {{"E", "DATA", "INICIADO", "01/01/2024", ""}, kInvalidDate, true},
        {{"E", "DATA", "CONTENDO", "2024", ""}, kInvalidDate, true},
        {{"E", "DATA", "FINALIZADO", "2024", ""}, kInvalidDate, true},
        {{"E", "DATA", "IGUAL", "31/02/2024", ""}, kInvalidDate, true},
        {{"E", "DATA", "ENTRE", "01/01/2024", ""}, kInvalidDate, true},
        {{"E", "NUMERO_ORDEM_COMPRA", "INICIADO", "1", ""}, kInvalidCriterion, false},
        {{"E", "NUMERO_ORDEM_COMPRA", "IGUAL", "1,5", ""}, kInvalidCriterion, false},
        {{"E", "NUMERO_ORDEM_COMPRA", "DENTRO", "1, x", ""}, kInvalidCriterion, false},
        {{"E", "NUMERO_ORDEM_COMPRA", "IGUAL", "1; DROP TABLE X", ""}, kInvalidCriterion, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.criterion.operador + " " + c.criterion.valor1).toStdString());
        // The value is checked after the dialog closed with OK.
        EXPECT_FALSE(filter({c.criterion}, c.message));
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(browse.sql().lines(), before);
        EXPECT_TRUE(browse.active());
        EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(FilterDialogTest, AStatementTheDatabaseRefusesLeavesTheBrowseQueryAsItWas) {
    // An outer WHERE of its own: the appended one makes the statement invalid.
    QStringList lines = {"SELECT OC.NUMERO_ORDEM_COMPRA, OC.FORNECEDOR", "FROM KELMO_MAT.ORDEM_COMPRA OC",
                         "WHERE OC.ANO_ORDEM_COMPRA = :ANO", kWhere, kOrderBy};
    browse.sql().setLines(lines);
    browse.paramByName("ANO").setAsInteger(2024);
    browse.open();

    // The value suits its column and the refusal comes from the database, yet the outcome matches
    // that of a bad number: the criterion message and no abort.
    EXPECT_FALSE(filter({{"E", "FORNECEDOR", "IGUAL", "O'Brien", ""}}, kInvalidCriterion));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(browse.sql().lines(), lines);
    EXPECT_TRUE(browse.active());
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Put between quotes as it stands, this name would read "FORNECEDOR" = 'x' OR "DATA" = :FILTRO_1,
// a condition of its own.
TEST_F(FilterDialogTest, ColumnsComeOnlyFromTheBrowseQuery) {
    // Remembered rows are data: a name that is no column of the query never reaches the statement.
    EXPECT_FALSE(filter({{"E", "FORNECEDOR\" = 'x' OR \"DATA", "IGUAL", "1", ""}}, kInvalidCriterion));
    EXPECT_EQ(browse.sql().lines(), browseLines);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FilterDialogTest, ClosingWithoutOkChangesNothing) {
    const std::vector<std::pair<const char*, std::function<void(TF_FiltroGlobal2*)>>> ways = {
        {"Cancela", [](TF_FiltroGlobal2* d) { d->B_Cancela->click(); }},
        {"window closed", [](TF_FiltroGlobal2* d) { d->closeForm(); }},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(filter({{"E", "NUMERO_ORDEM_COMPRA", "IGUAL", "1", ""}}, {}, act));
        EXPECT_FALSE(aborted);
        EXPECT_EQ(browse.sql().lines(), browseLines);
        EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

// --- the dialog's controls

// Picks an item of a drop-down list with the arrow keys, as the user does.
void pick(QComboBox* combo, const QString& item) {
    const int target = combo->findText(item);
    ASSERT_GE(target, 0) << item.toStdString();
    focus(combo);
    while (combo->currentIndex() != target) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        // Without this the loop would never end if a key left the selection where it is. A failed
        // ASSERT returns from pick() only; the calling test goes on.
        ASSERT_NE(combo->currentIndex(), before);
    }
    QApplication::processEvents();
}

TEST_F(FilterDialogTest, ACriterionEnteredThroughTheControls) {
    const auto act = [this](TF_FiltroGlobal2* d) {
        EXPECT_EQ(d->DBComboBox1->items(), browse.fieldNames());
        EXPECT_EQ(d->DBComboBox2->items(),
                  QStringList({"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL", "INICIADO",
                               "MAIOR", "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}));
        d->DBNavigator1->nbInsert->click();
        EXPECT_EQ(d->DBComboBox3->currentText(), "E");
        EXPECT_EQ(d->DBComboBox1->currentText(), "NUMERO_ORDEM_COMPRA");
        EXPECT_EQ(d->DBComboBox2->currentText(), "IGUAL");
        // ENTRE has to be picked before the second value is typed, because under IGUAL that box is
        // read-only.
        pick(d->DBComboBox2, "ENTRE");
        type(d->DBEdit1, "2");
        type(d->DBEdit2, "4");
        EXPECT_FALSE(d->DBEdit2->isReadOnly());
        d->B_OK->click();
    };
    EXPECT_TRUE(filter({}, {}, act));
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4}));
}

// Filtro is not called here, so no criterion reaches a statement and a made-up column such as A
// will do.
class FilterControlsTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        dialog = ui::Form::create<TF_FiltroGlobal2>();
        dialog->Q_Criterio.open();
        dialog->show();
        QApplication::processEvents();
    }
    // The form and its data set go before the base class does its own clean-up.
    void TearDown() override {
        dialog.reset();
        HostDatabaseTest::TearDown();
    }
    void add(const Criterion& c) {
        db::Query& rows = dialog->Q_Criterio;
        rows.append();
        const QString values[] = {c.conector, c.campo, c.operador, c.valor1, c.valor2};
        for (int i = 0; i < 5; ++i) rows.field(i).setAsString(values[i]);
        rows.post();
    }
    QString value(const char* name) const { return dialog->Q_Criterio.fieldByName(name).asString(); }

    ui::FormPtr<TF_FiltroGlobal2> dialog;
};

// IGUAL keeps VALOR1 and empties VALOR2, NULO empties VALOR1 as well, and ENTRE opens the second
// box again. Each check of a box follows a focus change, click or double click on it, so the three
// ways of entering one are covered.
TEST_F(FilterControlsTest, TheOperatorDecidesWhichValuesStayAndWhichBoxesTakeText) {
    add({"E", "A", "ENTRE", "1", "2"});
    dialog->Q_Criterio.first();

    focus(dialog->DBEdit2);
    EXPECT_FALSE(dialog->DBEdit2->isReadOnly());

    pick(dialog->DBComboBox2, "IGUAL");
    EXPECT_EQ(value("VALOR1"), "1");
    EXPECT_TRUE(dialog->Q_Criterio.fieldByName("VALOR2").isNull());
    focus(dialog->DBEdit2);
    EXPECT_TRUE(dialog->DBEdit2->isReadOnly());
    EXPECT_EQ(dialog->DBEdit2->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseClick(dialog->DBEdit1, Qt::LeftButton);
    EXPECT_FALSE(dialog->DBEdit1->isReadOnly());

    pick(dialog->DBComboBox2, "NULO");
    EXPECT_TRUE(dialog->Q_Criterio.fieldByName("VALOR1").isNull());
    QTest::mouseClick(dialog->DBEdit1, Qt::LeftButton);
    EXPECT_TRUE(dialog->DBEdit1->isReadOnly());
    EXPECT_EQ(dialog->DBEdit1->cursor().shape(), Qt::ForbiddenCursor);

    pick(dialog->DBComboBox2, "ENTRE");
    QTest::mouseDClick(dialog->DBEdit2, Qt::LeftButton);
    EXPECT_FALSE(dialog->DBEdit2->isReadOnly());
    EXPECT_EQ(dialog->DBEdit2->cursor().shape(), Qt::IBeamCursor);
}

// Slots run from 0 to 7 and show record topRow + slot + 1. With record 10 current the top row is
// 2, so it sits in slot 7 (2 + 7 + 1); slot 0 is then record 3 and slot 4 record 7.
TEST_F(FilterControlsTest, TheGridShowsEightRowsAndTheControlsEditTheCurrentOne) {
    for (int i = 1; i <= 10; ++i) add({"E", "A", "IGUAL", QString::number(i), ""});
    framework::FilterControlGrid* grid = dialog->DBCtrlGrid1;
    DialogAnswerer none;  // deleting asks nothing

    dialog->Q_Criterio.setRecNo(10);
    EXPECT_EQ(grid->topRow(), 2);
    EXPECT_EQ(grid->panel()->geometry(), grid->slotRect(7));
    EXPECT_EQ(dialog->DBEdit1->text(), "10");

    // A click on the first row shown makes it current; the panel moves there.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->slotRect(0).center());
    EXPECT_EQ(dialog->Q_Criterio.recNo(), 3);
    EXPECT_EQ(grid->panel()->geometry(), grid->slotRect(0));
    EXPECT_EQ(dialog->DBEdit1->text(), "3");

    // Typing edits that row; moving to another row keeps the change.
    retype(dialog->DBEdit1, "33");
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->slotRect(4).center());
    EXPECT_EQ(dialog->Q_Criterio.recNo(), 7);
    dialog->Q_Criterio.setRecNo(3);
    EXPECT_EQ(value("VALOR1"), "33");

    // Scrolling moves the current record too: it goes from 3 to 1 although only the scroll bar was
    // touched.
    grid->findChild<QScrollBar*>()->setValue(0);
    EXPECT_EQ(dialog->Q_Criterio.recNo(), 1);
    EXPECT_EQ(grid->topRow(), 0);

    // Record 1 is current, so it is the one removed; the next row, with value 2, takes its place
    // and the edit follows.
    dialog->DBNavigator1->nbDelete->click();
    EXPECT_EQ(dialog->Q_Criterio.recordCount(), 9);
    EXPECT_EQ(value("VALOR1"), "2");
    EXPECT_EQ(dialog->DBEdit1->text(), "2");
}

}  // namespace
