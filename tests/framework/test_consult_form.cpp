/*
 * Checks a consult window whose grid sorts by rewriting its query's text when a title is clicked.
 * The descendant ties query, data source and grid together and passes the clicked column to
 * CliqueTitulo; the tests then compare the statement line by line and look at the first row it
 * returns. The fixture inserts three employees and collects exceptions that reach the application,
 * since a refused statement is reported there. Further tests cover the focus after tool bar clicks
 * and after the locate button.
 */
#include "framework/C_Consult_Form5.h"

#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// Wrapped as T, the inner select makes its alias a column of the outer one, so the WHERE and ORDER
// BY lines added after it can name "Nome Função".
const QStringList kStatement = {
    "SELECT T.*", "FROM (",
    "SELECT CODIGO_FUNCIONARIO, NOME \"Nome Função\", CARGO FROM KELMO_RH.FUNCIONARIO", ")T"};

// Statement expected after a sort. Both markers are there even with no condition, and the one
// ORDER BY line is last.
QStringList sorted(const QString& orderBy, const QStringList& where = {}) {
    return kStatement + QStringList{"/* Clausula WHERE */"} + where +
           QStringList{"/* Clausula ORDER BY */", orderBy};
}

// A consult window listing employees in a data grid whose titles sort it.
class Consult : public framework::TF_Consult_Form5 {
public:
    Consult() {
        Q_Consulta.sql().setLines(kStatement);
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName("DBGrid1");
        DBGrid1->setDataSource(&DS_Consulta);
        DBGrid1->onTitleClick = [this](ui::GridColumn& column) { CliqueTitulo(&column); };
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName("Edit1");
        auto* box = static_cast<QVBoxLayout*>(layout());
        box->insertWidget(1, Edit1);
        box->insertWidget(2, DBGrid1, 1);
    }
    // Stands before DS_Consulta, whose initializer takes its address, and both are built before
    // the constructor body uses them.
    db::Query Q_Consulta{db::kDataBase};
    db::DataSource DS_Consulta{&Q_Consulta};
    ui::DBGrid* DBGrid1;
    QLineEdit* Edit1;
};

class ConsultForm : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        // Codes run against the names, so the first row tells the orders apart: by name Ana comes
        // first, by CARGO it is Bruno with Analista.
        exec(R"(INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz Ltda');
                INSERT INTO KELMO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_EMPRESA, CARGO) VALUES
                    (1, 'Carla', 1, 'Gerente'), (2, 'Bruno', 1, 'Analista'), (3, 'Ana', 1, 'Comprador');)");
        // Put back in TearDown, because the handler below captures this fixture and must not stay
        // installed after it.
        previousHandler = ui::Application::instance().exceptionHandler();
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
        form = ui::Form::create<Consult>();
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        ui::Application::instance().setExceptionHandler(previousHandler);
        HostDatabaseTest::TearDown();
    }
    void clickTitle(int section) {
        emit form->DBGrid1->horizontalHeader()->sectionClicked(section);
        QApplication::processEvents();
    }
    QStringList statement() const { return form->Q_Consulta.sql().lines(); }
    QString firstName() {
        form->Q_Consulta.first();
        return form->Q_Consulta.fieldByName("Nome Função").asString();
    }

    ui::FormPtr<Consult> form;
    QStringList errors;
    ui::Application::ExceptionHandler previousHandler;
};

TEST_F(ConsultForm, TheToolBarsButtonsRunTheirActionsWithoutTakingTheFocusAndSairCloses) {
    QStringList clicked;
    // b is captured by value, as the loop variable is gone when the buttons are clicked.
    for (ui::ToolButton* b : {form->b_detalhe, form->b_imprime})
        b->onClick = [&clicked, b] { clicked << b->objectName(); };
    focus(form->Edit1);
    QTest::mouseClick(form->b_detalhe, Qt::LeftButton);
    QTest::mouseClick(form->b_imprime, Qt::LeftButton);
    EXPECT_EQ(clicked, QStringList({"b_detalhe", "b_imprime"}));
    EXPECT_EQ(form->activeControl(), form->Edit1);
    EXPECT_FALSE(form->b_grafico->isVisible());  // no chart to offer
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ConsultForm, LocateLeavesNoControlActive) {
    focus(form->Edit1);
    // Without an active control to start with, the null check further down would prove nothing.
    ASSERT_EQ(form->activeControl(), form->Edit1);
    form->B_Localiza->click();
    QApplication::processEvents();
    EXPECT_EQ(form->activeControl(), nullptr);
    EXPECT_FALSE(form->Edit1->hasFocus());
}

TEST_F(ConsultForm, ATitleClickSortsAscendingByTheQuotedFieldKeepingTheWherePart) {
    form->Q_Consulta.open();
    clickTitle(1);  // "Nome Função": both markers and the ORDER BY line are added
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Função\""));
    ASSERT_TRUE(form->Q_Consulta.active());
    EXPECT_EQ(firstName(), "Ana");

    clickTitle(2);  // only the ORDER BY line is replaced
    EXPECT_EQ(statement(), sorted("ORDER BY \"CARGO\""));
    EXPECT_EQ(firstName(), "Bruno");

    // The condition drops Bruno, which leaves two rows with Ana first by name.
    form->Q_Consulta.sql().setLines(sorted("ORDER BY \"CARGO\"", {"WHERE \"CARGO\" <> 'Analista'"}));
    form->Q_Consulta.open();
    clickTitle(1);
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Função\"", {"WHERE \"CARGO\" <> 'Analista'"}));
    EXPECT_EQ(firstName(), "Ana");
    EXPECT_EQ(form->Q_Consulta.recordCount(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(ConsultForm, AFieldNameWithAQuoteIsDoubledInTheOrderBy) {
    // The alias reads as the field name Nome "X"; going back into SQL, each inner quote has to be
    // doubled again.
    form->Q_Consulta.sql().setLines({"SELECT NOME \"Nome \"\"X\"\"\" FROM KELMO_RH.FUNCIONARIO"});
    form->Q_Consulta.open();
    ASSERT_EQ(form->DBGrid1->column(0).fieldName(), "Nome \"X\"");
    clickTitle(0);
    EXPECT_EQ(statement().last(), "ORDER BY \"Nome \"\"X\"\"\"");
    ASSERT_TRUE(form->Q_Consulta.active());
    EXPECT_EQ(form->Q_Consulta.fieldByName("Nome \"X\"").asString(), "Ana");
}

TEST_F(ConsultForm, ARefusedSortReachesTheErrorHandlerWithTheCursorRestored) {
    form->Q_Consulta.open();
    // The query has no such field, so sorting by this column makes the database refuse the
    // statement.
    ui::GridColumn& missing = form->DBGrid1->addColumn("NAO_EXISTE", "Não existe");
    clickTitle(missing.index());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->Q_Consulta.active());

    clickTitle(1);  // the next click starts from the refused statement
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Função\""));
    EXPECT_TRUE(form->Q_Consulta.active());
}

}  // namespace
