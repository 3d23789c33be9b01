/*
 * Exercises a concrete entry grid window against a database, checking its commands, permissions,
 * sorting, filtering, translation, printing and export. The fixture logs in, registers the screen
 * name and collects application exceptions in a list, so a failure inside a handler shows up as an
 * entry there. Rows and permissions are normally inserted before show(), because an open query has
 * to be closed and reopened to pick up later ones. Clicks, shortcuts and title signals then drive
 * the form, and the tests compare the SQL lines, the button states and the rows that result.
 * Callbacks on the form stand in for the print preview and the save dialog where a test must not
 * wait for a user.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_FiltroGlobal2.h"
#include "framework/U_Listagem5.h"
#include "platform/report/PdfReader.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace testsupport;

namespace {

// The statement as a sort leaves it: the markers, a WHERE part if any, and the ORDER BY line.
QStringList sorted(const QString& orderBy, const QStringList& where = {});

// The inner SELECT is wrapped as T so that a WHERE or ORDER BY placed after ")T" can name a result
// column by its alias, such as "Nome Completo".
const QStringList kStatement = {
    "SELECT T.*", "FROM (",
    "SELECT CODIGO_FUNCIONARIO, NOME \"Nome Completo\", CARGO FROM KELMO_RH.FUNCIONARIO", ")T"};

// Both markers are present even without a filter: the four base lines, the two markers and the
// sort line make seven, and one WHERE line makes eight. Comparisons are line by line, so spacing
// and order matter.
QStringList sorted(const QString& orderBy, const QStringList& where) {
    return kStatement + QStringList{"/* Clausula WHERE */"} + where +
           QStringList{"/* Clausula ORDER BY */", orderBy};
}

// A list of employees with a data grid and a view of the grid pack, logging the commands it runs.
class Browser : public framework::TF_EntryGrid5 {
public:
    Browser() {
        // The printed heading and the suggested export name are both built from this title, so
        // changing it breaks the expectations of those tests.
        setWindowTitle("Solicitação de Compra Usuário");
        MainTable.sql().setLines(kStatement);
        // The cast is unchecked and relies on the base window having a vertical box layout.
        auto* box = static_cast<QVBoxLayout*>(layout());
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName("DBGrid1");
        // Both grids share DS_MainTable, so a sort, a filter or a reopening made through one also
        // changes the rows seen in the other.
        DBGrid1->setDataSource(&DS_MainTable);
        DBGrid1->onTitleClick = [this](ui::GridColumn& column) { CliqueTitulo(&column); };
        box->insertWidget(1, DBGrid1, 1);
        cxGrid1 = new ui::GridControl(this);
        cxGrid1->setObjectName("cxGrid1");
        cxGrid1DBTableView1 = new ui::GridTableView(cxGrid1);
        cxGrid1DBTableView1->setObjectName("cxGrid1DBTableView1");
        cxGrid1DBTableView1->addColumn("Nome Completo", "Nome", 200);
        cxGrid1DBTableView1->addColumn("CARGO", "Cargo", 120);
        cxGrid1DBTableView1->setDataSource(&DS_MainTable);
        // The view is passed along with the column, unlike for the data grid, whose handler needs
        // the column alone.
        cxGrid1DBTableView1->onTitleClick = [this](ui::GridColumn& column) {
            CliqueTituloCxGrid(cxGrid1DBTableView1, &column);
        };
        box->insertWidget(2, cxGrid1, 1);
        // This handler only logs, so the new command can be triggered without opening an editing
        // window.
        B_Novo->onClick = [this] { log << "B_NovoClick"; };
    }
    void B_AlteraClick() override {
        // The base handler runs before the entry is logged, so an exception in it leaves no entry.
        TF_EntryGrid5::B_AlteraClick();
        log << "B_AlteraClick";
    }
    void B_ExcluiClick() override {
        TF_EntryGrid5::B_ExcluiClick();
        log << "B_ExcluiClick";
    }
    void B_FiltroClick() override {
        log << "B_FiltroClick";
        // The entry is logged first and the base call can be switched off, because the base
        // handler opens a dialog that would wait for an answer.
        if (!logOnly) TF_EntryGrid5::B_FiltroClick();
    }
    void B_PrintClick() override {
        log << "B_PrintClick";
        if (!logOnly) TF_EntryGrid5::B_PrintClick();
    }
    void B_SairClick() override {
        log << "B_SairClick";
        // Not subject to logOnly: leaving really closes the window, which the shortcut test checks
        // at its end.
        TF_EntryGrid5::B_SairClick();
    }

    ui::DBGrid* DBGrid1;
    ui::GridControl* cxGrid1;
    ui::GridTableView* cxGrid1DBTableView1;
    QStringList log;
    // Suppresses the base handlers of filter and print only; change, delete and exit still run
    // theirs.
    bool logOnly = false;
};

// Enabled states of the new, change, delete and print commands (or of their menu items).
struct Commands {
    bool novo, altera, exclui, print;
    bool operator==(const Commands&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Commands. Failures then show each flag by name as 1 or 0.
void PrintTo(const Commands& c, std::ostream* os) {
    *os << "{novo " << c.novo << ", altera " << c.altera << ", exclui " << c.exclui << ", print " << c.print
        << "}";
}

class EntryGrid : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
        // The screen name has to match the TELA value inserted by permissions(), or the permission
        // rows would belong to another screen.
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_FUNCIONARIOS"}});
        // Saved before the replacement is installed, so that TearDown can put it back. The new
        // handler captures this fixture and must not outlive it.
        previousHandler = ui::Application::instance().exceptionHandler();
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
    }
    void TearDown() override {
        // The form goes first, while the collecting handler is still installed and the database
        // fixture has not yet been torn down.
        form.reset();
        ui::Application::instance().setExceptionHandler(previousHandler);
        HostDatabaseTest::TearDown();
    }

    // A value of 1 forbids the operation. Each call inserts another row for the same user and
    // screen, so a test that loops deletes the previous one first.
    void permissions(int noInsert, int noUpdate, int noDelete) {
        run("INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_INSERT, NO_UPDATE, NO_DELETE) "
            "VALUES ('ANA', 'F_FUNCIONARIOS', :i, :u, :d)",
            {{"i", noInsert}, {"u", noUpdate}, {"d", noDelete}});
    }
    void employee(int code, const QString& name, const QString& cargo) {
        run("INSERT INTO KELMO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_EMPRESA, CARGO) "
            "VALUES (:c, :n, 1, :cargo)",
            {{"c", code}, {"n", name}, {"cargo", cargo}});
    }
    // Insertion order, name order and CARGO order each start with a different person: Carla by
    // code, Ana by name, Bruno by CARGO (Analista). The first row therefore tells which order is
    // in force.
    void employees() {
        employee(1, "Carla", "Gerente");
        employee(2, "Bruno", "Analista");
        employee(3, "Ana", "Comprador");
    }
    Browser* show() {
        // An existing form is reused, so showing again after a close keeps its state; a test that
        // needs a fresh window calls form.reset() first. The returned pointer stays owned by the
        // fixture.
        if (!form) form = ui::Form::create<Browser>();
        form->show();
        QApplication::processEvents();
        return form.get();
    }
    QStringList statement() const { return form->MainTable.sql().lines(); }
    // Moves the query's cursor to the first row as a side effect, and reads the name through its
    // alias in the statement.
    QString firstName() {
        form->MainTable.first();
        return form->MainTable.fieldByName("Nome Completo").asString();
    }
    void clickTitle(QHeaderView* titles, int section) {
        // Emits the header's own signal instead of simulating a mouse press, so no pixel position
        // is involved. Sections count from 0: "Nome Completo" is 1 in the data grid but 0 in the
        // view, which has no code column.
        emit titles->sectionClicked(section);
        QApplication::processEvents();
    }

    Commands buttons() const {
        return {form->B_Novo->isEnabled(), form->B_Altera->isEnabled(), form->B_Exclui->isEnabled(),
                form->B_Print->isEnabled()};
    }
    // Lists the menu items in the same order as buttons(), so the two results can be compared
    // directly.
    Commands menuItems() const {
        return {form->Novo1->isEnabled(), form->Altera1->isEnabled(), form->Exclui1->isEnabled(),
                form->Imprime1->isEnabled()};
    }

    QTemporaryDir dir;
    ui::FormPtr<Browser> form;
    QStringList errors;
    ui::Application::ExceptionHandler previousHandler;
};

TEST_F(EntryGrid, PermissionsOfTheUserEnableTheCommandsAndTheirShortcuts) {
    // With rows present, a disabled command can only be due to the permissions and not to an empty
    // list.
    employees();
    const struct {
        const char* name;
        bool row;
        int noInsert, noUpdate, noDelete;
        Commands expected;
    } cases[] = {
        {"no permission row", false, 0, 0, 0, {true, true, true, true}},
        {"NO_INSERT", true, 1, 0, 0, {false, true, true, true}},
        {"NO_UPDATE leaves change enabled", true, 0, 1, 0, {true, true, true, true}},
        {"NO_DELETE", true, 0, 0, 1, {true, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the row left by the previous case; the first case then runs with no row at all,
        // which allows everything.
        exec(R"(DELETE FROM KELMO.PERMISSAO_TELA)");
        if (c.row) permissions(c.noInsert, c.noUpdate, c.noDelete);
        show();
        EXPECT_EQ(form->NO_Insert, c.noInsert == 1);
        EXPECT_EQ(form->NO_Update, c.noUpdate == 1);
        EXPECT_EQ(form->NO_Delete, c.noDelete == 1);
        EXPECT_EQ(buttons(), c.expected);
        EXPECT_EQ(menuItems(), c.expected);
        // The key reaches the handler through the menu shortcut, so a disabled new command must
        // leave no log entry.
        press(form.get(), Qt::Key_Insert);
        EXPECT_EQ(form->log.contains("B_NovoClick"), c.expected.novo);
        // Discarding the form makes the next case build a new one that loads its own permissions.
        form.reset();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EntryGrid, AnEmptyListDisablesChangeDeleteAndPrintUntilRowsCome) {
    for (int noDelete : {0, 1}) {
        SCOPED_TRACE(noDelete ? "delete not allowed" : "delete allowed");
        // The previous pass leaves a permission row and an employee behind, and both would spoil
        // this one.
        exec(R"(DELETE FROM KELMO.PERMISSAO_TELA; DELETE FROM KELMO_RH.FUNCIONARIO)");
        permissions(0, 0, noDelete);
        show();
        EXPECT_EQ(buttons(), (Commands{true, false, false, false}));
        EXPECT_EQ(menuItems(), (Commands{true, false, false, false}));
        // Finding, filtering and leaving do not depend on a current row, so they stay enabled on
        // an empty list.
        for (QWidget* always : {static_cast<QWidget*>(form->B_Localiza),
                                static_cast<QWidget*>(form->B_Filtro), static_cast<QWidget*>(form->B_Sair)})
            EXPECT_TRUE(always->isEnabled()) << always->objectName().toStdString();
        EXPECT_TRUE(form->Filtro1->isEnabled());
        EXPECT_TRUE(form->Sair1->isEnabled());

        employee(1, "Carla", "Gerente");
        // The row was inserted outside this query, so the query must be reopened to see it.
        form->MainTable.close();
        form->MainTable.open();
        // Rows enable delete only if the permission allows it: with noDelete at 1 the expected set
        // is true, true, false, true.
        EXPECT_EQ(buttons(), (Commands{true, true, noDelete == 0, true}));
        EXPECT_EQ(menuItems(), buttons());

        form->MainTable.deleteRecord();  // a cached delete of the only row
        // The buttons react to the row's removal at once, without the query being reopened.
        EXPECT_EQ(buttons(), (Commands{true, false, false, false}));
        EXPECT_EQ(menuItems(), buttons());
        form.reset();
    }
}

TEST_F(EntryGrid, AHiddenButtonKeepsItsEnabledState) {
    employees();
    show();
    form->B_Print->hide();
    // Reopening a query with rows would normally enable print. Since the button is hidden, it must
    // keep this disabled state, and its menu item must follow it.
    form->B_Print->setEnabled(false);
    form->MainTable.close();
    form->MainTable.open();
    EXPECT_FALSE(form->B_Print->isEnabled());
    EXPECT_FALSE(form->Imprime1->isEnabled());
    EXPECT_TRUE(form->B_Altera->isEnabled());
    EXPECT_TRUE(form->B_Pesquisa_Principal->isHidden());
}

TEST_F(EntryGrid, MenuShortcutsRunTheButtonsHandlers) {
    employees();
    show();
    // Keeps filter and print from opening their dialogs, which would block the loop.
    form->logOnly = true;
    focus(form->DBGrid1);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* handler;
    } cases[] = {
        {Qt::Key_Insert, Qt::NoModifier, "B_NovoClick"},
        {Qt::Key_Return, Qt::AltModifier, "B_AlteraClick"},
        {Qt::Key_Delete, Qt::ControlModifier, "B_ExcluiClick"},
        {Qt::Key_F, Qt::ControlModifier, "B_FiltroClick"},
        {Qt::Key_P, Qt::ControlModifier, "B_PrintClick"},
        {Qt::Key_F4, Qt::AltModifier, "B_SairClick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        form->log.clear();
        press(form.get(), c.key, c.modifiers);
        // Comparing the whole log also proves that one key press runs one handler, once.
        EXPECT_EQ(form->log, QStringList{c.handler});
    }
    EXPECT_FALSE(form->isVisible());  // Alt+F4 closed the window
}

TEST_F(EntryGrid, CaptionsAndThePrintTitleFollowTheLanguage) {
    show();
    ui::Translator& siLang = *form->siLang_F_EntryGrid5;
    const struct {
        int language;
        // ids0 is the prefix of the print title. The Portuguese text ends in a space and the
        // Spanish one does not, which decides how the title is joined.
        QString novo, localiza, sair, ids0;
    } cases[] = {
        {2, "&Nuevo", "En&contra", "&Salir", "Listado"},
        {3, "&New", "&Find", "E&xit", "Report"},
        {1, "&Novo", "&Localiza", "&Sair", "Listagem "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Language 1 comes last, so the loop also covers switching back after a translation.
        siLang.setActiveLanguage(c.language);
        EXPECT_EQ(form->B_Novo->text(), c.novo);
        EXPECT_EQ(form->Novo1->text(), c.novo);
        EXPECT_EQ(form->B_Localiza->text(), c.localiza);
        EXPECT_EQ(form->B_Sair->text(), c.sair);
        EXPECT_EQ(form->Sair1->text(), c.sair);
        EXPECT_EQ(siLang.string("IDS_0"), c.ids0);
        // The hint is the same Portuguese text in all three languages, unlike the captions.
        EXPECT_EQ(form->B_Altera->toolTip(), "Altera o registro corrente");
    }
}

TEST_F(EntryGrid, PrintListsTheGridUnderTheTranslatedTitle) {
    if (!pdf::toolsAvailable()) GTEST_SKIP() << "poppler's tools are not installed";
    employees();
    show();
    const QString file = dir.filePath("listagem.pdf");
    QString title;
    // Replaces the preview, so the click returns by itself. The PDF is written inside the
    // callback, while the listing is available.
    form->showListing = [&](framework::TF_Listagem5& listing) {
        title = listing.QRLabel1->caption();
        listing.printToPdf(file);
    };
    const struct {
        int language;
        QString title;
    } cases[] = {
        {1, "Listagem Solicitação de Compra Usuário"},
        {2, "ListadoSolicitação de Compra Usuário"},
    };
    // Print needs a grid to be set; without one it produces no listing.
    form->Grid = form->DBGrid1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        form->siLang_F_EntryGrid5->setActiveLanguage(c.language);
        form->B_Print->click();
        EXPECT_EQ(title, c.title);
        const QString text = pdf::pageTexts(file).join(" ");
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        // The data grid has no columns of its own defined here, so its headings are the field
        // names of the query.
        for (const char* part : {"CODIGO_FUNCIONARIO", "Nome Completo", "Carla", "Bruno", "Ana", "Gerente"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }
}

TEST_F(EntryGrid, PrintWaitsUntilTheModelessPreviewIsClosed) {
    employees();
    show();
    form->Grid = form->DBGrid1;
    // Becomes null by itself when the widget is destroyed, which is how the last check detects
    // that the preview is gone.
    QPointer<QWidget> preview;
    bool seen = false;
    // Starts as true so that the check for a modeless preview cannot pass if no preview appeared.
    bool modal = true;
    QTimer poll;
    poll.setInterval(5);
    // The click below does not return while the preview is open, so the timer must already be
    // running. It fires in the event loop that runs during that wait, finds the preview and closes
    // it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "ReportPreview" && w->isVisible()) {
                preview = w;
                seen = true;
                modal = w->isModal() || QApplication::activeModalWidget() != nullptr;
                // Stopped before closing, so that later ticks cannot pick the same window again.
                poll.stop();
                w->close();
            }
        }
    });
    poll.start();
    form->B_Print->click();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(modal) << "the preview blocks the other windows";
    EXPECT_TRUE(preview.isNull());  // gone once the print command returns
}

TEST_F(EntryGrid, PrintUsesTheFirstGridSetAndNothingWithoutOne) {
    employees();
    show();
    QStringList printed;
    int shown = 0;
    form->showListing = [&](framework::TF_Listagem5& listing) {
        ++shown;
        // Cleared on each listing, so the list holds the headings of the latest print only.
        printed.clear();
        for (const auto& item : listing.ColumnHeaderBand1->items())
            printed << static_cast<const report::ReportLabel&>(*item).caption();
    };
    form->B_Print->click();
    EXPECT_EQ(shown, 0);

    ui::GridBandedTableView banded;
    banded.setDataSource(&form->DS_MainTable);
    banded.addColumn("CARGO", "Cargo do banded", 80);
    form->cxGridBandTV = &banded;
    form->cxGridTV = form->cxGrid1DBTableView1;
    form->B_Print->click();
    // With both views set, cxGridTV wins over cxGridBandTV, and the headings are the column
    // captions rather than the field names.
    EXPECT_EQ(printed, (QStringList{"Nome", "Cargo"}));
    form->cxGridTV = nullptr;
    form->B_Print->click();
    EXPECT_EQ(printed, QStringList{"Cargo do banded"});
    EXPECT_EQ(shown, 2);
}

TEST_F(EntryGrid, ATitleClickSortsTheStatementThroughItsMarkers) {
    employees();
    show();
    QHeaderView* titles = form->DBGrid1->horizontalHeader();
    clickTitle(titles, 1);  // "Nome Completo"
    // The first sort adds both markers to a statement that had none; later sorts find them and
    // replace the line that follows the second.
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Completo\""));
    ASSERT_TRUE(form->MainTable.active());
    EXPECT_EQ(firstName(), "Ana");

    clickTitle(titles, 2);  // "CARGO": only the ORDER BY line changes
    const QStringList byCargo = sorted("ORDER BY \"CARGO\"");
    EXPECT_EQ(statement(), byCargo);
    EXPECT_EQ(firstName(), "Bruno");
    clickTitle(titles, 2);
    // A second click on the same title leaves the order ascending; this grid has no descending
    // step.
    EXPECT_EQ(statement(), byCargo);

    // A WHERE part placed by a filter stays where it is.
    form->MainTable.sql().setLines(sorted("ORDER BY \"CARGO\"", {"WHERE  \"CARGO\" <> 'Gerente'"}));
    form->MainTable.open();
    clickTitle(titles, 1);
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Completo\"", {"WHERE  \"CARGO\" <> 'Gerente'"}));
    EXPECT_EQ(firstName(), "Ana");
    // The condition drops Carla, the only Gerente, and leaves Bruno and Ana.
    EXPECT_EQ(form->MainTable.recordCount(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EntryGrid, ARefusedSortRestoresTheCursorAndLeavesTheQueryClosedWithItsStatement) {
    employees();
    show();
    // The column names a field the statement does not return, so the database refuses the ORDER BY
    // built from it.
    ui::GridColumn& missing = form->DBGrid1->addColumn("NAO_EXISTE", "Não existe");
    clickTitle(form->DBGrid1->horizontalHeader(), missing.index());
    EXPECT_EQ(errors.size(), 1);
    // A null override cursor means the wait cursor was removed on the error path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->MainTable.active());
    // The refused line is not rolled back. The next sort still works because it replaces that same
    // line.
    EXPECT_EQ(statement().last(), "ORDER BY \"NAO_EXISTE\"");

    clickTitle(form->DBGrid1->horizontalHeader(), 1);  // the next sort starts from that statement
    EXPECT_EQ(statement(), sorted("ORDER BY \"Nome Completo\""));
    EXPECT_TRUE(form->MainTable.active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(EntryGrid, AViewTitleClickSortsAscendingThenDescending) {
    employees();
    show();
    QHeaderView* titles = form->cxGrid1DBTableView1->horizontalHeader();
    const struct {
        int section;
        QString orderBy;
        QString first;
    } clicks[] = {
        {0, "ORDER BY \"Nome Completo\" ASC", "Ana"},
        {0, "ORDER BY \"Nome Completo\" DESC", "Carla"},
        {1, "ORDER BY \"CARGO\" ASC", "Bruno"},
        {0, "ORDER BY \"Nome Completo\" ASC", "Ana"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.orderBy.toStdString());
        clickTitle(titles, c.section);
        EXPECT_EQ(statement(), sorted(c.orderBy));
        EXPECT_EQ(firstName(), c.first);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EntryGrid, EnterMovesTheGridsColumnOrTheFocus) {
    employees();
    show();
    focus(form->DBGrid1);
    form->DBGrid1->setSelectedIndex(0);
    // FormKeyPress takes the key by reference: leaving it at 13 passes Enter on to the control,
    // and setting it to null consumes it.
    QChar key(13);
    form->FormKeyPress(key);
    EXPECT_EQ(key, QChar(13));  // the grid still gets the key
    EXPECT_EQ(form->DBGrid1->selectedIndex(), 1);

    focus(form->cxGrid1DBTableView1);
    form->FormKeyPress(key);
    // The view does not step through its columns; Enter moves the focus on, and the key is
    // consumed. The variable still held 13 from the first call.
    EXPECT_TRUE(key.isNull());
    EXPECT_NE(QApplication::focusWidget(), form->cxGrid1DBTableView1);
}

// Fills the filter dialog's criteria with one row and confirms, or cancels after a change.
struct FilterStep {
    // Entries have the form CAMPO=VALOR1, for example CARGO=Gerente.
    QStringList seen;  // CAMPO of each criterion the dialog opened with
    QString campo, operador, valor;
    bool confirm;

    // Must return void, because ASSERT_NE leaves the function with a plain return.
    void operator()(QWidget* window) {
        auto* dialog = qobject_cast<framework::TF_FiltroGlobal2*>(window);
        ASSERT_NE(dialog, nullptr);
        db::Query& criteria = dialog->Q_Criterio;
        // The existing criteria are recorded before they are deleted; afterwards only the row
        // added below is left.
        for (criteria.first(); !criteria.eof(); criteria.next())
            seen << criteria.fieldByName("CAMPO").asString().trimmed() + "=" +
                        criteria.fieldByName("VALOR1").asString().trimmed();
        while (!criteria.isEmpty()) criteria.deleteRecord();
        criteria.append();
        criteria.fieldByName("CONECTOR").setAsString("E");
        criteria.fieldByName("CAMPO").setAsString(campo);
        criteria.fieldByName("OPERADOR").setAsString(operador);
        criteria.fieldByName("VALOR1").setAsString(valor);
        // The row is posted before either button is clicked, so a cancel has a finished change to
        // discard.
        criteria.post();
        (confirm ? dialog->B_OK : dialog->B_Cancela)->click();
    }
};

TEST_F(EntryGrid, TheLastAppliedFilterIsRememberedWhileTheWindowStaysOpen) {
    employees();
    show();
    FilterStep applied{{}, "CARGO", "IGUAL", "Gerente", true};
    FilterStep cancelled{{}, "CARGO", "IGUAL", "Analista", false};
    FilterStep again{{}, "CARGO", "IGUAL", "Comprador", false};
    {
        DialogAnswerer answers;
        // std::ref makes the callback work on the local step; with a copy, the seen list checked
        // afterwards would stay empty.
        answers.onWindow("F_FiltroGlobal2", std::ref(applied));
        form->B_Filtro->click();
    }
    EXPECT_TRUE(applied.seen.isEmpty());
    EXPECT_EQ(form->MainTable.recordCount(), 1);
    EXPECT_EQ(firstName(), "Carla");
    {
        DialogAnswerer answers;
        answers.onWindow("F_FiltroGlobal2", std::ref(cancelled));
        form->B_Filtro->click();
    }
    EXPECT_EQ(cancelled.seen, QStringList{"CARGO=Gerente"});
    // Still one row: the cancelled criterion left the applied filter in force.
    EXPECT_EQ(form->MainTable.recordCount(), 1);
    {
        DialogAnswerer answers;
        answers.onWindow("F_FiltroGlobal2", std::ref(again));
        form->B_Filtro->click();
    }
    EXPECT_EQ(again.seen, QStringList{"CARGO=Gerente"});  // a cancelled filter is not remembered
    // The dialog is gone after each use, both as the form's pointer and as a child object, so
    // remembered criteria have to live in the form.
    EXPECT_EQ(form->F_FiltroGlobal2, nullptr);
    EXPECT_TRUE(form->findChildren<framework::TF_FiltroGlobal2*>().isEmpty());

    // A window closed and shown again starts with no criteria.
    form->B_Sair->click();
    EXPECT_FALSE(form->Q_Criterio_Filtro2.active());
    // show() reuses the same form object, so the empty criteria come from closing and showing
    // again, not from a new window.
    show();
    EXPECT_TRUE(form->Q_Criterio_Filtro2.active());
    EXPECT_TRUE(form->Q_Criterio_Filtro2.isEmpty());
    FilterStep reshown{{}, "CARGO", "IGUAL", "Gerente", false};
    {
        DialogAnswerer answers;
        answers.onWindow("F_FiltroGlobal2", std::ref(reshown));
        form->B_Filtro->click();
    }
    EXPECT_TRUE(reshown.seen.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EntryGrid, ExportWritesTheListToTheFileChosenAndAFileThatCannotBeWrittenReachesTheErrorDialog) {
    employees();
    show();
    QString suggested;
    // Captured by reference in askTarget, so later changes to the path, or emptying it, alter what
    // the next export is given.
    std::optional<ui::ExportTarget> target =
        ui::ExportTarget{dir.filePath("lista.csv"), ui::ExportFormat::Csv};
    int reports = 0;
    form->exportDialogs.askTarget = [&](QWidget* parent, const QString& name) {
        EXPECT_EQ(parent, form.get());
        suggested = name;
        return target;
    };
    form->exportDialogs.progress = [&](QWidget*) {
        // Counts the calls and answers true each time, since the counter is at least 1 after the
        // increment.
        return ui::ExportProgress([&](int, int) { return ++reports > 0; });
    };
    auto exported = [&] {
        QFile file(target->path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Skips three bytes, the length of a UTF-8 byte order mark. The last line also ends in a
        // line break, so the split yields one empty string at the end, removed below.
        QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split("\r\n");
        file.close();
        // Removing the file means the next export must create it anew, and lets the final check
        // expect an empty folder.
        file.remove();
        lines.removeLast();
        // Sorting starts after the heading, which has to stay the first line.
        std::sort(lines.begin() + 1, lines.end());  // the statement does not order the rows
        return lines;
    };

    // The print command's grid when one is set, else the window's grid on DS_MainTable.
    form->cxGridTV = form->cxGrid1DBTableView1;
    form->Exportar1->trigger();
    EXPECT_EQ(suggested, "Solicitação de Compra Usuário");
    // The view exports its two columns under their captions; the fallback to the data grid below
    // gives three columns under field names.
    EXPECT_EQ(exported(), QStringList({"Nome;Cargo", "Ana;Comprador", "Bruno;Analista", "Carla;Gerente"}));
    EXPECT_GT(reports, 0);
    form->cxGridTV = nullptr;
    form->Exportar1->trigger();
    EXPECT_EQ(exported(), QStringList({"CODIGO_FUNCIONARIO;Nome Completo;CARGO", "1;Carla;Gerente",
                                       "2;Bruno;Analista", "3;Ana;Comprador"}));

    // The subfolder does not exist, so the file cannot be created.
    target->path = dir.filePath("sem-pasta/lista.csv");
    form->Exportar1->trigger();
    // An assertion rather than an expectation, because the next check reads errors[0].
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Não foi possível gravar o arquivo " + target->path))
        << errors[0].toStdString();

    target.reset();  // the save dialog cancelled
    form->Exportar1->trigger();
    // A cancelled dialog adds no error to the one already collected, and no file is left by it or
    // by the failed export.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
