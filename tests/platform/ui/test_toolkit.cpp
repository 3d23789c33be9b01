/*
 * Exercises the widget toolkit through windows and events: how errors and aborts leave a handler,
 * how bound controls carry typed text into a dataset row, which popup menu gets a key, and how
 * captions, batched states and message dialogs behave. The ToolkitTest fixture opens a one-row
 * query with cached updates, binds a small form to it and focuses the quantity, so its tests start
 * from the same field and record. Handlers installed by the tests count calls or collect messages,
 * which are then compared with the fields and the focus.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlStates.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Translator.h"
#include "support/UiTestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// Records what reaches the application's exception handler.
struct HandlerSpy {
    HandlerSpy() {
        // The handler is application-wide and captures this spy's address, so a spy must not be
        // copied or moved, and only one can listen at a time.
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { messages << ui::exceptionMessage(e); });
    }
    // Without this the application would go on calling a lambda whose spy is gone. An empty
    // handler is installed, not the one set before.
    ~HandlerSpy() { ui::Application::instance().setExceptionHandler({}); }
    QStringList messages;
};

// The guard returns true only when the callable ran to its end. An abort and an error both give
// false; the difference is whether the handler hears of it.
TEST(Guard, AbortIsSilentOtherErrorsReachTheHandlerAndClicksLetThemThrough) {
    HandlerSpy spy;
    auto& app = ui::Application::instance();
    EXPECT_FALSE(app.guard([] { ui::abort(); }));
    EXPECT_TRUE(spy.messages.isEmpty());

    ui::ToolButton button("B_Grava", "&Grava");
    int runs = 0;
    button.onClick = [&] {
        ++runs;
        throw ui::Error("Quantidade inválida");
    };
    // A handler that clicks another lets the error travel on to its own guard, once.
    EXPECT_FALSE(app.guard([&] { button.click(); }));
    // One run and one message: the click rethrows and the guard reports. Had the click reported
    // the error as well, the list would hold it twice.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(spy.messages, QStringList{"Quantidade inválida"});

    bool after = false;
    EXPECT_FALSE(app.guard([&] {
        try {
            button.click();
        } catch (const ui::Error&) {
            after = true;  // the caller sees the error and may handle it
            // Turning the error into an abort silences it: the guard still returns false, but the
            // message count stays at 1.
            throw ui::Abort();
        }
    }));
    EXPECT_TRUE(after);
    EXPECT_EQ(spy.messages.size(), 1);

    // A disabled button's command is not given by a click (its menu item's and shortcut's included);
    // only the action that stands for the button whatever its state runs it.
    button.setEnabled(false);
    // True here means that nothing was thrown, because onClick did not run: runs stays at 2, one
    // for each earlier guarded click.
    EXPECT_TRUE(app.guard([&] { button.click(); }));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(app.guard([&] { button.clickEvenWhenDisabled(); }));
    EXPECT_EQ(runs, 3);
}

// A small window: two edits bound to a table row, a tool button and menus.
class Editor : public ui::Form {
public:
    // The children are allocated with this form as parent and go with it. Both edits share one
    // data source, which has to outlive the form.
    explicit Editor(db::DataSource* source) {
        setObjectName("F_Editor");
        auto* column = new QVBoxLayout(this);
        panel = new ui::ToolPanel(this);
        gravar = panel->addButton("B_Grava", "&Grava");
        column->addWidget(panel);
        quantidade = new ui::DBEdit("DBEdit3", this);
        quantidade->bind(source, "QUANTIDADE");
        nome = new ui::DBEdit("DBEdit2", this);
        nome->bind(source, "NOME");
        column->addWidget(quantidade);
        column->addWidget(nome);
        menu = new ui::PopupMenu("PopupMenu1", this);
        ui::setPopupMenu(this, menu);
    }
    ui::ToolPanel* panel;
    ui::ToolButton* gravar;
    ui::DBEdit* quantidade;
    ui::DBEdit* nome;
    ui::PopupMenu* menu;
};

class ToolkitTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // Quoted, the dotted name is one identifier, so no schema has to exist. The row's 10 is
        // the value that later tests compare with to see whether an edit was written.
        exec(R"(CREATE TABLE "KELMO.ITEM"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(30), QUANTIDADE NUMBER))");
        exec(R"(INSERT INTO "KELMO.ITEM" VALUES (1, 'Parafuso', 10))");
        table = query({"SELECT ID, NOME, QUANTIDADE FROM KELMO.ITEM"});
        table->setCachedUpdates(true);
        // The three statements hold nothing but an SQL comment, so they change no row of the
        // table; the tests look at the dataset's record.
        updates.insertSql.setText("/* memória */");
        updates.modifySql.setText("/* memória */");
        updates.deleteSql.setText("/* memória */");
        table->setUpdateObject(&updates);
        table->open();
        source.setDataSet(table.get());
        form = ui::Form::create<Editor>(&source);
        form->show();
        // Focus comes after show(), as a control of a hidden window cannot take it.
        focus(form->quantidade);
    }
    void TearDown() override {
        // The form goes first, so that no bound control is left when the database fixture is torn
        // down.
        form.reset();
        DbFixture::TearDown();
    }

    std::unique_ptr<db::Query> table;
    db::UpdateSql updates;
    db::DataSource source;
    ui::FormPtr<Editor> form;
};

TEST_F(ToolkitTest, LeavingAFieldWritesItAndAFailingExitKeepsTheFocus) {
    HandlerSpy spy;
    int exits = 0;
    // The handler reads the field, not the edit, so it depends on the text being written before it
    // runs: with "0" typed over 10, it sees 0 and throws.
    form->setExitHandler(form->quantidade, [&] {
        ++exits;
        if (table->fieldByName("QUANTIDADE").asFloat() <= 0) throw ui::Error("Quantidade deve ser positiva");
    });
    retype(form->quantidade, "0");
    // Typing alone puts the dataset into Edit; the value follows only when the field is left.
    EXPECT_EQ(table->state(), db::DatasetState::Edit);
    focus(form->nome);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(spy.messages, QStringList{"Quantidade deve ser positiva"});
    EXPECT_EQ(QApplication::focusWidget(), form->quantidade);

    retype(form->quantidade, "12,5");
    focus(form->nome);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(QApplication::focusWidget(), form->nome);
    EXPECT_DOUBLE_EQ(table->fieldByName("QUANTIDADE").asFloat(), 12.5);

    // A field bound to a number takes what a number holds as it is typed or pasted: letters are
    // refused, digits, a sign and one separator are kept.
    for (const auto& [typed, kept] : {std::pair{"doze", "12,5"}, std::pair{"1a2,5b", "12,5"},
                                      std::pair{"-3x", "-3"}, std::pair{"7,5,1", "7,51"}}) {
        // Each round starts again from "12,5". "doze" loses all its letters and so leaves the old
        // text, while "7,5,1" loses its second comma and becomes "7,51".
        retype(form->quantidade, "12,5");
        retype(form->quantidade, typed);
        EXPECT_EQ(form->quantidade->text(), kept) << typed;
    }
    // With everything selected, an accepted paste would replace the text. The paste is refused
    // whole: its digits 12 do not get in either, and "7,51" from the last round stays.
    form->quantidade->selectAll();
    form->quantidade->insert(QStringLiteral("12 caixas"));  // a paste of letters changes nothing
    EXPECT_EQ(form->quantidade->text(), "7,51");
    // Text that still does not convert keeps the focus as well, and nothing is written.
    retype(form->quantidade, "2.5");
    focus(form->nome);
    EXPECT_EQ(QApplication::focusWidget(), form->quantidade);
    EXPECT_DOUBLE_EQ(table->fieldByName("QUANTIDADE").asFloat(), 12.5);
    // The first message is the exit handler's about 0. The second comes from the conversion of
    // "2.5", since the field still holds 12.5, which the handler accepts.
    EXPECT_EQ(spy.messages.size(), 2);
}

// A field's exit means that the focus moves to another control of the form. Clicking a tool button
// leaves the focus where it is, and a dialog has its own window, so neither writes the typed 7.
TEST_F(ToolkitTest, ToolButtonsAndDialogsAreNoExitOfTheFieldBeingTyped) {
    int exits = 0;
    form->setExitHandler(form->quantidade, [&] { ++exits; });
    retype(form->quantidade, "7");
    bool clicked = false;
    form->gravar->onClick = [&] {
        clicked = true;
        EXPECT_EQ(ui::messageDlg("Gravar?", ui::MsgKind::Confirmation, ui::mbYes | ui::mbNo),
                  ui::ModalResult::Yes);
    };
    {
        DialogAnswerer answers;
        // The answer is queued before the click, because the click returns only after the dialog
        // opened by onClick has been closed.
        answers.answer("Gravar?", ui::MsgKind::Confirmation, "&Sim");
        QTest::mouseClick(form->gravar, Qt::LeftButton);
        EXPECT_TRUE(answers.done());
    }
    EXPECT_TRUE(clicked);
    // Asks the form for its own focus child, which does not depend on which window is active after
    // the dialog.
    EXPECT_EQ(form->focusWidget(), form->quantidade);
    EXPECT_EQ(exits, 0);
    EXPECT_DOUBLE_EQ(table->fieldByName("QUANTIDADE").asFloat(), 10);  // not written yet

    // The save writes it: clearing the active control leaves the field and runs its exit.
    form->clearActiveControl();
    EXPECT_EQ(exits, 1);
    EXPECT_DOUBLE_EQ(table->fieldByName("QUANTIDADE").asFloat(), 7);
}

// When the focus moves by itself, a failing exit goes to the application's handler; here the
// caller gets the exception, so a save can stop before it stores anything. The focus stays on the
// rejected field.
TEST_F(ToolkitTest, ClearingTheActiveControlLetsAFailingExitReachTheCaller) {
    form->setExitHandler(form->quantidade, [] { throw ui::Error("Inválido"); });
    retype(form->quantidade, "3");
    EXPECT_THROW(form->clearActiveControl(), ui::Error);
    EXPECT_EQ(form->focusWidget(), form->quantidade);
}

// Insert is assigned in both menus on purpose. On the name the field's own menu wins; the quantity
// has no menu, so the same key reaches the window's.
TEST_F(ToolkitTest, TheFocusedControlsMenuIsServedBeforeTheWindowsAndDisabledItemsIgnoreKeys) {
    QStringList ran;
    auto* fieldMenu = new ui::PopupMenu("PopupMenu2", form.get());
    ui::MenuItem* adiciona = fieldMenu->addItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert),
                                                [&] { ran << "Adiciona1"; });
    ui::setPopupMenu(form->nome, fieldMenu);
    ui::MenuItem* novo =
        form->menu->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert), [&] { ran << "Novo1"; });
    form->menu->addItem("Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S), [&] { ran << "Grava1"; });

    focus(form->nome);
    press(form.get(), Qt::Key_Insert);
    focus(form->quantidade);
    press(form.get(), Qt::Key_Insert);
    press(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ran, QStringList({"Adiciona1", "Novo1", "Grava1"}));

    ran.clear();
    adiciona->setEnabled(false);
    focus(form->nome);
    press(form.get(), Qt::Key_Insert);  // the disabled item lets the key go on to the window's menu
    // With one item disabled and the other hidden, the second Insert finds nothing to run, so the
    // list keeps the single "Novo1" of the press before.
    novo->setVisible(false);
    press(form.get(), Qt::Key_Insert);
    EXPECT_EQ(ran, QStringList({"Novo1"}));
}

TEST_F(ToolkitTest, DataControlsWriteTheirValues) {
    auto* check = new ui::DBCheckBox("DBCheckBox1", "Ativo", form.get());
    // The column holds 'Parafuso', which is neither value, and the box shows as unchecked. A click
    // writes "S" at once, without the control being left.
    check->valueChecked = "S";
    check->valueUnchecked = "N";
    check->bind(&source, "NOME");
    auto* radio = new ui::DBRadioGroup("RadioGroup1", "Tipo", form.get());
    radio->setItems({"Estoque", "Aplicação Direta"}, {"1", "2"});
    radio->bind(&source, "QUANTIDADE");
    EXPECT_EQ(radio->itemIndex(), -1);  // 10 is no item's value

    check->click();
    EXPECT_EQ(table->fieldByName("NOME").asString(), "S");
    // The suffix is the item's index from zero, so this is the second item, whose stored value is
    // "2".
    radio->findChild<QRadioButton*>("RadioGroup1_1")->click();
    EXPECT_EQ(table->fieldByName("QUANTIDADE").asFloat(), 2.0);
    // Cancelling brings back 'Parafuso' and 10, and both controls must follow the record without
    // being touched.
    table->cancel();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(radio->itemIndex(), -1);

    auto* date = new ui::DBDateEdit("AdrockDBDateTimeEdit1", form.get());
    date->bind(&source, "QUANTIDADE");
    date->show();
    // Only digits are typed; the control puts in the slashes. 31 February is accepted as text and
    // rejected at the commit, where it has to be a real date.
    retype(date, "31022024");
    EXPECT_EQ(date->text(), "31/02/2024");
    EXPECT_THROW(date->commitEdit(), db::ConversionError);
    retype(date, "15032024");
    date->commitEdit();
    EXPECT_EQ(table->fieldByName("QUANTIDADE").asDateTime(), db::makeDateTime(QDate(2024, 3, 15)));
    for (const auto& [day, text] :
         {std::pair{QDate(2024, 12, 31), "31/12/2024"}, std::pair{QDate(987, 1, 2), "02/01/0987"}}) {
        date->setDate(day);
        EXPECT_EQ(date->text(), text);
        EXPECT_EQ(date->date(), day);
    }
}

// A close-up counts only for a list that was open. Hiding the window with the list closed reports
// nothing, opening and closing it reports one, and destroying the form with the list open adds
// none.
TEST_F(ToolkitTest, ALookupReportsTheCloseUpOfAnOpenListOfAWindowNotBeingDestroyed) {
    auto* lookup = new ui::DBLookupComboBox("DBComboBoxEmpresa", form.get());
    lookup->addItems({"1 - Matriz", "2 - Filial"});
    int closeUps = 0;
    lookup->onCloseUp = [&] { ++closeUps; };
    lookup->show();
    form->hide();  // hides the box, whose list is not open
    EXPECT_EQ(closeUps, 0);
    form->show();
    lookup->showPopup();
    lookup->hidePopup();
    EXPECT_EQ(closeUps, 1);
    // The window goes with the list open: none of its handlers runs from its destruction.
    lookup->showPopup();
    form.reset();
    EXPECT_EQ(closeUps, 1);
}

TEST(Translator, SwitchesCaptionsLiveAndKeepsDesignedTextsWithoutTranslation) {
    ui::LanguageDispatcher dispatcher;
    QWidget window;
    window.setObjectName("F_Teste");
    auto* novo = new ui::ToolButton("B_Novo", "&Novo", &window);
    auto* grava = new ui::ToolButton("B_Grava", "&Grava", &window);
    ui::PopupMenu menu("PopupMenu1", &window);
    ui::MenuItem* sair = menu.addItem("Sair1", "&Sair");
    ui::Translator t("siLang_F_Teste", &window, &dispatcher);
    t.addCaption("B_Novo", "&Nuevo", "&New");
    t.addCaption("Sair1", "&Salir", "E&xit");
    // Empty translations stand for "keep the designed caption", so this button reads "&Grava" in
    // language 2 as well.
    t.addCaption("B_Grava", "", "");
    t.addString("IDS_0", "Listagem ", "Listado", "Report");

    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(novo->text(), "&Nuevo");
    EXPECT_EQ(sair->text(), "&Salir");
    EXPECT_EQ(grava->text(), "&Grava");
    EXPECT_EQ(t.string("IDS_0"), "Listado");
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(novo->text(), "&New");
    // Language 1 is the designed one: its captions are those the controls had before, while
    // strings take it from their first text, trailing space included.
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(novo->text(), "&Novo");
    EXPECT_EQ(t.string("IDS_0"), "Listagem ");
    dispatcher.setActiveLanguage(9);  // no such language: nothing changes
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
}

// Counts the state changes a widget is told of.
struct StateChanges : QObject {
    int enabled = 0, readOnly = 0;
    // Returning false lets the event go on to the widget. The counters add up over all the watched
    // widgets.
    bool eventFilter(QObject*, QEvent* e) override {
        enabled += e->type() == QEvent::EnabledChange;
        readOnly += e->type() == QEvent::ReadOnlyChange;
        return false;
    }
};

// Inside a batch the requests are held back and only the last one for each control counts, so a
// control that ends as it began gets no change event.
TEST(StateBatch, ControlsTakeTheLastStateAskedForOnceWhenTheBatchCloses) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* kept = new QPushButton(&window);
    auto* switched = new QPushButton(&window);
    StateChanges changes;
    for (QWidget* w : std::initializer_list<QWidget*>{edit, kept, switched}) w->installEventFilter(&changes);

    ui::setEnabled(switched, false);  // no batch: at once
    EXPECT_FALSE(switched->isEnabled());
    ui::setEnabled(switched, true);
    // Outside a batch, off and on are two changes. The counter is then cleared so that the total
    // at the end covers the batch alone.
    EXPECT_EQ(changes.enabled, 2);
    changes.enabled = 0;
    {
        const ui::StateBatch batch;
        ui::setEnabled(kept, false);
        ui::setEnabled(kept, true);
        ui::setReadOnly(edit, true);
        {
            const ui::StateBatch inner;
            ui::setEnabled(switched, false);
        }
        EXPECT_TRUE(switched->isEnabled()) << "an inner batch adds to the outer one";
        EXPECT_FALSE(edit->isReadOnly());
        // Applies what is pending but leaves the batch open, so the request after it is held back
        // again until the closing brace.
        ui::StateBatch::applyOpen();
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(switched->isEnabled());
        ui::setEnabled(switched, true);
        // A control may be deleted while its state is pending; closing the batch must then pass
        // over it.
        auto* gone = new QPushButton(&window);
        ui::setEnabled(gone, false);
        delete gone;
        EXPECT_FALSE(switched->isEnabled());
    }
    EXPECT_TRUE(switched->isEnabled());
    EXPECT_TRUE(kept->isEnabled());
    EXPECT_EQ(changes.enabled, 2) << "only the button switched off and on again across applyOpen";
    EXPECT_EQ(changes.readOnly, 1);
}

TEST(MessageDialogs, HaveTheSystemsTitlesButtonsAndResults) {
    struct Case {
        ui::MsgKind kind;
        unsigned buttons;
        const char* press;
        ui::ModalResult result;
    } cases[] = {
        {ui::MsgKind::Confirmation, ui::mbYes | ui::mbNo | ui::mbCancel, "Cancela", ui::ModalResult::Cancel},
        {ui::MsgKind::Confirmation, ui::mbYes | ui::mbNo, "&Não", ui::ModalResult::No},
        {ui::MsgKind::Warning, ui::mbOK, "OK", ui::ModalResult::Ok},
        {ui::MsgKind::Error, ui::mbOK, "OK", ui::ModalResult::Ok},
        {ui::MsgKind::Information, ui::mbOK, "OK", ui::ModalResult::Ok},
    };
    // messageDlg blocks until a button is pressed, so the answer is registered first. Each case
    // gets its own answerer, and the button is named by its caption, ampersand included.
    for (const Case& c : cases) {
        DialogAnswerer answers;
        answers.answer("Texto", c.kind, c.press);
        EXPECT_EQ(ui::messageDlg("Texto", c.kind, c.buttons), c.result) << c.press;
    }
}

}  // namespace
