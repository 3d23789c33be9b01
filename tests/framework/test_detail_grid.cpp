/*
 * Drives a modal detail editor through saving, adding, closing, deleting, view-only and consult
 * openings. The fixture plays the browse form: it owns the cached-update query, the update
 * statements and the data source that the editor's fields are bound to. Calls such as NovoRegistro
 * and AlteraRegistro show the editor, and steps queued beforehand in a DialogAnswerer type, press
 * keys and close it before the call returns. Results are read both on the host's connection and on
 * a second one, which tells work inside the open transaction from committed work. The captions
 * test at the end needs no database.
 */
#include "framework/C_DetailGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "session/U_Datamodule_Library.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

const QString kQuestion = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Records what reaches the application's exception handler.
struct HandlerSpy {
    // The handler captures this object, so the destructor has to take it out again. It installs an
    // empty handler, not the earlier one, so one spy must end before the next begins.
    HandlerSpy() {
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { messages << ui::exceptionMessage(e); });
    }
    ~HandlerSpy() { ui::Application::instance().setExceptionHandler({}); }
    QStringList messages;
};

// A tool button class of a descendant: not a plain tool button, so the view-only lock leaves it.
class OwnButton : public ui::ToolButton {
public:
    using ui::ToolButton::ToolButton;
};

// Editor of a material family: code and name, a memo, a grid of the families and two buttons of
// its own (one disabled by design).
class FamilyEditor : public framework::TF_DetailGrid2 {
public:
    // The source must outlive the form, since the fields and the grid keep working through it
    // while the editor is open.
    explicit FamilyEditor(db::DataSource* source) {
        setObjectName("F_Familia");
        setWindowTitle("Família");
        auto* box = static_cast<QVBoxLayout*>(layout());
        DBEdit1 = new ui::DBEdit("DBEdit1", this);
        DBEdit1->bind(source, "CODIGO_FAMILIA");
        DBEdit2 = new ui::DBEdit("DBEdit2", this);
        DBEdit2->bind(source, "NOME");
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName("Memo1");
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName("DBGrid1");
        DBGrid1->setDataSource(source);
        // Starts writable, so the view-only lock has something to change and the next opening
        // something to restore.
        DBGrid1->setReadOnly(false);
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, Memo1, DBGrid1})
            box->insertWidget(box->count() - 1, w);
        B_Anexo = Panel_ToolBar->addButton("B_Anexo", "&Anexo", 76, 26);
        // A restore that simply enabled every button would switch this one on; it has to come back
        // as it was.
        B_Anexo->setEnabled(false);
        B_Proprio = new OwnButton("B_Proprio", "&Próprio", ToolBar1);
        FirstTabField = DBEdit1;
    }
    // Counts the preparations of the window, not the openings: adding a second record without
    // closing makes it 2.
    void FormShow() override {
        ++shows;
        TF_DetailGrid2::FormShow();
    }

    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;
    QPlainTextEdit* Memo1;
    ui::DBGrid* DBGrid1;
    ui::ToolButton* B_Anexo;
    OwnButton* B_Proprio;
    int shows = 0;
};

// The browse form's side: a cached-update query over the families with its update statements,
// and the detail editor bound to its data source.
class DetailGridTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        exec(R"(INSERT INTO KELMO.USUARIO (USUARIO, NOME) VALUES ('ANA', 'Ana');
                INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Elétricos'), (2, 'Hidráulicos');)");
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "Familia"}});

        table.sql().setText("SELECT CODIGO_FAMILIA, NOME FROM KELMO_MAT.FAMILIA ORDER BY CODIGO_FAMILIA");
        updates.insertSql.setText(
            "INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (:CODIGO_FAMILIA, :NOME)");
        // :OLD_CODIGO_FAMILIA is the code before the edit, so a changed code still finds its row:
        // editing 1 to 5 sets 5 where the code is 1.
        updates.modifySql.setText(
            "UPDATE KELMO_MAT.FAMILIA SET CODIGO_FAMILIA = :CODIGO_FAMILIA, NOME = :NOME "
            "WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA");
        updates.deleteSql.setText("DELETE FROM KELMO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA");
        // With cached updates a post stays in the query until it is applied, so a record can be
        // posted and still fail in the database.
        table.setCachedUpdates(true);
        table.setUpdateObject(&updates);
        // Refuses a chosen name during the post, before any update statement runs; an empty
        // refusedName switches the rule off. The focus is moved before the throw, and the tests
        // expect it to be in DBEdit2 after the failed save.
        table.beforePost = [this](db::Dataset& d) {
            if (refusedName.isEmpty() || d.fieldByName("NOME").asString() != refusedName) return;
            form->DBEdit2->setFocus();
            throw ui::Error("Nome recusado");
        };
        table.open();
        source.setDataSet(&table);
        other = openOther();
        form = ui::Form::create<FamilyEditor>(&source);
    }
    void TearDown() override {
        // The form goes first because its controls use the source and the table; the table is
        // closed while the database is still there.
        form.reset();
        table.close();
        HostDatabaseTest::TearDown();
    }

    // The next time the editor is shown modally, `steps` drive it. A step that leaves it open after
    // a message dialog hands over to the next one queued.
    void whenShown(DialogAnswerer& answers, std::function<void()> steps) {
        // The steps are kept until the editor is shown, so whatever they capture by reference has
        // to live until the opening call returns.
        answers.onWindow("F_Familia", [steps = std::move(steps)](QWidget*) { steps(); });
    }
    // Ends the opening when a step left the window open by mistake.
    void expectClosed() {
        if (!form->isVisible()) return;
        // A non-fatal failure lets hide() run; with the window left open, the modal call that is
        // waiting for it would not return.
        ADD_FAILURE() << "the editor is still open";
        form->hide();
    }

    // Name of a family as another session sees it (committed data only); empty when absent.
    QString committedName(int code) {
        return valueOn(other, "SELECT NOME FROM KELMO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :c", {{"c", code}})
            .toString();
    }
    // The same on the host's own connection, inside its transaction.
    QString hostName(int code) {
        return value("SELECT NOME FROM KELMO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :c", {{"c", code}})
            .toString();
    }

    // Also moves the query to the row it finds, which is the record the next opening or deletion
    // works on.
    bool locateFamily(int code) { return table.locate("CODIGO_FAMILIA", {code}); }

    db::Query table;
    db::UpdateSql updates;
    db::DataSource source;
    ui::FormPtr<FamilyEditor> form;
    QString refusedName;
    QString other;
};

TEST_F(DetailGridTest, SaveRollsBackTheCallersTransactionOnFailureAndCommitsItOnSuccess) {
    HandlerSpy spy;
    struct Call {
        bool deleting;
        bool inTransaction;
        QString seenHere;
        QString seenElsewhere;
    };
    std::vector<Call> calls;
    // Collects what each commit callback sees for checking after the window closes. One entry in
    // the end means that the two refused saves did not get as far as the callback.
    form->OnCommit = [&](bool deleting) {
        calls.push_back({deleting, database.inTransaction(), hostName(7), committedName(7)});
    };
    refusedName = "Proibido";
    database.startTransaction();
    // Family 9 is the caller's own work and marks what happens to its transaction: gone after a
    // rollback, visible to the other session after a commit.
    run("INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (9, 'Do chamador')");

    DialogAnswerer answers;
    whenShown(answers, [&] {
        EXPECT_EQ(table.state(), db::DatasetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), form->DBEdit1);  // FirstTabField
        type(form->DBEdit1, "7");
        type(form->DBEdit2, "Proibido");
        press(form.get(), Qt::Key_S, Qt::ControlModifier);  // the typed name reaches the rule without leaving
        EXPECT_EQ(spy.messages, QStringList{"Nome recusado"});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(table.state(), db::DatasetState::Insert);
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(hostName(9), "");  // the caller's work went with the rollback
        EXPECT_EQ(QApplication::focusWidget(), form->DBEdit2);

        // Posted, but the insert fails in the database: the record becomes editable again.
        retype(form->DBEdit1, "1");
        // This name passes the rule, but code 1 belongs to Elétricos already, so the failure now
        // comes from the insert and not from the post.
        retype(form->DBEdit2, "Pneumaticos");
        press(form.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(spy.messages.size(), 2);
        EXPECT_TRUE(form->isVisible());
        // Edit rather than Insert, because the new record was already posted to the cache; its
        // insert is still pending and the next save applies it with the corrected code.
        EXPECT_EQ(table.state(), db::DatasetState::Edit);
        EXPECT_TRUE(table.updatesPending());
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(committedName(1), "Elétricos");

        // The rollback ended the first transaction and removed family 9, so both are made again
        // for the save that succeeds.
        database.startTransaction();
        run("INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (9, 'Do chamador')");
        retype(form->DBEdit1, "7");
        press(form.get(), Qt::Key_S, Qt::ControlModifier);
        expectClosed();
    });
    form->NovoRegistro(table);
    EXPECT_TRUE(answers.done());

    EXPECT_EQ(spy.messages.size(), 2);
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(committedName(7), "Pneumaticos");
    EXPECT_EQ(committedName(9), "Do chamador");  // the joined transaction was committed
    EXPECT_EQ(table.state(), db::DatasetState::Browse);
    EXPECT_FALSE(table.updatesPending());
    EXPECT_EQ(table.fieldByName("CODIGO_FAMILIA").asInteger(), 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].deleting);
    EXPECT_TRUE(calls[0].inTransaction);
    EXPECT_EQ(calls[0].seenHere, "Pneumaticos");  // applied ...
    EXPECT_EQ(calls[0].seenElsewhere, "");        // ... and not yet committed
}

TEST_F(DetailGridTest, NovoSavesAndStartsTheNextRecordInTheSameWindow) {
    DialogAnswerer answers;
    whenShown(answers, [&] {
        type(form->DBEdit1, "7");
        type(form->DBEdit2, "Pneumaticos");
        // Insert saves the record and begins the next one without ending the modal showing, so one
        // queued set of steps covers both records.
        press(form.get(), Qt::Key_Insert);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(table.state(), db::DatasetState::Insert);
        EXPECT_EQ(form->shows, 2);  // prepared again as on opening
        EXPECT_EQ(QApplication::focusWidget(), form->DBEdit1);
        press(form.get(), Qt::Key_Escape);  // the new, empty record is discarded without a question
        expectClosed();
    });
    form->NovoRegistro(table);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(committedName(7), "Pneumaticos");
    EXPECT_EQ(table.state(), db::DatasetState::Browse);
    // The two inserted families and number 7; the discarded record leaves no row.
    EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(DetailGridTest, AFailingExitCheckOrUnconvertibleTextStopsTheSaveInTheField) {
    struct Case {
        const char* typed;
        QString message;
        // Runs of the exit check expected up to the failed save, not counting the one after the
        // correction.
        int exitsRun;
    };
    const Case cases[] = {
        {"0", "Código inválido", 1},  // the check runs once, on the typed value
        {"-", "'-'", 0},              // the text never reaches the record, so no check runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HandlerSpy spy;
        int exits = 0;
        DialogAnswerer answers;
        whenShown(answers, [&] {
            type(form->DBEdit2, "Pneumaticos");
            // Installed when the focus has already gone to DBEdit2, so leaving DBEdit1 for the
            // name is not counted. The check reads the record, hence it can run once the typed
            // text has converted.
            form->setExitHandler(form->DBEdit1, [&] {
                ++exits;
                if (table.fieldByName("CODIGO_FAMILIA").asInteger() <= 0) throw ui::Error("Código inválido");
            });
            retype(form->DBEdit1, c.typed);
            press(form.get(), Qt::Key_S, Qt::ControlModifier);
            ASSERT_EQ(spy.messages.size(), 1);
            EXPECT_TRUE(spy.messages[0].contains(c.message)) << spy.messages[0].toStdString();
            EXPECT_EQ(exits, c.exitsRun);
            EXPECT_EQ(QApplication::focusWidget(), form->DBEdit1);
            EXPECT_EQ(form->DBEdit1->text(), c.typed);
            EXPECT_EQ(table.state(), db::DatasetState::Insert);
            EXPECT_FALSE(table.updatesPending());

            // Corrected, the field's own check runs once more and the save goes through.
            retype(form->DBEdit1, "5");
            press(form.get(), Qt::Key_S, Qt::ControlModifier);
            // That makes two runs for "0", where the first one refused, and one for "-", where
            // conversion had stopped the save earlier.
            EXPECT_EQ(exits, c.exitsRun + 1);
            expectClosed();
        });
        form->NovoRegistro(table);
        EXPECT_TRUE(answers.done());
        // The handler refers to exits, which ends with this pass, so it is taken off the field
        // before that.
        form->setExitHandler(form->DBEdit1, {});
        EXPECT_EQ(committedName(5), "Pneumaticos");
        // The next pass saves code 5 again, so the row is removed and the query reopened to drop
        // its copy.
        run("DELETE FROM KELMO_MAT.FAMILIA WHERE CODIGO_FAMILIA = 5");
        table.close();
        table.open();
    }
}

TEST_F(DetailGridTest, ClosingWithChangesAsksWhetherToSave) {
    struct Case {
        QString answer;
        bool saveFails;
        bool staysOpen;
        QString stored;
    };
    const Case cases[] = {
        {"Cancela", false, true, "Elétricos"},
        {"&Não", false, false, "Elétricos"},
        {"&Sim", false, false, "Eletronicos"},
        {"&Sim", true, true, "Elétricos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.saveFails ? " (save fails)" : ""));
        // A pass may have stored Eletronicos, as the third one does. The name is reset for each
        // pass and the query reopened to read it.
        run("UPDATE KELMO_MAT.FAMILIA SET NOME = 'Elétricos' WHERE CODIGO_FAMILIA = 1");
        table.close();
        table.open();
        HandlerSpy spy;
        refusedName = c.saveFails ? "Eletronicos" : "";
        DialogAnswerer answers;
        whenShown(answers, [&] {
            retype(form->DBEdit2, "Eletronicos");
            // Leaving the field puts the change into the record; the block after the loop covers
            // text that was not left.
            focus(form->DBEdit1);
            press(form.get(), Qt::Key_Escape);
            if (!c.staysOpen) expectClosed();
        });
        answers.answer(kQuestion, ui::MsgKind::Confirmation, c.answer);
        // The queue now holds two showings and two questions in turn. The second Escape meets the
        // same unsaved change, so it is asked about again, and "&Não" ends the pass.
        if (c.staysOpen) {
            whenShown(answers, [&] {
                EXPECT_TRUE(form->isVisible());
                EXPECT_EQ(table.state(), db::DatasetState::Edit);
                EXPECT_EQ(table.fieldByName("NOME").asString(), "Eletronicos");
                press(form.get(), Qt::Key_Escape);
                expectClosed();
            });
            answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        }
        form->AlteraRegistro(table);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(spy.messages, c.saveFails ? QStringList{"Nome recusado"} : QStringList{});
        EXPECT_EQ(committedName(1), c.stored);
        EXPECT_EQ(table.state(), db::DatasetState::Browse);
        EXPECT_FALSE(table.updatesPending());
        // Discarding has to undo the change in the query as well, not just leave the database
        // alone.
        EXPECT_EQ(table.fieldByName("NOME").asString(), c.stored);
    }

    // Text typed and not left yet counts as a change: closing asks before it could be lost.
    {
        DialogAnswerer typed;
        whenShown(typed, [&] {
            retype(form->DBEdit2, "Pneumaticos");
            press(form.get(), Qt::Key_Escape);
            expectClosed();
        });
        typed.answer(kQuestion, ui::MsgKind::Confirmation, "&Sim");
        form->AlteraRegistro(table);
        EXPECT_TRUE(typed.done());
        EXPECT_EQ(committedName(1), "Pneumaticos");
    }

    // Opened and closed unchanged: nothing is asked.
    DialogAnswerer answers;
    whenShown(answers, [&] {
        press(form.get(), Qt::Key_Escape);
        expectClosed();
    });
    form->AlteraRegistro(table);
    EXPECT_TRUE(answers.done());
}

TEST_F(DetailGridTest, TextThatDoesNotConvertIsAskedAboutAndNeverKeepsTheUserIn) {
    struct Case {
        QString answer;
        bool byButton;  // "&Sair" clicked instead of Esc
        bool staysOpen;
    };
    const Case cases[] = {
        {"&Não", false, false},
        {"&Não", true, false},
        {"&Sim", false, true},  // the save shows why it cannot go on
        {"Cancela", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.byButton ? " (button)" : " (Esc)"));
        ASSERT_TRUE(locateFamily(1));
        HandlerSpy spy;
        DialogAnswerer answers;
        whenShown(answers, [&] {
            retype(form->DBEdit1, "-");  // a sign alone in the numeric code, not left
            if (c.byButton)
                QTest::mouseClick(form->B_Sair, Qt::LeftButton);
            else
                press(form.get(), Qt::Key_Escape);
            if (!c.staysOpen) return expectClosed();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->focusWidget(), form->DBEdit1);
            EXPECT_EQ(form->DBEdit1->text(), "-");
            // The sign is still in the field, so Escape asks again; this time the queued answer
            // drops the text.
            press(form.get(), Qt::Key_Escape);
            expectClosed();
        });
        answers.answer(kQuestion, ui::MsgKind::Confirmation, c.answer);
        if (c.staysOpen) answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        form->AlteraRegistro(table);
        EXPECT_TRUE(answers.done());
        // Just the save tries to convert the text, so the message quoting '-' is expected for
        // "&Sim" and for no other answer.
        if (c.answer == "&Sim") {
            ASSERT_EQ(spy.messages.size(), 1);
            EXPECT_TRUE(spy.messages[0].contains("'-'")) << spy.messages[0].toStdString();
        } else {
            EXPECT_EQ(spy.messages, QStringList{});
        }
        EXPECT_EQ(table.state(), db::DatasetState::Browse);
        EXPECT_FALSE(table.updatesPending());
        EXPECT_EQ(table.fieldByName("CODIGO_FAMILIA").asInteger(), 1);
        EXPECT_EQ(committedName(1), "Elétricos");
        EXPECT_FALSE(
            form->DBEdit1->modifiedByUser());  // the dropped text is not carried into the next opening
    }
}

TEST_F(DetailGridTest, DeleteAsksAndRunsInOneTransaction) {
    struct Case {
        QString answer;
        bool commitFails;
        bool deleted;
    };
    // The successful deletion comes last, because the other passes need family 1 to be there.
    const Case cases[] = {
        {"&Não", false, false},
        {"&Sim", true, false},
        {"&Sim", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.commitFails ? " (fails)" : ""));
        std::vector<std::pair<bool, QString>> calls;  // deleting, name on the host's connection then
        form->OnCommit = [&](bool deleting) {
            EXPECT_TRUE(database.inTransaction());
            EXPECT_EQ(committedName(1), "Elétricos");  // not yet committed
            calls.emplace_back(deleting, hostName(1));
            // Thrown after the delete statement and before the commit, so the rollback has to
            // bring the row back.
            if (c.commitFails) throw ui::Error("Falha ao excluir");
        };
        ASSERT_TRUE(locateFamily(1));
        DialogAnswerer answers;
        answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, c.answer);
        // Here the error reaches the caller of ExcluiRegistro, whereas a refused save goes to the
        // application's handler with the editor still open.
        if (c.commitFails)
            EXPECT_THROW(form->ExcluiRegistro(table), ui::Error);
        else
            form->ExcluiRegistro(table);
        EXPECT_TRUE(answers.done());

        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(committedName(1), c.deleted ? "" : "Elétricos");
        EXPECT_EQ(locateFamily(1), !c.deleted);
        EXPECT_FALSE(table.updatesPending());
        EXPECT_EQ(table.recordCount(), c.deleted ? 1 : 2);
        if (c.answer == "&Não") {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(calls[0].first);
            EXPECT_EQ(calls[0].second, "");  // the delete statement had run
        }
    }
}

TEST_F(DetailGridTest, ViewOnlyOpeningsLockTheSaveCommandsAndTheNextOpeningRestoresThem) {
    exec(R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_UPDATE) VALUES ('ANA', 'FAMILIA', 1))");
    const QList<QObject*> locked = {form->B_Novo,    form->B_Grava,   form->Novo1,  form->Grava1,
                                    form->Adiciona1, form->Modifica1, form->Exclui1};
    // The list mixes buttons and menu actions, and the property can be read on both through
    // QObject.
    auto enabled = [](QObject* o) { return o->property("enabled").toBool(); };

    // Repeating the opening shows that each lock starts from a restored window. Locking twice
    // without a restore could record the locked state as the original.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(locateFamily(1));
        DialogAnswerer answers;
        whenShown(answers, [&] {
            EXPECT_TRUE(form->NO_Update);
            for (QObject* o : locked) EXPECT_FALSE(enabled(o)) << o->objectName().toStdString();
            EXPECT_TRUE(form->B_Sair->isEnabled());
            EXPECT_TRUE(form->Sair1->isEnabled());
            EXPECT_TRUE(form->B_Proprio->isEnabled());  // not a plain tool button
            EXPECT_TRUE(form->DBGrid1->readOnly());
            // Window, the plain tool buttons but B_Sair, the menu items but Sair1, the data grid.
            EXPECT_EQ(form->SavedObjectsCount, 1 + 3 + 5 + 1);
            // Entry 0 is the window, so entry 1 is the first of the three plain buttons B_Novo,
            // B_Grava and B_Anexo. The five menu items are Novo1, Grava1, Adiciona1, Modifica1 and
            // Exclui1, and the grid makes ten entries.
            EXPECT_EQ(form->savedObjects()[1].SavedClass, "TSpeedButton");

            retype(form->DBEdit2, "Mudado");
            focus(form->DBEdit1);
            press(form.get(), Qt::Key_S, Qt::ControlModifier);  // nothing to save with
            press(form.get(), Qt::Key_Escape);                  // and nothing asked
            expectClosed();
        });
        form->AlteraRegistro(table);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(committedName(1), "Elétricos");
        EXPECT_EQ(table.state(), db::DatasetState::Browse);
        EXPECT_EQ(table.fieldByName("NOME").asString(), "Elétricos");
        EXPECT_EQ(form->shows, opening);  // the show handler is back for every opening
    }

    // With the permission lifted, the next opening must find no saved entries and the controls as
    // they were before the first lock.
    exec(R"(UPDATE KELMO.PERMISSAO_TELA SET NO_UPDATE = 0)");
    DialogAnswerer answers;
    whenShown(answers, [&] {
        EXPECT_EQ(form->SavedObjectsCount, 0);
        for (QObject* o : locked) EXPECT_TRUE(enabled(o)) << o->objectName().toStdString();
        EXPECT_FALSE(form->B_Anexo->isEnabled());  // disabled before the first lock, so still disabled
        EXPECT_FALSE(form->DBGrid1->readOnly());
        press(form.get(), Qt::Key_Escape);
        expectClosed();
    });
    form->NovoRegistro(table);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(form->shows, 4);
}

TEST_F(DetailGridTest, AConsultWindowNeverAsksNorSavesAndDisablesSavingWhileShownOnly) {
    // Text typed into a field, left or not, is neither asked about nor saved.
    for (bool leaveField : {false, true}) {
        SCOPED_TRACE(leaveField ? "field left" : "field not left");
        ASSERT_TRUE(locateFamily(1));
        DialogAnswerer answers;
        whenShown(answers, [&] {
            for (QObject* o : {static_cast<QObject*>(form->B_Novo), static_cast<QObject*>(form->B_Grava),
                               static_cast<QObject*>(form->Novo1), static_cast<QObject*>(form->Grava1)})
                EXPECT_FALSE(o->property("enabled").toBool()) << o->objectName().toStdString();
            // Consulting leaves the query out of edit state, and it must stay so in spite of the
            // text typed below.
            EXPECT_EQ(table.state(), db::DatasetState::Browse);
            retype(form->DBEdit2, "Mudado");
            if (leaveField) focus(form->DBEdit1);
            press(form.get(), Qt::Key_S, Qt::ControlModifier);
            press(form.get(), Qt::Key_Escape);
            expectClosed();
        });
        form->ConsultaRegistro(table);
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(form->B_Grava->isEnabled());
        EXPECT_TRUE(form->Novo1->isEnabled());
        EXPECT_EQ(committedName(1), "Elétricos");
        EXPECT_EQ(table.state(), db::DatasetState::Browse);
        EXPECT_FALSE(table.updatesPending());
        EXPECT_EQ(table.fieldByName("NOME").asString(), "Elétricos");
    }
}

TEST_F(DetailGridTest, EnterMovesOnExceptInAMemoAndWrapsTheGridsColumns) {
    // Shown without a modal call, so the keys can be sent directly and no queued steps are needed.
    form->show();
    focus(form->DBEdit1);
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->DBEdit2);

    type(form->Memo1, "abc");
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Memo1);
    EXPECT_EQ(form->Memo1->toPlainText(), "abc\n");

    focus(form->DBGrid1);
    // The grid has two columns, so index 1 is the last one and Enter has to wrap to 0.
    form->DBGrid1->setSelectedIndex(1);
    ASSERT_TRUE(form->DBGrid1->currentIndex().isValid());
    ASSERT_EQ(form->DBGrid1->selectedIndex(), 1);
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->DBGrid1->selectedIndex(), 0);  // from the last column back to the first
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
}

TEST(DetailGridCaptions, FollowTheDataModulesLanguage) {
    session::TDataModule_Library module;
    session::DataModule_Library = &module;
    module.siLangDispatcher_Main.setActiveLanguage(3);  // a window made afterwards starts in English
    auto form = ui::Form::create<framework::TF_DetailGrid2>();
    EXPECT_EQ(form->Novo1->text(), "&New");
    struct Case {
        int language;
        QStringList captions;  // Novo1, Sair1, Adiciona1, Exclui1
    };
    // Starts with 2 because the form was made in language 3, so every case is a real change of
    // language.
    const Case cases[] = {
        {2, {"&Nuevo", "&Salir", "&Añade", "&Borra"}},
        {1, {"&Novo", "&Sair", "&Adiciona", "&Exclui"}},
        {3, {"&New", "E&xit", "&Adds", "&Delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        module.siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(QStringList({form->Novo1->text(), form->Sair1->text(), form->Adiciona1->text(),
                               form->Exclui1->text()}),
                  c.captions);
        // These four captions are expected to stay the same in all three languages.
        EXPECT_EQ(form->Grava1->text(), "&Grava");
        EXPECT_EQ(form->Modifica1->text(), "&Modifica");
        EXPECT_EQ(form->B_Novo->text(), "&Novo");
        EXPECT_EQ(form->B_Sair->text(), "&Sair");
    }
    // The form is released while the module still exists, then the global pointer to that local
    // object is cleared.
    form.reset();
    session::DataModule_Library = nullptr;
}

}  // namespace
