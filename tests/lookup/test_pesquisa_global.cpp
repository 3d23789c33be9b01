/*
 * Drives two search dialogs with keys, buttons and title clicks over the seven companies of the
 * fixture, and checks the rows listed, the focus, the statement left in the query and the value
 * Open returns. Open does not return until the dialog closes, so the steps of a test run as a
 * callback registered with a DialogAnswerer beforehand, and a Watchdog closes a dialog that stays
 * open too long. Both fixtures cancel a dialog that the steps left visible. Errors caught by the
 * application's exception handler end up in the fixture's list, which several tests expect to be
 * empty.
 */
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"

#include "lookup/LookupFixture.h"

using namespace testsupport;

namespace {

// Field numbers given to the dialogs count from 1 in the order of this select: 1 is the code, 2
// the name.
const QString kEmpresas =
    R"(select codigo_empresa "Código", razao_social "Descrição" from kelmo_fis.empresa)";

// ---------------------------------------------------------------- second generation

class PesquisaGlobal2 : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        dialog = ui::Form::create<lookup::TF_PesquisaGlobal2>();
    }
    // The dialog holds its query, so it is destroyed before the base fixture tears the database
    // down.
    void TearDown() override {
        dialog.reset();
        LookupTest::TearDown();
    }
    // Opens the dialog with field 1 as the result and the first operator, "Contendo". Steps that
    // accept a row have already closed the dialog; the visibility check keeps the cancel click
    // from touching that choice.
    QVariant open(const QString& sql, const std::function<void()>& steps, int defaultField = 2,
                  lookup::pgStyle style = lookup::pgWordSearch) {
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal2", [&](QWidget*) {
            steps();
            if (dialog->isVisible()) dialog->B_Cancela->click();
        });
        const Watchdog watchdog;
        return dialog->Open(sql, 1, defaultField, 1, style);
    }
    ui::FormPtr<lookup::TF_PesquisaGlobal2> dialog;
};

TEST_F(PesquisaGlobal2, SearchesWithoutQuickAcceptanceAndKeepsARowid) {
    const QString sql =
        R"(select e.rowid "ROWID", razao_social "Descrição", codigo_empresa "Código" from kelmo_fis.empresa e)";
    // The default field 2 is the name in this select too, which is why the field box starts on
    // "Descrição".
    const QVariant chosen = open(sql, [&] {
        EXPECT_EQ(focused(), dialog->Word_Search);
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(dialog->ComboBox1->count(), 3);
        EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição");
        EXPECT_TRUE(dialog->DBGrid1->columnByFieldName("ROWID")->visible());
        dialog->Word_Search->setText("bruno");
        press(dialog.get(), Qt::Key_Return);
        // One row found: the dialog stays, with the focus moved to the grid.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(focused(), dialog->DBGrid1);
        EXPECT_EQ(dialog->Query.recordCount(), 1);
        EXPECT_EQ(dialog->Query.fieldByName("Código").asInteger(), 4);
        // The first Enter ran the search and moved the focus to the grid; this second one accepts
        // the row, and Open returns its field 1, the rowid.
        press(dialog.get(), Qt::Key_Return);
    });
    EXPECT_EQ(chosen.toString(),
              value("select rowid from kelmo_fis.empresa where codigo_empresa = 4").toString());
}

TEST_F(PesquisaGlobal2, SortsByATitleAndSearchesWithTheEmptyWord) {
    open(kEmpresas, [&] {
        EXPECT_TRUE(dialog->B_Pesquisa->isEnabled());
        // Grid columns count from 0, so this is the title of "Descrição", field 2 of the select.
        clickTitle(dialog->DBGrid1, 1);
        QTest::mouseClick(dialog->B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(values(dialog->Query, "Descrição").first(), "Ana Maria");
        EXPECT_EQ(dialog->Query.recordCount(), 7);
        // The order chosen by the title click must survive the search that follows it, as the last
        // line of the statement.
        EXPECT_EQ(dialog->Query.sql().lines().last(), "ORDER BY \"Descrição\"");
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(PesquisaGlobal2, WithoutTheSearchBarTheGridHasTheFocus) {
    const QVariant chosen = open(
        kEmpresas,
        [&] {
            EXPECT_TRUE(dialog->Panel1->isHidden());
            EXPECT_EQ(focused(), dialog->DBGrid1);
            // With the search bar hidden, F3 must leave the full list of seven as it is.
            press(dialog.get(), Qt::Key_F3);
            EXPECT_EQ(dialog->Query.recordCount(), 7);
            press(dialog.get(), Qt::Key_Return);
        },
        2, lookup::pgSingle);
    // No row was moved to, so Enter accepts the first one listed, company 1.
    EXPECT_EQ(chosen.toInt(), 1);
}

TEST_F(PesquisaGlobal2, TheDefaultOperatorCountsFromContendo) {
    struct Case {
        int place;
        QString word;
        QStringList codes;
    };
    // Each row tells its operator from the others: "Ana Maria" (2) contains "ma" but does not
    // begin with it, so it drops out at place 2. At place 3, "a" ends "MARIANA TEIXEIRA", "Ana
    // Maria" and "O'Neil Ltda". The words are in lower case, so the matches also show that case is
    // ignored.
    const std::vector<Case> cases = {
        {1, "ma", {"1", "2", "5"}},  // Contendo
        {2, "ma", {"1", "5"}},       // Iniciado
        {3, "a", {"1", "2", "12"}},  // Finalizado
        {4, "bruno", {"4"}},         // =
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Filled inside the callback, while the dialog is open on its results, and compared after
        // Open returns. The loop calls Open itself because the fixture's helper fixes the operator
        // at place 1.
        QStringList codes;
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal2", [&](QWidget*) {
            dialog->Word_Search->setText(c.word);
            press(dialog.get(), Qt::Key_Return);
            codes = values(dialog->Query, "Código");
            dialog->B_Cancela->click();
        });
        const Watchdog watchdog;
        dialog->Open(kEmpresas, 1, 2, c.place, lookup::pgWordSearch);
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ---------------------------------------------------------------- first generation

const QString kPorPalavra =
    R"(select codigo_empresa "Código", razao_social "Descrição" from kelmo_fis.empresa where upper(razao_social) like :WordSearch)";

// This dialog takes its settings from members set before a call to Open without arguments, so the
// fixture offers two ways in: open sets the statement and the fields, while openAgain leaves what
// the test prepared, such as a parameter value.
class PesquisaGlobal : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        dialog = ui::Form::create<lookup::TF_PesquisaGlobal>();
    }
    void TearDown() override {
        dialog.reset();
        LookupTest::TearDown();
    }
    QVariant open(const QString& sql, bool wordSearch, const std::function<void()>& steps,
                  int resultField = 1) {
        dialog->Query.sql().setText(sql);
        dialog->WordSearch = wordSearch;
        dialog->ResultField = resultField;
        return openAgain(steps);
    }
    // Opens with the statement and fields as they are.
    QVariant openAgain(const std::function<void()>& steps) {
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal", [&](QWidget*) {
            steps();
            if (dialog->isVisible()) dialog->B_Cancela->click();
        });
        const Watchdog watchdog;
        // The answerer lives in this call, so the pointer is good just for the steps that run
        // inside Open.
        current = &answers;
        const QVariant chosen = dialog->Open();
        current = nullptr;
        return chosen;
    }
    QStringList listed(const QString& field) { return values(dialog->Query, field); }
    ui::FormPtr<lookup::TF_PesquisaGlobal> dialog;
    // Answers the dialogs that the steps open over the search dialog.
    DialogAnswerer* current = nullptr;
};

TEST_F(PesquisaGlobal, BindsTheWordInUpperCaseByTheMatchMode) {
    struct Case {
        // A pointer to member lets the table name the radio button to check; it is applied to the
        // dialog inside the steps.
        QRadioButton* lookup::TF_PesquisaGlobal::*mode;
        QString pattern;
        QStringList codes;
    };
    // "ANA" is found inside "MARIANA", "Ana", "Juliana" and "Mariana"; only "Ana Maria" begins
    // with it, and no name ends with it.
    const std::vector<Case> cases = {
        {&lookup::TF_PesquisaGlobal::RadioConteudo, "%ANA%", {"1", "2", "3", "5"}},
        {&lookup::TF_PesquisaGlobal::RadioIniciado, "ANA%", {"2"}},
        {&lookup::TF_PesquisaGlobal::RadioFinalizado, "%ANA", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        open(kPorPalavra, true, [&] {
            EXPECT_EQ(focused(), dialog->Word_Search);
            EXPECT_EQ(dialog->Query.recordCount(), 7);  // the empty word lists everything
            (dialog.get()->*c.mode)->setChecked(true);
            // The spaces and lower case are deliberate: the bound "%ANA%" shows that the word is
            // trimmed and put in upper case, as the statement compares it with
            // upper(razao_social).
            dialog->Word_Search->setText(" ana ");
            press(dialog.get(), Qt::Key_Return);
            EXPECT_EQ(focused(), dialog->DBGrid1);
            EXPECT_EQ(dialog->Query.paramByName("WordSearch").asString(), c.pattern);
            EXPECT_EQ(listed("Código"), c.codes);
        });
    }
    // The next Open empties the word box.
    open(kPorPalavra, true, [&] { EXPECT_TRUE(dialog->Word_Search->text().isEmpty()); });
}

TEST_F(PesquisaGlobal, AFreshDialogFindsTheWordAnywhereInTheText) {
    // No radio button is touched here, so the four rows prove that containing is the mode a new
    // dialog starts with.
    open(kPorPalavra, true, [&] {
        dialog->Word_Search->setText("ana");
        press(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(listed("Código"), QStringList({"1", "2", "3", "5"}));
    });
}

TEST_F(PesquisaGlobal, WithoutWordSearchTheCallersParameterStays) {
    dialog->Query.sql().setText(kPorPalavra);
    // With WordSearch off the dialog must not overwrite this value, so the list holds company 3
    // alone.
    dialog->Query.paramByName("WordSearch").setAsString("JULIANA%");
    dialog->WordSearch = false;
    dialog->ResultField = 2;
    const QVariant chosen = openAgain([&] {
        EXPECT_TRUE(dialog->Panel1->isHidden());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        EXPECT_EQ(focused(), dialog->DBGrid1);
        EXPECT_EQ(listed("Código"), QStringList({"3"}));
        press(dialog.get(), Qt::Key_Return);
    });
    // ResultField is 2, so Open returns the name instead of the code.
    EXPECT_EQ(chosen.toString(), "Juliana Paes");
    EXPECT_FALSE(dialog->Query.active());
}

TEST_F(PesquisaGlobal, KeepsEveryValueOfTheRowAcceptedLast) {
    open(kEmpresas, false, [&] {
        dialog->Query.locate("Código", {5});
        dialog->B_OK->click();
    });
    // The second run moves to company 2 but leaves with Escape, so the results must still be those
    // of company 5.
    open(kEmpresas, false, [&] {
        dialog->Query.locate("Código", {2});
        press(dialog.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog->GetResults(1).toInt(), 5);
    EXPECT_EQ(dialog->GetResults(2).toString(), "Mariana Lopes");
    // The select has two fields; a number past the last gives null.
    EXPECT_TRUE(db::isNull(dialog->GetResults(3)));
}

TEST_F(PesquisaGlobal, TitleClicksAlternateTheOrderAndKeepTheCondition) {
    open(kPorPalavra, true, [&] {
        dialog->Word_Search->setText("ana");
        press(dialog.get(), Qt::Key_Return);
        // "MARIANA TEIXEIRA" comes before "Mariana Lopes" because the order is case-sensitive:
        // they differ first at the second letter, and "A" sorts before "a".
        const QStringList ascending = {"Ana Maria", "Juliana Paes", "MARIANA TEIXEIRA", "Mariana Lopes"};
        clickTitle(dialog->DBGrid1, 1);
        EXPECT_EQ(listed("Descrição"), ascending);
        clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Descrição")->index());
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(listed("Descrição"), descending);
        clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Descrição")->index());
        EXPECT_EQ(listed("Descrição"), ascending);
        // Another column starts ascending; the word's condition and value stay.
        clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Código")->index());
        EXPECT_EQ(listed("Código"), QStringList({"1", "2", "3", "5"}));
        EXPECT_EQ(dialog->Query.paramByName("WordSearch").asString(), "%ANA%");
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(PesquisaGlobal, ARewriteTheDatabaseRefusesShowsErroNoFiltroAndKeepsTheStatement) {
    // "where" inside an alias cuts the statement in the wrong place.
    const QString sql = R"(select codigo_empresa "Código", razao_social "Somewhere" from kelmo_fis.empresa)";
    open(sql, false, [&] {
        // The expected message is registered before the click, because it opens while the click is
        // being handled.
        current->answer("Erro no filtro!", ui::MsgKind::Error, "OK");
        clickTitle(dialog->DBGrid1, dialog->DBGrid1->columnByFieldName("Código")->index());
        EXPECT_TRUE(current->done());
        // After the refusal the caller's statement is back as its single line, without the
        // attempted ORDER BY, and the query is open again on all rows.
        EXPECT_EQ(dialog->Query.sql().lines(), QStringList({sql}))
            << dialog->Query.sql().text().toStdString();
        EXPECT_TRUE(dialog->Query.active());
        EXPECT_EQ(dialog->Query.recordCount(), 7);
        // The failed path must not leave a wait cursor set over the application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    // The dialog deals with the database's refusal itself, so nothing reaches the exception
    // handler.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
