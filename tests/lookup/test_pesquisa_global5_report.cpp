/*
 * Checks the search dialog that returns a list of values and can let the user tick several rows. A
 * test fills parametrosPesquisa and calls `open`, which runs its steps while the window shows and
 * hands back the list from Open. Rows are ticked and read through the grid view, whose order the
 * user may change, while the returned list follows the order of the statement. A null list means
 * cancelled or failed, and in both cases the parameters go back to their defaults, so they must be
 * set again before the next use.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "lookup/LookupFixture.h"

using namespace testsupport;

namespace {

// The constant 0 in SEL gives each row an unticked mark, and the presence of ativo turns on the
// filter for active and inactive rows.
const QString kUsuariosMarcaveis =
    R"(select 0 SEL, usuario "Usuário", nome "Nome", ativo from kelmo.usuario order by nome)";

class PesquisaGlobal5Report : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        // Three active users (ANA, BRUNO, CARLA) and two inactive ones (DORA, ZECA); the expected
        // lists below depend on this split.
        exec(R"(INSERT INTO KELMO.USUARIO (USUARIO, NOME, CODIGO_EMPRESA, ATIVO) VALUES
                    ('ANA', 'Ana Souza', 1, 1), ('BRUNO', 'Bruno Reis', 2, 1), ('ZECA', 'Zeca Lima', 1, 0),
                    ('CARLA', 'Carla Dias', 2, 1), ('DORA', 'Dora Melo', 1, 0))");
        dialog = ui::Form::create<lookup::TF_PesquisaGlobal5Report>();
    }
    void TearDown() override {
        // As in any test with a form here, it is released before the base fixture is taken down.
        dialog.reset();
        LookupTest::TearDown();
    }

    void multiSelect(const QString& sql) {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    // Opens the dialog and runs `steps` while it shows; cancels it when the steps leave it open.
    std::unique_ptr<QStringList> open(const std::function<void()>& steps) {
        DialogAnswerer answers;
        answers.onWindow("F_PesquisaGlobal5Report", [&](QWidget*) {
            steps();
            if (dialog->isVisible()) dialog->B_Cancela->click();
        });
        // Lets the steps register answers to message boxes that appear while the dialog is up. The
        // answerer is a local object, so the pointer is valid only during this call and is cleared
        // afterwards.
        current = &answers;
        const Watchdog watchdog;
        auto list = dialog->Open();
        current = nullptr;
        return list;
    }
    // Opens a dialog that is expected to close by itself.
    std::unique_ptr<QStringList> openClosingByItself() {
        const Watchdog watchdog;
        return dialog->Open();
    }

    ui::GridTableView* view() const { return dialog->cxGrid1DBTableView1; }
    // Ticks the check box of a view row, as a click on it does.
    void tick(int viewRow) const {
        QAbstractItemModel* m = view()->model();
        m->setData(m->index(viewRow, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // Walks the rows in the order shown, which after a sort in the grid differs from the
    // statement's order.
    QStringList ticked() const {
        QStringList users;
        for (int r = 0; r < view()->rowCount(); ++r)
            if (view()->value(r, "SEL").toString() == "1") users << view()->value(r, "Usuário").toString();
        return users;
    }
    QStringList shownUsers() const {
        QStringList users;
        for (int r = 0; r < view()->rowCount(); ++r) users << view()->value(r, "Usuário").toString();
        return users;
    }

    ui::FormPtr<lookup::TF_PesquisaGlobal5Report> dialog;
    DialogAnswerer* current = nullptr;
};

// With a single row there is nothing to choose, so its value is returned with or without multiple
// selection. Field 1 counts past SEL in the first case, as both return the user.
TEST_F(PesquisaGlobal5Report, AStatementOfOneRowReturnsItAtOnce) {
    const std::vector<std::pair<bool, QString>> cases = {
        {true, R"(select 0 SEL, usuario "Usuário", nome "Nome" from kelmo.usuario where usuario = 'ZECA')"},
        {false, R"(select usuario "Usuário", nome "Nome" from kelmo.usuario where usuario = 'ZECA')"},
    };
    for (const auto& [multi, sql] : cases) {
        SCOPED_TRACE(multi);
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        const auto list = openClosingByItself();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(*list, QStringList({"ZECA"}));  // never ticked, still returned
    }
}

// Sorting in the grid must not change the result. The ticks are made in descending order, ZECA
// first, yet the list begins with BRUNO because the statement orders by name.
TEST_F(PesquisaGlobal5Report, TickedRowsComeBackInTheStatementsOrder) {
    multiSelect(kUsuariosMarcaveis);
    dialog->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
    const auto list = open([&] {
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);  // clicking searches again
        EXPECT_FALSE(dialog->pnlAtivo->isHidden());
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->isHidden());
        EXPECT_EQ(dialog->ComboBox1->count(), 2);  // neither SEL nor the active column
        EXPECT_EQ(dialog->ComboBox1->currentText(), "Nome");
        clickTitle(view(), 1);
        clickTitle(view(), 1);  // descending on the client
        EXPECT_EQ(shownUsers().first(), "ZECA");
        tick(0);  // ZECA
        // Descending by user the rows are ZECA, DORA, CARLA, BRUNO, ANA, so view row 3 is BRUNO.
        tick(3);  // BRUNO
        EXPECT_EQ(ticked(), QStringList({"ZECA", "BRUNO"}));
        dialog->B_OK->click();
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({"BRUNO", "ZECA"}));  // ordered by name in the statement
}

// Only active rows show at first. Each click on a check box searches again at once, and clearing
// both is refused with a message instead of giving an empty list.
TEST_F(PesquisaGlobal5Report, ActiveAndInactiveRowsFollowTheCheckBoxes) {
    multiSelect(kUsuariosMarcaveis);  // ATIVO in the statement makes it the active column
    const auto list = open([&] {
        EXPECT_TRUE(dialog->chkAtivos->isChecked());
        EXPECT_FALSE(dialog->chkInativos->isChecked());
        EXPECT_EQ(shownUsers(), QStringList({"ANA", "BRUNO", "CARLA"}));

        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_EQ(shownUsers(), QStringList({"ANA", "BRUNO", "CARLA", "DORA", "ZECA"}));
        // Inactive rows are painted red, the current row white on dark blue.
        QAbstractItemModel* m = view()->model();
        // Row 0 is the current one, so its colours are those of the selection; row 1 is active and
        // plain, row 3 is DORA, inactive.
        EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(10, 36, 106));
        EXPECT_EQ(m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        EXPECT_EQ(m->data(m->index(3, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

        QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);
        EXPECT_EQ(shownUsers(), QStringList({"DORA", "ZECA"}));

        // Neither: the message, and the list stays as it was.
        current->answer("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::MsgKind::Information,
                        "OK");
        // The answer is registered before this click because the message box opens during it and
        // would otherwise block the test.
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_TRUE(current->done());
        EXPECT_EQ(shownUsers(), QStringList({"DORA", "ZECA"}));
        tick(1);
        dialog->B_OK->click();
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({"ZECA"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The double click adds its own row to those already ticked: ANA was ticked before, and view row 2
// is CARLA. The statement has no active column, so that panel is hidden.
TEST_F(PesquisaGlobal5Report, DoubleClickTicksTheRowAndAccepts) {
    multiSelect(R"(select 0 SEL, usuario "Usuário", nome "Nome" from kelmo.usuario order by usuario)");
    const auto list = open([&] {
        EXPECT_TRUE(dialog->pnlAtivo->isHidden());
        tick(0);
        const QRect cell = view()->visualRect(view()->model()->index(2, 1));
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cell.center());
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({"ANA", "CARLA"}));
}

// The buttons act on the rows the search left. "Finalizado" with "a" drops BRUNO, so inverting a
// single tick on CARLA gives the other three, and BRUNO never appears.
TEST_F(PesquisaGlobal5Report, SelectAllNoneAndInvertWalkTheShownRows) {
    multiSelect(R"(select 0 SEL, usuario "Usuário", nome "Nome" from kelmo.usuario order by usuario)");
    const auto list = open([&] {
        // A search the user narrowed: only the rows shown are marked.
        dialog->Word_Search->setText("a");
        dialog->ComboBox1->setCurrentText("Usuário");
        dialog->ComboBox2->setCurrentText("Finalizado");
        press(dialog.get(), Qt::Key_F3);
        EXPECT_EQ(shownUsers(), QStringList({"ANA", "CARLA", "DORA", "ZECA"}));
        // Puts the query on a row other than the first, so that a walk over all rows that failed
        // to return to its start would be noticed.
        dialog->Query.setRecNo(2);
        dialog->btnSelecionarTodos->click();
        EXPECT_EQ(ticked(), shownUsers());
        dialog->btnDesmarcarTodos->click();
        EXPECT_TRUE(ticked().isEmpty());
        tick(1);
        dialog->btnInverterSelecao->click();
        EXPECT_EQ(ticked(), QStringList({"ANA", "DORA", "ZECA"}));
        EXPECT_EQ(dialog->Query.recNo(), 2);  // back on the row it started from
        focus(view());
        press(dialog.get(), Qt::Key_Return);
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({"ANA", "DORA", "ZECA"}));
}

// Without multiple selection the list holds one value, the result field of the current row: field
// 2 of DORA is "Dora Melo".
TEST_F(PesquisaGlobal5Report, OneValueWithoutMultipleSelection) {
    dialog->parametrosPesquisa.Sql =
        R"(select usuario "Usuário", nome "Nome" from kelmo.usuario order by usuario)";
    dialog->parametrosPesquisa.ResultField = 2;
    auto list = open([&] {
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isHidden());
        EXPECT_FALSE(dialog->grdColunSelecionado->visible());
        // View column 0 is reserved for the tick, even when hidden, so the statement's first field
        // is in column 1. With two fields, column 3 has nothing to show.
        EXPECT_EQ(dialog->cxGrid1DBTableView1->column(1).fieldName(), "Usuário");
        EXPECT_FALSE(dialog->cxGrid1DBTableView1->column(3).visible());
        dialog->Query.locate("Usuário", {"DORA"});
        focus(view());
        press(dialog.get(), Qt::Key_Return);
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({"Dora Melo"}));

    // An empty list accepted gives one empty text.
    dialog->parametrosPesquisa.Sql =
        R"(select usuario "Usuário", nome "Nome" from kelmo.usuario where 1 = 0)";
    // An accepted empty result is a list with one empty text, which callers can tell from the null
    // pointer of a cancelled dialog.
    list = open([&] { dialog->B_OK->click(); });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({QString()}));
}

// After a cancel the result field is 1, the default field 2 and the operator 3, not the 2 and 1
// set here. Otherwise the settings of one caller would leak into the next use of the same dialog.
TEST_F(PesquisaGlobal5Report, CancellingResetsTheParameters) {
    multiSelect(kUsuariosMarcaveis);
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.DefaultField = 1;
    EXPECT_EQ(open([&] { press(dialog.get(), Qt::Key_Escape); }), nullptr);
    // A reference to the dialog's own parameters, so the checks see what Open left in them.
    const lookup::TParametrosPesquisa& p = dialog->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);

    // Opened again without new parameters: an empty statement, no window and no list.
    {
        const DialogAnswerer none;
        EXPECT_EQ(dialog->Open(), nullptr);
    }
    // A failing first search ("ATIVO" only in the text, no such column) also gives no list.
    dialog->parametrosPesquisa.Sql = R"(select usuario, nome from kelmo.usuario where nome <> 'INATIVO')";
    // The failure comes back as a null list, without an exception or a collected error, and the
    // statement is cleared just as after a cancel.
    EXPECT_EQ(openClosingByItself(), nullptr);
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
