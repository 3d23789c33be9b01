/*
 * Drives the global search dialog through its modal Open call and checks the value returned, the
 * statement it builds and the widget state. A test hands its steps to the fixture's `open`, which
 * registers them before calling Open, runs them while the window shows and cancels whatever is
 * still open. `search` fills the bar and presses Enter; the rows and the SQL are then read from
 * the dialog's Query. A search that leaves exactly one row closes the dialog at once, so the
 * table-driven tests check the returned value for one expected row and the listed codes for
 * several. One dialog object serves a whole test, so the word, the case mode and other settings
 * carry over between opens.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupFixture.h"

#include <QHeaderView>

using namespace testsupport;
using lookup::pgSingle;
using lookup::pgWordSearch;

namespace {

const QString kEmpresas =
    R"(select codigo_empresa "Código", razao_social "Descrição" from kelmo_fis.empresa)";
// Exercises a statement that already has a comment, a WHERE and an ORDER BY, so added conditions
// and sorts must fit around them. Its own order is newest first: 101, 102, 103.
const QString kOrdens =
    R"(Select /*PRG #1597*/os.sequencial_ordem_servico "Código", os.data_abertura "Data Abertura",  os.descricao_ordem_servico "Descrição" from kelmo_man.ordem_servico os WHERE os.data_pre_encerramento IS NULL AND os.data_encerramento IS NULL order by os.data_abertura desc)";

class PesquisaGlobal5 : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        dialog = ui::Form::create<lookup::TF_PesquisaGlobal5>();
    }
    void TearDown() override {
        // The form is destroyed before the base fixture it was created under is taken down.
        dialog.reset();
        LookupTest::TearDown();
    }

    // Opens the dialog and runs `steps` while it shows; cancels it when the steps leave it open.
    QVariant open(const QString& sql, const std::function<void()>& steps, int defaultField = 2,
                  lookup::pgStyle style = pgWordSearch, const QString& orderField = QString(),
                  int resultField = 1) {
        // The handler has to be registered before Open, because Open returns only once the dialog
        // has closed and the steps must run inside that call.
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal5", [&](QWidget*) {
            steps();
            // Steps that accept a row, or a search that finds a single one, have already closed
            // the dialog; clicking Cancel is only for the rest.
            if (dialog->isVisible()) dialog->B_Cancela->click();
        });
        const Watchdog watchdog;
        // The fixed 3 preselects the operator "Contendo", as places count from 1. Open takes the
        // result field before the default field, the reverse of this helper's parameters.
        return dialog->Open(sql, resultField, defaultField, 3, style, orderField);
    }

    // Chooses the column, the operator and the case mode, types the word and presses Enter in it.
    void search(const QString& column, const QString& word, const QString& op = "Contendo",
                QRadioButton* mode = nullptr) {
        dialog->ComboBox1->setCurrentText(column);
        dialog->ComboBox2->setCurrentText(op);
        (mode ? mode : dialog->RadioMaiuscula)->setChecked(true);
        // Enter acts according to the focus: in the word box it searches, in the grid it accepts
        // the current row.
        focus(dialog->Word_Search);
        dialog->Word_Search->setText(word);  // the test keyboard knows no accents
        press(dialog.get(), Qt::Key_Return);
    }

    QStringList listed(const QString& field) { return values(dialog->Query, field); }

    // Counts only clauses that begin a line of the current SQL, matching case. The WHERE inside
    // kOrdens sits in the middle of its line and so counts 0, while one added by a search counts
    // 1.
    int linesStartingWith(const QString& start) const {
        int n = 0;
        for (const QString& line : dialog->Query.sql().lines()) n += line.startsWith(start) ? 1 : 0;
        return n;
    }

    // Created once per test and reopened as often as the test needs, so state left by one open is
    // visible to the next.
    ui::FormPtr<lookup::TF_PesquisaGlobal5> dialog;
};

// Null has two causes here: the user cancelled, or accepted with no row to take. Only modalResult
// tells them apart, which is why the last check looks for Ok.
TEST_F(PesquisaGlobal5, CancellingOrAcceptingAnEmptyListGivesNull) {
    const std::vector<std::pair<const char*, std::function<void(lookup::TF_PesquisaGlobal5*)>>> ways = {
        {"Esc", [](auto* d) { press(d, Qt::Key_Escape); }},
        {"Cancela", [](auto* d) { QTest::mouseClick(d->B_Cancela, Qt::LeftButton); }},
        {"closing the window", [](auto* d) { d->close(); }},
    };
    for (const auto& [name, how] : ways) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(db::isNull(open(kEmpresas, [&] {
            how(dialog.get());
            EXPECT_FALSE(dialog->isVisible());
        })));
        // The query must be closed again after each way out, since the same dialog is opened once
        // more in the next round.
        EXPECT_FALSE(dialog->Query.active());
    }
    // Appending a WHERE works because kEmpresas has none of its own. No code is negative, so the
    // grid is empty, yet both columns are still described.
    const QVariant none = open(kEmpresas + " where codigo_empresa < 0", [&] {
        EXPECT_EQ(dialog->Query.fieldCount(), 2);
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(db::isNull(none));
    EXPECT_EQ(dialog->modalResult(), ui::ModalResult::Ok);
}

// Each way must return the row that is current at that moment. The result field is counted from 1:
// field 1 of the row with code 4 gives 4, field 2 of the row with code 3 gives the name.
TEST_F(PesquisaGlobal5, AcceptsTheCurrentRowByEnterDoubleClickOrOk) {
    const std::vector<std::pair<const char*, std::function<void(lookup::TF_PesquisaGlobal5*)>>> ways = {
        {"Enter in the grid",
         [](auto* d) {
             focus(d->DBGrid1);
             press(d, Qt::Key_Return);
         }},
        {"double click",
         [](auto* d) {
             d->Query.first();  // the click itself chooses the row
             QWidget* cells = d->DBGrid1->viewport();
             // Model rows count from 0, so row 3 is the fourth company, code 4. The query was
             // moved to the first row before, so a double click that failed to select would return
             // 1 instead.
             const QRect cell = d->DBGrid1->visualRect(d->DBGrid1->model()->index(3, 1));
             QTest::mouseDClick(cells, Qt::LeftButton, {}, cell.center());
         }},
        {"OK", [](auto* d) { QTest::mouseClick(d->B_OK, Qt::LeftButton); }},
    };
    for (const auto& [name, how] : ways) {
        SCOPED_TRACE(name);
        const QVariant chosen = open(kEmpresas, [&] {
            dialog->Query.locate("Código", {4});
            how(dialog.get());
        });
        EXPECT_EQ(chosen.toInt(), 4);
    }
    // The column to return is the caller's choice.
    EXPECT_EQ(open(
                  kEmpresas,
                  [&] {
                      dialog->Query.locate("Código", {3});
                      dialog->B_OK->click();
                  },
                  2, pgWordSearch, QString(), 2)
                  .toString(),
              "Juliana Paes");
}

// The three outcomes depend on the row count: one row closes the dialog with its value, several
// keep the focus in the word box for a narrower word, none moves the focus to the grid.
TEST_F(PesquisaGlobal5, QuickAcceptanceTakesASingleRowAndKeepsTheWordBoxOtherwise) {
    // Exactly one row: the dialog closes with it.
    EXPECT_EQ(open(kEmpresas, [&] { search("Descrição", "bruno"); }).toInt(), 4);

    // Two rows: the dialog stays, on the first row, with the focus still in the word box.
    bool stayed = false;
    open(kEmpresas, [&] {
        EXPECT_EQ(focused(), dialog->Word_Search);
        search("Descrição", "mariana");
        // Noted inside the steps because `open` cancels the dialog afterwards, when visibility no
        // longer says anything about the search.
        stayed = dialog->isVisible();
        EXPECT_EQ(focused(), dialog->Word_Search);
        EXPECT_EQ(dialog->Query.recNo(), 1);
        EXPECT_EQ(dialog->Query.recordCount(), 2);
    });
    EXPECT_TRUE(stayed);

    // No row: an empty grid with the focus in it.
    open(kEmpresas, [&] {
        search("Descrição", "ninguém");
        EXPECT_TRUE(dialog->Query.isEmpty());
        EXPECT_EQ(focused(), dialog->DBGrid1);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Each search must replace the previous condition and each title click the previous order, while
// neither drops the other. Stacked clauses would show as a count above 1.
TEST_F(PesquisaGlobal5, SearchAndSortKeepEachOther) {
    open(kEmpresas, [&] {
        // Both words leave several rows, so the dialog stays open for the next step.
        search("Descrição", "a");
        search("Descrição", "ana");
        EXPECT_EQ(linesStartingWith("WHERE "), 1);
        EXPECT_EQ(listed("Descrição").size(), 4);

        clickTitle(dialog->DBGrid1, 1);
        EXPECT_EQ(linesStartingWith("WHERE "), 1);
        // The order is by character code, not by dictionary: in "MARIANA" the second letter 'A'
        // (65) comes before the 'a' (97) of "Mariana", so the capitals come first.
        EXPECT_EQ(listed("Descrição"),
                  QStringList({"Ana Maria", "Juliana Paes", "MARIANA TEIXEIRA", "Mariana Lopes"}));

        // No title is clicked after this search, so the ORDER BY found next must have been carried
        // over from the earlier click.
        search("Descrição", "mariana");
        EXPECT_EQ(linesStartingWith("ORDER BY "), 1);
        EXPECT_EQ(listed("Descrição"), QStringList({"MARIANA TEIXEIRA", "Mariana Lopes"}));

        // A second sort replaces the first.
        clickTitle(dialog->DBGrid1, 0);
        EXPECT_EQ(linesStartingWith("ORDER BY "), 1);
        EXPECT_EQ(listed("Código"), QStringList({"1", "5"}));
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The order field arrives with blanks around it and must be trimmed and quoted before it becomes
// the ORDER BY line. The statement text can still be read after the dialog has closed.
TEST_F(PesquisaGlobal5, TheInitialOrderComesFromTheOrderField) {
    open(
        kEmpresas, [&] { EXPECT_EQ(listed("Descrição").first(), "Ana Maria"); }, 2, pgWordSearch,
        " Descrição ");
    EXPECT_EQ(dialog->Query.sql().lines().last(), "ORDER BY \"Descrição\"");
}

// The upper and lower case modes ignore the case of both word and text, so "ana" and "ANA" find
// the same four names. The identical mode compares letters as they are: "ana" misses "Ana Maria"
// and "MARIANA", while "Ma" finds "Ana Maria" through its second word.
TEST_F(PesquisaGlobal5, CaseModesDecideHowTheWordMeetsTheText) {
    struct Case {
        // A member pointer, so the table names a button without holding the object; it is resolved
        // on the dialog when the case runs.
        QRadioButton* lookup::TF_PesquisaGlobal5::*mode;
        QString word;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {&lookup::TF_PesquisaGlobal5::RadioMaiuscula,
         "ana",
         {"MARIANA TEIXEIRA", "Ana Maria", "Juliana Paes", "Mariana Lopes"}},
        {&lookup::TF_PesquisaGlobal5::RadioMinuscula,
         "ANA",
         {"MARIANA TEIXEIRA", "Ana Maria", "Juliana Paes", "Mariana Lopes"}},
        {&lookup::TF_PesquisaGlobal5::RadioIdentico, "ana", {"Juliana Paes", "Mariana Lopes"}},
        {&lookup::TF_PesquisaGlobal5::RadioIdentico, "Ma", {"Ana Maria", "Mariana Lopes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        open(kEmpresas, [&] {
            search("Descrição", c.word, "Contendo", dialog.get()->*c.mode);
            // Every word in the table leaves at least two rows, so the dialog has not closed
            // itself before the rows are read.
            EXPECT_EQ(listed("Descrição"), c.found);
        });
    }
}

// The word is trimmed and bound as a parameter, so quotes in it are plain text: "o'neil ltda"
// finds company 12. With "Iniciado", " mar " becomes "mar" and finds codes 1 and 5, whatever their
// case.
TEST_F(PesquisaGlobal5, OperatorsBindTheTrimmedWord) {
    struct Case {
        const char* op;
        const char* word;
        QStringList codes;
    };
    const std::vector<Case> cases = {
        {"Iniciado", " mar ", {"1", "5"}},
        {"Finalizado", "es", {"3", "5"}},
        {"Contendo", "%", {"1", "2", "3", "4", "5", "10", "12"}},  // typed wildcards keep their meaning
        {"<>", "bruno", {"1", "2", "3", "5", "10", "12"}},
        {">=", "MARIANA", {"1", "5", "12"}},
        {"=", "o'neil ltda", {"12"}},
        {"Contendo", "x' or '1'='1", {}},  // a value, never statement text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        QStringList codes;
        const QVariant chosen = open(kEmpresas, [&] {
            search("Descrição", c.word, c.op);
            // With one row the dialog has closed, so the list is read only while it is visible;
            // the single code then arrives as the return value.
            if (dialog->isVisible()) codes = listed("Código");
        });
        if (c.codes.size() == 1)
            EXPECT_EQ(chosen.toString(), c.codes.first());  // taken at once
        else
            EXPECT_EQ(codes, c.codes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// "Contendo", "Iniciado" and "Finalizado" look at the displayed text, so "/03/2024" finds every
// order of that month. The comparison operators work on the value itself: order 103 of 20/11/2023
// is before 15/03/2024, although "20/11/2023" sorts after "15/03/2024" as text.
TEST_F(PesquisaGlobal5, DatesAndNumbersAreSearchedAsTheDatabaseShowsThem) {
    struct Case {
        const char* column;
        const char* op;
        const char* word;
        QStringList codes;
    };
    const std::vector<Case> cases = {
        {"Data Abertura", "Contendo", "/03/2024", {"101", "102"}},
        {"Data Abertura", "Iniciado", "20/11", {"103"}},
        {"Data Abertura", "=", "15/03/2024", {"101"}},  // the day, whatever the time
        {"Data Abertura", "<", "15/03/2024", {"102", "103"}},
        {"Data Abertura", ">=", "02/03/2024", {"101", "102"}},
        {"Código", "Finalizado", "3", {"103"}},
        {"Código", ">", "101", {"102", "103"}},
        {"Código", "<=", "102,5", {"101", "102"}},  // the session's decimal separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.word);
        QStringList codes;
        // Field 3 preselects the description, but `search` then chooses the column of the case.
        const QVariant chosen = open(
            kOrdens,
            [&] {
                search(c.column, c.word, c.op);
                if (dialog->isVisible()) codes = listed("Código");
            },
            3);
        if (c.codes.size() == 1)
            EXPECT_EQ(chosen.toString(), c.codes.first());
        else
            EXPECT_EQ(codes, c.codes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Every operator runs with every column entry and every case mode, 6 x 3 x 3 = 54 rounds. Each
// round opens the dialog twice: with a valid word, then with one that cannot be read as a number
// or date.
TEST_F(PesquisaGlobal5, AComparisonOnANumberOrDateFindsNothingForAWordThatIsNoneInEveryCaseMode) {
    // Listed in the statement's order: 101 (15/03/2024 10:30), 102 (02/03/2024), 103 (20/11/2023).
    struct Case {
        const char* op;
        QStringList byNumber;  // word "102"
        QStringList byDate;    // word "02/03/2024"
    };
    const std::vector<Case> cases = {
        {"=", {"102"}, {"102"}},
        {"<", {"101"}, {"103"}},
        {"<=", {"101", "102"}, {"102", "103"}},
        {">", {"103"}, {"101"}},
        {">=", {"102", "103"}, {"101", "102"}},
        {"<>", {"101", "103"}, {"101", "103"}},
    };
    // `found` selects which expected list of a Case applies to this column, so one table of
    // operators serves both numbers and dates.
    struct Column {
        const char* name;
        const char* word;
        QStringList Case::*found;
        const char* notOne;
    };
    // "1O2" has the letter O in place of the zero, and 31 February is not in the calendar. "
    // 2/3/2024 " shows that blanks and missing leading zeros still give the same day as
    // "02/03/2024".
    const Column columns[] = {
        {"Código", "102", &Case::byNumber, "1O2"},
        {"Data Abertura", "02/03/2024", &Case::byDate, "31/02/2024"},
        {"Data Abertura", " 2/3/2024 ", &Case::byDate, "ontem"},
    };
    QRadioButton* lookup::TF_PesquisaGlobal5::*const modes[] = {&lookup::TF_PesquisaGlobal5::RadioMaiuscula,
                                                                &lookup::TF_PesquisaGlobal5::RadioMinuscula,
                                                                &lookup::TF_PesquisaGlobal5::RadioIdentico};
    for (const Case& c : cases) {
        for (const Column& column : columns) {
            for (size_t m = 0; m < std::size(modes); ++m) {
                const auto mode = modes[m];
                SCOPED_TRACE(std::string(column.name) + " " + c.op + " mode " + std::to_string(m));
                QStringList codes;
                const QVariant chosen = open(
                    kOrdens,
                    [&] {
                        search(column.name, column.word, c.op, dialog.get()->*mode);
                        if (dialog->isVisible()) codes = listed("Código");
                    },
                    3);
                const QStringList& found = c.*column.found;
                // For example, ">" with 02/03/2024 leaves only 101, which closes the dialog, while
                // "<=" leaves 102 and 103 to be listed.
                if (found.size() == 1)
                    EXPECT_EQ(chosen.toString(), found.first());
                else
                    EXPECT_EQ(codes, found);

                bool stayed = false;
                open(
                    kOrdens,
                    [&] {
                        // An unreadable word gives no rows even for "<>", where one might expect
                        // every row to differ from it.
                        search(column.name, column.notOne, c.op, dialog.get()->*mode);
                        stayed = dialog->isVisible();
                        EXPECT_TRUE(dialog->Query.isEmpty());
                        EXPECT_EQ(focused(), dialog->DBGrid1);
                    },
                    3);
                EXPECT_TRUE(stayed);
            }
        }
    }
    // An unreadable word must give an empty list, not a reported error, so nothing may have been
    // collected in any round.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Column titles are used as identifiers in the added WHERE and ORDER BY, so they must be quoted,
// and a quote inside a title doubled.
TEST_F(PesquisaGlobal5, AliasesWithSpacesAccentsAndQuotesCanBeSearchedAndSorted) {
    open(
        kOrdens,
        [&] {
            EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição");
            EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
            search("Descrição", "O");  // Troca de rolamento, Pintura do galpão, Revisão da bomba
            clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Data Abertura")->index());
            // Oldest first, the opposite of the statement's own descending order, so the clicked
            // title takes precedence over it.
            EXPECT_EQ(listed("Código"), QStringList({"103", "102", "101"}));
        },
        3);
    // A doubled quote inside a quoted alias stands for one, so the field is called Nome
    // "fantasia", and that is the name the grid and the column box must use.
    const QString quoted =
        R"(select razao_social "Nome ""fantasia""", codigo_empresa "Código" from kelmo_fis.empresa)";
    EXPECT_EQ(open(
                  quoted,
                  [&] {
                      // Sorting comes before the search, because "décio" finds a single row and
                      // closes the dialog.
                      clickTitle(dialog->DBGrid1, 0);
                      EXPECT_EQ(listed("Nome \"fantasia\"").first(), "Ana Maria");
                      search("Nome \"fantasia\"", "décio");
                  },
                  1)
                  .toString(),
              "Décio & Filhos");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The row id column stays out of the grid and the column box but still counts as a field of the
// statement. Default field 2 is therefore "Descrição", and result field 1 returns the row id
// itself.
TEST_F(PesquisaGlobal5, ARowidColumnIsHiddenYetReturnable) {
    // The row id's name as the caller wrote it, in any case; the field list keeps the chosen column.
    const QString sql =
        R"(select e.rowid "RowId", razao_social "Descrição", codigo_empresa "Código" from kelmo_fis.empresa e)";
    QString rowidBefore;
    const QVariant chosen = open(
        sql,
        [&] {
            EXPECT_EQ(dialog->ComboBox1->count(), 2);
            EXPECT_EQ(dialog->ComboBox1->findText("RowId"), -1);
            EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição");
            EXPECT_FALSE(dialog->DBGrid1->columnByFieldName("RowId")->visible());
            search("Descrição", "ana");  // still hidden after a search and a sort
            clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Código")->index());
            EXPECT_FALSE(dialog->DBGrid1->columnByFieldName("RowId")->visible());
            EXPECT_TRUE(dialog->DBGrid1->columnByFieldName("Código")->visible());
            dialog->Query.locate("Código", {3});
            // Read separately from the table to have an independent value to compare with the one
            // Open returns.
            rowidBefore = value("select rowid from kelmo_fis.empresa where codigo_empresa = 3").toString();
            dialog->B_OK->click();
        },
        2);
    // Without this check two empty texts would compare equal and prove nothing.
    EXPECT_FALSE(rowidBefore.isEmpty());
    EXPECT_EQ(chosen.toString(), rowidBefore);

    // The row id as the preselected column: no column stays selected.
    open(
        sql, [&] { EXPECT_EQ(dialog->ComboBox1->currentIndex(), -1); }, 1);
}

// The second open keeps what the user entered but does not apply it: the word waits in the box,
// selected so that typing replaces it, while the new statement shows all of its rows. The search
// button is enabled only while the box holds text.
TEST_F(PesquisaGlobal5, TheWordCaseModeAndButtonSurviveToTheNextOpen) {
    open(kEmpresas, [&] {
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
        dialog->RadioIdentico->setChecked(true);
        retype(dialog->Word_Search, "Ma");
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        press(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(listed("Código").size(), 2);
    });
    open(kOrdens, [&] {
        EXPECT_EQ(focused(), dialog->Word_Search);
        EXPECT_EQ(dialog->Word_Search->text(), "Ma");
        EXPECT_EQ(dialog->Word_Search->selectedText(), "Ma");
        EXPECT_TRUE(dialog->RadioIdentico->isChecked());
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        EXPECT_EQ(dialog->Query.recordCount(), 3);  // every row of the new statement
        EXPECT_EQ(linesStartingWith("WHERE "), 0);
        focus(dialog->Word_Search);
        dialog->Word_Search->selectAll();
        press(dialog.get(), Qt::Key_Backspace);
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
    });
}

// The style is chosen anew at each Open. With pgSingle the bar is hidden and Tag is 0, and F3 must
// leave the statement alone; with pgWordSearch Tag is 1 and the same key searches.
TEST_F(PesquisaGlobal5, WithoutTheSearchBarF3DoesNothingAndTheGridHasTheFocus) {
    open(
        kEmpresas,
        [&] {
            EXPECT_TRUE(dialog->Panel1->isHidden());
            EXPECT_TRUE(dialog->B_Localiza->isHidden());
            EXPECT_EQ(focused(), dialog->DBGrid1);
            EXPECT_EQ(dialog->Tag, 0);
            press(dialog.get(), Qt::Key_F3);
            EXPECT_EQ(linesStartingWith("WHERE "), 0);
            EXPECT_EQ(dialog->Query.recordCount(), 7);
        },
        2, pgSingle);
    // The bar comes back with the next Open that asks for it; F3 searches there.
    open(kEmpresas, [&] {
        EXPECT_FALSE(dialog->Panel1->isHidden());
        EXPECT_EQ(dialog->Tag, 1);
        dialog->ComboBox1->setCurrentText("Descrição");
        dialog->Word_Search->setText("ana");
        press(dialog.get(), Qt::Key_F3);
        EXPECT_EQ(linesStartingWith("WHERE "), 1);
    });
}

// A statement the database refuses makes Open throw without showing the window. A search that
// fails while the dialog is open is reported once and leaves it usable.
TEST_F(PesquisaGlobal5, ARefusedStatementFailsOpenAndARefusedSearchKeepsTheDialog) {
    {
        DialogAnswerer none;
        EXPECT_THROW(dialog->Open("select nada from tabela_inexistente", 1, 1, 3, pgWordSearch, QString()),
                     db::DatabaseError);
        EXPECT_FALSE(dialog->isVisible());
    }
    // The same dialog object has to work again after the Open that threw.
    open(kOrdens, [&] {
        dialog->ComboBox1->setCurrentIndex(-1);  // no column to search
        focus(dialog->Word_Search);
        dialog->Word_Search->setText("bomba");
        press(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(dialog->isVisible());
        // The cursor must be restored on the failing path too, or the application would keep
        // showing the override cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Only one description contains "bomba", so this search also closes the dialog. The count
        // after it shows that the corrected search added no second error.
        search("Descrição", "bomba");  // the user corrects the search
    });
    EXPECT_EQ(errors.size(), 1);
}

// Open is called directly because the helper always passes place 3. No case mode is set, so the
// results also show that the initial mode ignores case: "a" with "Finalizado" finds "MARIANA
// TEIXEIRA".
TEST_F(PesquisaGlobal5, TheDefaultOperatorIsPreselectedByItsPlaceAndSearchesAsItsNameSays) {
    struct Case {
        int place;
        QString name;
        QString word;
        QStringList codes;  // listed in the statement's order
    };
    // Opposite operators split the seven companies: "<" gives 2, 4 and 10, and ">=" gives the
    // other four, with "Juliana Paes" herself, code 3, on the ">=" side.
    const std::vector<Case> cases = {
        {1, "Iniciado", "ma", {"1", "5"}},
        {2, "Finalizado", "a", {"1", "2", "12"}},
        {3, "Contendo", "ma", {"1", "2", "5"}},
        {4, "=", "juliana paes", {"3"}},
        {5, "<", "juliana paes", {"2", "4", "10"}},
        {6, "<=", "juliana paes", {"2", "3", "4", "10"}},
        {7, ">", "juliana paes", {"1", "5", "12"}},
        {8, ">=", "juliana paes", {"1", "3", "5", "12"}},
        {9, "<>", "juliana paes", {"1", "2", "4", "5", "10", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QStringList codes;
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal5", [&](QWidget*) {
            EXPECT_EQ(dialog->ComboBox2->currentText(), c.name);
            dialog->Word_Search->setText(c.word);
            press(dialog.get(), Qt::Key_Return);
            // A single match has already closed the dialog and its code comes back through Open,
            // so there is nothing to list or cancel.
            if (!dialog->isVisible()) return;
            codes = listed("Código");
            dialog->B_Cancela->click();
        });
        const Watchdog watchdog;
        const QVariant chosen = dialog->Open(kEmpresas, 1, 2, c.place, pgWordSearch, QString());
        if (c.codes.size() == 1)
            EXPECT_EQ(chosen.toString(), c.codes.first());
        else
            EXPECT_EQ(codes, c.codes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
