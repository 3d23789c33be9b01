// A request's rules on the paths beside the usual one: a second wrong value in the same field, the
// menu items and shortcuts of disabled commands, an empty list, and a second session on the same
// request.
#include "RequestEditorFixture.h"

#include <QRadioButton>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace testsupport;

namespace {

const QString kQuestion = QStringLiteral("Dados alterados. Deseja gravar o registro?");
const QString kAlterada = QStringLiteral(
    "Esta solicitação foi alterada ou excluída por outro usuário depois de aberta. Feche a janela e abra a "
    "solicitação novamente para ver a versão atual.");

class RequestPaths : public RequestEditorTest {
protected:
    void SetUp() override {
        RequestEditorTest::SetUp();
        savableRequests();
        directApplications();
    }

    QVariant stored(const char* column, int numero) {
        return value(
            QStringLiteral("SELECT %1 FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :n")
                .arg(QLatin1String(column)),
            {{"n", numero}});
    }

    // Opens request `numero` of the list with "&Altera" and runs `steps` in the editor, answering the
    // dialogs that `dialogs` expects after the editor's window.
    void altera(int numero, DialogAnswerer& answers, std::function<void(Editor*)> steps,
                const std::function<void(DialogAnswerer&)>& dialogs = {}) {
        browser()->B_Localiza->click();
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {numero}));
        whenEditorShows(answers, std::move(steps));
        if (dialogs) dialogs(answers);
        browser()->B_Altera->click();
    }

    // Types into the focused field as the keyboard does, then Tab.
    static void typeAndTab(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
};

// ---------------------------------------------------------------- number fields

// "Qtde" takes what a number holds as it is typed; a text that still does not convert is refused when
// the field is left, in the user's language, naming the field by its label, and nothing is written.
TEST_F(RequestPaths, ANumberFieldTakesOnlyANumberAndRefusesTheRestWhenLeft) {
    addRequest(5, "P", {}, 102, 2);
    DialogAnswerer answers;
    altera(5, answers, [&](Editor* e) {
        focus(e->DBEdit3);
        e->DBEdit3->selectAll();
        QTest::keyClicks(e->DBEdit3, QStringLiteral("4a,b5"));
        EXPECT_EQ(e->DBEdit3->text(), "4,5");
        e->DBEdit3->selectAll();
        QTest::keyClicks(e->DBEdit3, QStringLiteral("2.5"));
        QTest::keyClick(e->DBEdit3, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(errors, QStringList{"'2.5' não é um valor válido para o campo Qtde."});
        EXPECT_EQ(QApplication::focusWidget(), e->DBEdit3);
        EXPECT_EQ(field("QUANTIDADE").asFloat(), 3);
        errors.clear();
        e->DBEdit3->selectAll();
        QTest::keyClicks(e->DBEdit3, QStringLiteral("2,5"));
        QTest::keyClick(e->DBEdit3, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_EQ(field("QUANTIDADE").asFloat(), 2.5);
    });
    EXPECT_TRUE(answers.done());
}

// ---------------------------------------------------------------- the same field a second time

// After a refusal the next value typed into the field is checked again, also when the window was not
// taken for the active one once the message closed (X without a window manager): the first key that
// reaches the window makes it active, so that leaving the field runs its exit.
TEST_F(RequestPaths, EveryCodeFieldRefusesASecondWrongValueAsItRefusedTheFirst) {
    struct Case {
        const char* field;
        const char* first;
        const char* second;
        QString message;
        ui::MsgKind kind;
    };
    const QString blocked =
        QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
    const QString warehouse =
        QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!");
    const Case cases[] = {
        {"DBEdit1", "3", "99", "Usuário não tem Permissão para esta Empresa! - Verifique!",
         ui::MsgKind::Warning},
        {"DBEdit13", "11", "12", warehouse, ui::MsgKind::Warning},
        {"DBEdit11", "99", "98", "Funcionário Inexistente !", ui::MsgKind::Error},
        {"edtOrdemServico", "2", "99", "Ordem de Serviço Inexistente ou Encerrada!", ui::MsgKind::Error},
        {"DBEdit2", "101", "106", blocked, ui::MsgKind::Error},
        {"DBEdit14", "9999", "9998", "Empenho Inexistente !", ui::MsgKind::Error},
        {"DBEdit12", "99", "98", "Objeto de Custo Inexistente !", ui::MsgKind::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            QTest::mouseClick(e->AdrockDBRadioGroup1->findChild<QRadioButton*>("AdrockDBRadioGroup1_1"),
                              Qt::LeftButton);
            field("CODIGO_MATERIAL").setAsInteger(102);
            auto* edit = e->findChild<QLineEdit*>(QString::fromLatin1(c.field));
            ASSERT_NE(edit, nullptr);
            focus(edit);
            typeAndTab(edit, QString::fromLatin1(c.first));
            EXPECT_EQ(e->focusWidget(), edit);
            EXPECT_EQ(answers.seen.size(), 1);
            QApplication::setActiveWindow(nullptr);  // what the X server leaves after the message
            typeAndTab(edit, QString::fromLatin1(c.second));
            EXPECT_EQ(e->focusWidget(), edit);
            EXPECT_EQ(answers.seen.size(), 2);
        });
        answers.answer(c.message, c.kind, "OK").answer(c.message, c.kind, "OK");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

// ---------------------------------------------------------------- locked records

// An approved request, and any request of a user without the right to change, is written by no path:
// not by the shortcut or the menu item of a disabled "&Grava", nor by "+" of "Anexos" (its button,
// its menu item, its handler), nor by "&Novo", which starts a new request without writing this one.
TEST_F(RequestPaths, ALockedOrViewOnlyRequestIsWrittenByNoPath) {
    struct Path {
        const char* what;
        std::function<void(Editor*)> take;
        bool newRequest;  // the path leaves a new request in the window
    };
    const Path paths[] = {
        {"Ctrl+S", [](Editor* e) { press(e, Qt::Key_S, Qt::ControlModifier); }, false},
        {"the menu item", [](Editor* e) { e->Grava1->click(); }, false},
        {"the button", [](Editor* e) { e->B_Grava->click(); }, false},
        {"+ of Anexos",
         [](Editor* e) {
             e->PageControl1->setCurrentWidget(e->Anexos);
             QTest::mouseClick(e->B_AdicionaAnexo, Qt::LeftButton);
         },
         false},
        {"the menu item of +", [](Editor* e) { e->Adiciona1->click(); }, false},
        {"the handler of +", [](Editor* e) { e->B_AdicionaAnexoClick(); }, false},
        {"Ins", [](Editor* e) { press(e, Qt::Key_Insert); }, true},
    };
    addRequest(5, "S", 0, 102, 2);
    addRequest(6, "P", 0, 102, 2);
    for (const bool viewOnly : {false, true}) {
        if (viewOnly)
            exec(R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_UPDATE)
                    VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))");
        const int numero = viewOnly ? 6 : 5;
        for (const Path& path : paths) {
            if (viewOnly && path.newRequest) continue;  // "&Novo" is locked too
            SCOPED_TRACE(std::string(viewOnly ? "view-only, " : "approved, ") + path.what);
            const QString other = openOther("ANA");
            DialogAnswerer answers;
            altera(
                numero, answers,
                [&](Editor* e) {
                    QApplication::processEvents();
                    // Purchasing starts a process on it meanwhile.
                    db::Query process(other);
                    process.sql().setText(
                        QStringLiteral("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET NUMERO_PROCESSO = 77 WHERE "
                                       "NUMERO_SOLICITACAO = %1")
                            .arg(numero));
                    process.execSQL();
                    if (viewOnly) field("MARCA").setAsString("Acme");  // typing stays possible
                    path.take(e);
                    EXPECT_TRUE(e->isVisible());
                    EXPECT_EQ(browser()->MainTable.state(),
                              path.newRequest ? db::DatasetState::Insert : db::DatasetState::Edit);
                    if (path.newRequest) {
                        press(e, Qt::Key_Escape);
                    } else {
                        e->hide();
                    }
                },
                [&](DialogAnswerer& a) {
                    if (path.newRequest) a.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
                });
            EXPECT_TRUE(answers.done());
            EXPECT_EQ(stored("NUMERO_PROCESSO", numero).toInt(), 77);
            EXPECT_TRUE(stored("MARCA", numero).isNull());
            EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(), 2);
            run(QStringLiteral("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET NUMERO_PROCESSO = 0 WHERE "
                               "NUMERO_SOLICITACAO = %1")
                    .arg(numero));
        }
    }
}

// ---------------------------------------------------------------- an empty list

// A double click on an empty list opens nothing and draws no number, whatever the user may do.
TEST_F(RequestPaths, ADoubleClickOnAnEmptyListDoesNothing) {
    for (const bool noInsert : {false, true}) {
        SCOPED_TRACE(noInsert ? "NO_INSERT 1" : "NO_INSERT 0");
        if (noInsert)
            exec(R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_INSERT)
                    VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))");
        Browser* b = showBrowser();
        ASSERT_TRUE(b->MainTable.isEmpty());
        EXPECT_FALSE(b->B_Altera->isEnabled());
        const qint64 next =
            value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL").toLongLong() + 1;
        DialogAnswerer answers;  // an editor opening would be an unexpected window
        ui::GridTableView* grid = b->cxGridPrincipalDBTV;
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
        QApplication::processEvents();
        EXPECT_FALSE(b->editor()->isVisible());
        EXPECT_EQ(b->MainTable.state(), db::DatasetState::Browse);
        EXPECT_EQ(value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL").toLongLong(), next);
    }
}

// ---------------------------------------------------------------- two sessions

// Two users on one request: what the second one does between the first one's reading and saving
// (or deleting) is never overwritten. The first one is told and keeps what he typed; a change of a
// column that the save keeps as stored (the approval) is no change.
TEST_F(RequestPaths, ASaveOrDeleteMeetsTheRequestAsReadOrIsRefused) {
    struct Case {
        const char* what;
        const char* meanwhile;  // the other session, between the list's read and the save or delete
        bool deleting;          // the first user deletes instead of changing
        bool refused;
        const char* marca;  // MARCA stored at the end, or nullptr when the request is gone
    };
    const Case cases[] = {
        {"change, change",
         "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET MARCA = 'Outra' WHERE NUMERO_SOLICITACAO = 5", false, true,
         "Outra"},
        {"change, delete", "DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5", false,
         true, nullptr},
        {"delete, change",
         "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = 9 WHERE NUMERO_SOLICITACAO = 5", true, true,
         "Velha"},
        {"change, an update that changes nothing",
         "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET MARCA = MARCA WHERE NUMERO_SOLICITACAO = 5", false, false,
         "Acme"},
        {"change, an approval",
         "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S' WHERE NUMERO_SOLICITACAO = 5", false, false,
         "Acme"},
        {"delete, nothing", nullptr, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run("DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA");
        addRequest(5, "P", {}, 102, 2);
        run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET MARCA = 'Velha', CODIGO_EMPENHO = 3102");
        const QString other = openOther("ANA");
        auto meanwhile = [&] {
            if (!c.meanwhile) return;
            db::Query q(other);
            q.sql().setText(QString::fromLatin1(c.meanwhile));
            q.execSQL();
        };
        browser()->B_Localiza->click();
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        DialogAnswerer answers;
        if (c.deleting) {
            meanwhile();
            answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, "&Sim");
            if (c.refused) answers.answer(kAlterada, ui::MsgKind::Warning, "OK");
            QTest::mouseClick(browser()->B_Exclui, Qt::LeftButton);
            // Refused, the request stays in the list and can be acted on.
            EXPECT_EQ(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}), c.refused);
            EXPECT_EQ(browser()->B_Exclui->isEnabled(), c.refused);
        } else {
            whenEditorShows(answers, [&](Editor* e) {
                field("MARCA").setAsString("Acme");
                focus(e->DBEdit5);
                meanwhile();
                press(e, Qt::Key_S, Qt::ControlModifier);
                EXPECT_EQ(e->isVisible(), c.refused);
                if (!c.refused) return;
                EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Edit);
                EXPECT_EQ(field("MARCA").asString(), "Acme");  // the typing stays
                e->hide();
            });
            if (c.refused) answers.answer(kAlterada, ui::MsgKind::Warning, "OK");
            browser()->B_Altera->click();
        }
        EXPECT_TRUE(answers.done());
        if (c.marca)
            EXPECT_EQ(stored("MARCA", 5).toString(), c.marca);
        else
            EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(), 0);
    }
}

// A save that meets the request's row held by another session (a save of its own not yet ended)
// waits a bounded time, then says the request is in use, keeps what the user typed and writes
// nothing; once the other session is done, the same save goes through.
TEST_F(RequestPaths, ASaveMeetingTheRequestHeldByAnotherSessionSaysItIsInUseAndKeepsTheTyping) {
    addRequest(5, "P", {}, 102, 2);
    run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET CODIGO_EMPENHO = 3102");
    // A short wait of the host's own, which the library keeps.
    if (onPostgres())
        PQclear(PQexec(static_cast<PGconn*>(hostHandle()), "SET lock_timeout = '300ms'"));
    else
        sqlite3_busy_timeout(static_cast<sqlite3*>(hostHandle()), 300);
    const QString other = openOther("ANA");
    db::Database* holder = db::Database::find(other);
    ASSERT_NE(holder, nullptr);
    const QString emUso = QStringLiteral(
        "Esta solicitação está em uso por outro usuário. Tente gravar novamente em alguns instantes.");
    DialogAnswerer answers;
    altera(
        5, answers,
        [&](Editor* e) {
            field("MARCA").setAsString("Acme");
            focus(e->DBEdit5);
            holder->startTransaction();
            db::Query hold(other);
            hold.sql().setText(
                "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET USO_INTERNO = 'revisão' WHERE NUMERO_SOLICITACAO = "
                "5");
            hold.execSQL();
            press(e, Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Edit);
            EXPECT_EQ(field("MARCA").asString(), "Acme");
            EXPECT_EQ(e->focusWidget(), e->DBEdit5);
            holder->rollback();
            focus(e->DBEdit5);
            press(e, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(e->isVisible());
        },
        [&](DialogAnswerer& a) { a.answer(emUso, ui::MsgKind::Warning, "OK"); });
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(stored("MARCA", 5).toString(), "Acme");
    EXPECT_TRUE(stored("USO_INTERNO", 5).isNull());
}

// The server ends a save's transaction to break a deadlock (or a conflict of serialization): the save
// runs again from the posted request, its rules not asked again, and only a conflict that lasts
// through every attempt reaches the user, in the user's language, with the typing kept and nothing
// written.
TEST_F(RequestPaths, ASaveEndedByTheServerToBreakADeadlockRunsAgainAndOnlyALastingOneIsSaid) {
    if (!onPostgres()) GTEST_SKIP() << "an embedded database has no deadlocks to break";
    addRequest(5, "P", {}, 102, 2);
    run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET CODIGO_EMPENHO = 3102");
    // The server's own error on the first `conflitos` writes of the request, counted by a sequence,
    // which no rollback takes back.
    auto* host = static_cast<PGconn*>(hostHandle());
    PGresult* setup = PQexec(host, R"(
        RESET ROLE;
        RESET SESSION AUTHORIZATION;
        CREATE TABLE kelmo_mat.teste_conflitos (conflitos integer, codigo text);
        CREATE SEQUENCE kelmo_mat.teste_escritas;
        GRANT ALL ON kelmo_mat.teste_conflitos TO PUBLIC;
        GRANT SELECT ON kelmo_mat.teste_escritas TO PUBLIC;
        CREATE FUNCTION kelmo_mat.teste_conflito() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
        DECLARE c record;
        BEGIN
            SELECT * INTO c FROM kelmo_mat.teste_conflitos;
            IF nextval('kelmo_mat.teste_escritas') <= c.conflitos THEN
                RAISE EXCEPTION 'conflict of the test' USING ERRCODE = c.codigo;
            END IF;
            RETURN NEW;
        END $$;
        CREATE TRIGGER teste_conflito BEFORE UPDATE ON kelmo_mat.solicitacao_compra
            FOR EACH ROW EXECUTE FUNCTION kelmo_mat.teste_conflito();)");
    ASSERT_EQ(PQresultStatus(setup), PGRES_COMMAND_OK) << PQresultErrorMessage(setup);
    PQclear(setup);
    login("ANA");
    auto writes = [&] {
        PGresult* r =
            PQexec(host, "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM kelmo_mat.teste_escritas");
        const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        return n;
    };
    struct Case {
        int conflitos;
        const char* codigo;
        int attempts;
        bool saved;
    };
    const Case cases[] = {{1, "40P01", 2, true}, {2, "40001", 3, true}, {5, "40P01", 3, false}};
    const QString retry = db::causeMessage(db::ErrorCause::Retryable);
    int before = 0;
    int marca = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conflitos);
        run("DELETE FROM KELMO_MAT.TESTE_CONFLITOS");
        run("INSERT INTO KELMO_MAT.TESTE_CONFLITOS VALUES (:c, :codigo)",
            {{"c", before + c.conflitos}, {"codigo", c.codigo}});
        const QString typed = QStringLiteral("Acme %1").arg(++marca);
        errors.clear();
        DialogAnswerer answers;
        altera(5, answers, [&](Editor* e) {
            field("MARCA").setAsString(typed);
            focus(e->DBEdit5);
            press(e, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(e->isVisible(), !c.saved);
            if (!c.saved) {
                EXPECT_EQ(errors, QStringList{retry});
                EXPECT_EQ(field("MARCA").asString(), typed);
                e->hide();
            }
        });
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(!c.saved || errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_EQ(writes() - before, c.attempts);
        EXPECT_EQ(stored("MARCA", 5).toString(), c.saved ? typed : QStringLiteral("Acme 2"));
        before = writes();
    }
    errors.clear();
}

// The server ends the session (it went away, or an administrator ended it) while the browser and the
// editor are open: saving, opening the editor and "&Localiza" each say so once in the user's
// language, nothing is half-written, and the windows work again on the connection the host attaches
// next.
TEST_F(RequestPaths, ALostConnectionIsSaidOnceAndTheWindowsWorkOnTheNextOne) {
    if (!onPostgres()) GTEST_SKIP() << "an embedded database has no connection to lose";
    addRequest(5, "P", {}, 102, 2);
    const QString other = openOther();
    const QString lost = db::causeMessage(db::ErrorCause::ConnectionLost);
    DialogAnswerer answers;
    altera(5, answers, [&](Editor* e) {
        field("MARCA").setAsString("Acme");
        focus(e->DBEdit5);
        db::Query end(other);
        end.sql().setText("SELECT PG_TERMINATE_BACKEND(:pid) FROM DUAL");
        end.paramByName("pid").setAsInteger(PQbackendPID(static_cast<PGconn*>(hostHandle())));
        end.open();
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(field("MARCA").asString(), "Acme");  // the typing stays
        EXPECT_EQ(errors, QStringList{lost});
        e->hide();
    });
    EXPECT_TRUE(answers.done());
    QTest::mouseClick(browser()->B_Altera, Qt::LeftButton);  // opening the editor
    EXPECT_EQ(errors, QStringList({lost, lost}));
    EXPECT_FALSE(editor()->isVisible());
    QTest::mouseClick(browser()->B_Localiza, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({lost, lost, lost}));
    errors.clear();

    // The host attaches a new connection; the open browser works on it.
    reopenHostConnection();
    database.attach(QStringLiteral("POSTGRESQL"), hostHandle());
    login("ANA");
    run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
    browser()->B_Localiza->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
    EXPECT_TRUE(stored("MARCA", 5).isNull());  // nothing of the broken save
}

// A request saved in the window (by "+" of "Anexos", which keeps it open) and saved again is no
// change of another user: the row read back after the first save is what the second one meets.
TEST_F(RequestPaths, ARequestSavedTwiceInOneOpeningIsNoChangeOfAnotherUser) {
    // Its purchases need confirming: saved, it waits for approval and stays open to changes.
    run("UPDATE KELMO_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 3 WHERE CODIGO_MATERIAL = 102");
    DialogAnswerer answers;
    qint64 numero = 0;
    whenEditorShows(answers, [&](Editor* e) {
        QTest::mouseClick(e->AdrockDBRadioGroup1->findChild<QRadioButton*>("AdrockDBRadioGroup1_1"),
                          Qt::LeftButton);
        fillDirectApplication(e);
        field("QUANTIDADE").setAsFloat(2.123456789);  // more decimals than the column keeps
        numero = field("NUMERO_SOLICITACAO").asInteger();
        e->OD_Anexos = [] { return QString(); };
        QTest::mouseClick(e->B_AdicionaAnexo, Qt::LeftButton);
        // Saved, the request is a stored one to the window.
        EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Edit);
        EXPECT_FALSE(e->AdrockDBRadioGroup1->isEnabled());
        EXPECT_TRUE(e->DBEdit7->isReadOnly());
        EXPECT_TRUE(e->DBEdit8->isReadOnly());
        EXPECT_EQ(field("CODIGO_USUARIO").asString(), "ANA");  // filled in by the database
        field("MARCA").setAsString("Acme");
        focus(e->DBEdit5);
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(e->isVisible());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(stored("MARCA", int(numero)).toString(), "Acme");
    EXPECT_EQ(stored("CODIGO_USUARIO", int(numero)).toString(), "ANA");
}

}  // namespace
