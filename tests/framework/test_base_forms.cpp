/*
 * Checks how the base forms of two generations answer Enter, Escape and the close button, and how
 * the browse windows' popup menus place and translate their export item. One templated window puts
 * the same four controls on either base, so the typed tests run unchanged for both generations.
 * Enter inside a memo is where the two differ, so a separate test opens one window of each. The
 * menu test changes the language on a data module while its forms are open and reads the captions
 * again.
 */
#include "framework/C_Consult_Form5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_Form.h"
#include "framework/C_Form5.h"
#include "platform/ui/ControlKind.h"
#include "session/U_Datamodule_Library.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// A descendant with an edit, a memo, a data grid and another edit, in tab order.
template <class Base>
class Window : public Base {
public:
    Window() {
        auto* box = static_cast<QVBoxLayout*>(this->layout());
        first = new QLineEdit(this);
        first->setObjectName("Edit1");
        memo = new QPlainTextEdit(this);
        memo->setObjectName("Memo1");
        grid = new QTableView(this);
        grid->setObjectName("DBGrid1");
        ui::setControlKind(grid, ui::ControlKind::DataGrid);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        last = new QLineEdit(this);
        last->setObjectName("Edit2");
        // Inserting at count() - 1 puts each control ahead of the layout's last item, so the four
        // keep this order and that item stays at the end.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(memo),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(last)})
            box->insertWidget(box->count() - 1, w);
    }
    // Counts before deciding, so a test with closes set to false can see that the request arrived
    // while the window stays open.
    void B_SairClick() override {
        ++sairClicks;
        if (closes) Base::B_SairClick();
    }
    QLineEdit* first;
    QPlainTextEdit* memo;
    QTableView* grid;
    QLineEdit* last;
    QStandardItemModel model;
    int sairClicks = 0;
    bool closes = true;
};

template <class Base>
class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = ui::Form::create<Window<Base>>();
        form->show();
    }
    void TearDown() override { form.reset(); }
    ui::FormPtr<Window<Base>> form;
};

using Generations = ::testing::Types<framework::TF_Single_Form, framework::TF_Single_Form5>;
TYPED_TEST_SUITE(BaseFormTest, Generations);

TYPED_TEST(BaseFormTest, EnterMovesToTheNextFieldAndWrapsTheGridsColumns) {
    // The base class depends on the template parameter, so form has to be reached through this.
    auto* f = this->form.get();
    focus(f->first);
    press(f, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->memo);

    focus(f->grid);
    f->grid->setCurrentIndex(f->model.index(1, 1));
    press(f, Qt::Key_Return);
    EXPECT_EQ(f->grid->currentIndex().column(), 2);
    press(f, Qt::Key_Return);
    EXPECT_EQ(f->grid->currentIndex().column(), 0);  // from the last column back to the first
    EXPECT_EQ(f->grid->currentIndex().row(), 1);
    EXPECT_EQ(f->focusWidget(), f->grid);
    // Starting on the hidden column 0, the three presses go to 1, to 2 and back to 1; stopping at
    // 0 would end on 0 instead.
    f->grid->setColumnHidden(0, true);
    press(f, Qt::Key_Return);
    press(f, Qt::Key_Return);
    press(f, Qt::Key_Return);
    EXPECT_EQ(f->grid->currentIndex().column(), 1);  // hidden columns are skipped
}

TYPED_TEST(BaseFormTest, EscRunsTheDescendantsCloseButton) {
    auto* f = this->form.get();
    focus(f->first);
    f->closes = false;
    press(f, Qt::Key_Escape);
    EXPECT_EQ(f->sairClicks, 1);
    EXPECT_TRUE(f->isVisible());
    f->closes = true;
    press(f, Qt::Key_Escape);
    EXPECT_EQ(f->sairClicks, 2);
    EXPECT_FALSE(f->isVisible());
}

TYPED_TEST(BaseFormTest, ClickingTheCloseButtonLeavesTheFocusInTheFieldBeingEdited) {
    auto* f = this->form.get();
    f->closes = false;
    focus(f->first);
    // A mouse press can move the focus where a call to click() would not, so the test needs the
    // real event.
    QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    EXPECT_EQ(f->sairClicks, 1);
    EXPECT_EQ(f->focusWidget(), f->first);
    EXPECT_TRUE(f->isVisible());
    f->closes = true;
    QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    EXPECT_EQ(f->sairClicks, 2);
    EXPECT_FALSE(f->isVisible());
}

TEST(EnterInAMemo, MovesOnInTheFirstGenerationAndBreaksTheLineInTheSecond) {
    auto one = ui::Form::create<Window<framework::TF_Single_Form>>();
    auto five = ui::Form::create<Window<framework::TF_Single_Form5>>();
    one->show();
    five->show();
    type(one->memo, "abc");
    press(one.get(), Qt::Key_Return);
    EXPECT_EQ(one->focusWidget(), one->grid);
    EXPECT_EQ(one->memo->toPlainText(), "abc");
    type(five->memo, "abc");
    press(five.get(), Qt::Key_Return);
    EXPECT_EQ(five->focusWidget(), five->memo);
    EXPECT_EQ(five->memo->toPlainText(), "abc\n");
    one.reset();
    five.reset();
}

// The browse windows' "Exportar..." stands after "&Imprime" (in the consult form, whose menu holds no
// print item, before "&Sair") and speaks the data module's language.
TEST(ExportItem, StandsAfterPrintAndFollowsTheDataModulesLanguage) {
    session::TDataModule_Library module;
    session::DataModule_Library = &module;
    auto entry = ui::Form::create<framework::TF_EntryGrid5>();
    auto consult = ui::Form::create<framework::TF_Consult_Form5>();
    const QList<QAction*> entryItems = entry->PopupMenu1->actions();
    // indexOf gives -1 for an action that is not in the menu, so a missing Exportar1 cannot match:
    // the right side is at least 0.
    EXPECT_EQ(entryItems.indexOf(entry->Exportar1), entryItems.indexOf(entry->Imprime1) + 1);
    const QList<QAction*> consultItems = consult->PopupMenu3->actions();
    EXPECT_EQ(consultItems.indexOf(consult->Exportar1) + 1, consultItems.indexOf(consult->Sair1));
    const struct {
        int language;
        QString caption, print;
    } cases[] = {{3, "Export...", "&Print"}, {2, "Exportar...", "&Imprime"}, {1, "Exportar...", "&Imprime"}};
    // English comes first because languages 2 and 1 share these captions; the step from 3 to 2 is
    // the one that shows captions changing back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        module.siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(entry->Exportar1->text(), c.caption);
        EXPECT_EQ(consult->Exportar1->text(), c.caption);
        EXPECT_EQ(entry->Imprime1->text(), c.print);
    }
    // The forms go before the pointer is cleared, and the pointer before the local module it
    // refers to ends.
    entry.reset();
    consult.reset();
    session::DataModule_Library = nullptr;
}

}  // namespace
