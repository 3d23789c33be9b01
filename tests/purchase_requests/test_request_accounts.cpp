/*
 * Checks how a purchase request gets its commitment (the account, in the unified chart) and the
 * cost object that depends on it: who may type it, which one a material presets, and which ones
 * are refused. A test first changes configuration or rows, then queues its steps and the expected
 * dialog answers in a DialogAnswerer, and last clicks the browser button that opens the editor.
 * The steps run during that click, so answers.done() is checked after it. Checks on a field run
 * when focus leaves it, which is why values are typed with a second widget to move on to.
 */
#include "RequestEditorFixture.h"

#include <QRadioButton>

using namespace testsupport;

namespace {

// Commitments 3101 (an account of the head office, so valid for its branch, company 2, with exactly
// one cost object), 3102 (company 2's, needing one of two cost objects), 3105 (company 2's, without
// cost object), 3103 (inactive) and 3104 (not financial). The stationery group is configured with
// 3101; the bearings group is not configured.
class RequestAccounts : public RequestEditorTest {
protected:
    // The base set-up has to come first: the UPDATE needs employee 7 and the account links need
    // cost object 50, and neither is inserted here. The permission is granted so that the
    // commitment field is open in the tests that type into it.
    void SetUp() override {
        RequestEditorTest::SetUp();
        exec(
            R"(UPDATE KELMO_RH.FUNCIONARIO SET ALTERAR_EMPENHO_SOLICIT_COMPRA = 1 WHERE CODIGO_FUNCIONARIO = 7;
                INSERT INTO KELMO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES
                    (51, 'Manutenção'), (52, 'Diretoria');
                INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES
                    (3101, 'Material de escritório', 1, 1), (3102, 'Manutenção predial', 1, 1),
                    (3103, 'Conta encerrada', 0, 1), (3104, 'Não financeiro', 1, 0), (3105, 'Serviços', 1, 1);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO,
                       DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES
                    (1, 1, 3101, '3.1.01', 'Material de escritório', 1),
                    (2, 2, 3102, '3.1.02', 'Manutenção predial', 1),
                    (3, 2, 3105, '3.1.05', 'Serviços', 0),
                    (4, 2, 3104, '3.1.04', 'Não financeiro', 0);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES
                    (1, 50), (2, 50), (2, 51);
                INSERT INTO KELMO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO,
                       CODIGO_OBJETO_CUSTO) VALUES (1, 1, 3101, 50))");
    }

    // Button names end in a zero-based index, so _1 is the second button, direct application,
    // which stores TIPO 2. Pending events are processed so that whatever the change sets off is
    // finished before the caller's next step.
    static void directApplication(Editor* e) {
        QTest::mouseClick(e->AdrockDBRadioGroup1->findChild<QRadioButton*>("AdrockDBRadioGroup1_1"),
                          Qt::LeftButton);
        QApplication::processEvents();
    }
};

// Reopens the editor after each change of the employee rows, so the permission has to be read
// again at every opening and not once per session.
TEST_F(RequestAccounts, OnlyAnEmployeeAllowedToChangeTheCommitmentMayTypeOrSearchIt) {
    struct Case {
        const char* what;
        const char* update;
        bool enabled;
    };
    // The cases share one database and nothing restores it between them. The one that clears
    // USERNAME therefore stands last: after it, no employee can be matched to the connected user
    // any more.
    const Case cases[] = {
        {"allowed", "UPDATE KELMO_RH.FUNCIONARIO SET ALTERAR_EMPENHO_SOLICIT_COMPRA = 1", true},
        {"not allowed", "UPDATE KELMO_RH.FUNCIONARIO SET ALTERAR_EMPENHO_SOLICIT_COMPRA = 0", false},
        {"no employee record", "UPDATE KELMO_RH.FUNCIONARIO SET USERNAME = NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(c.update);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            EXPECT_EQ(e->DBEdit14->isEnabled(), c.enabled);
            EXPECT_EQ(e->SpeedButton5->isEnabled(), c.enabled);
            EXPECT_EQ(e->Label15->isEnabled(), c.enabled);
            // The cost object field stays enabled in all three cases: the permission governs the
            // commitment, its search button and its label, not this field.
            EXPECT_TRUE(e->DBEdit12->isEnabled());
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

// Types three accounts one after the other into the same request, so that each also has to undo
// the state the one before it left in the cost object field.
TEST_F(RequestAccounts, TheUnifiedChartsAccountFillsClearsOrOpensTheCostObject) {
    config("PLANO_CONTAS_UNIFICADO", 1);
    // With no group configured, a cost object that appears can come only from the account's own
    // links in CONTA_CONTABIL_OBJETO_CUSTO.
    exec("DELETE FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO");
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        // The type comes before the material: 102 is a material of direct application and would be
        // refused while the request is still for stock.
        directApplication(e);
        enter(e->DBEdit2, "102", e->DBEdit3);
        // Exactly one cost object: filled and locked.
        enter(e->DBEdit14, "3101", e->DBEdit5);
        // 3101 is an account of company 1 while the request is for company 2. It is accepted as
        // the head office's, and its single link, to cost object 50, is filled in.
        EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), "Material de escritório");
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 50);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "Administração");
        EXPECT_TRUE(e->DBEdit12->isReadOnly());
        EXPECT_FALSE(e->SpeedButton4->isEnabled());
        // No cost object required: cleared and locked.
        enter(e->DBEdit14, "3105", e->DBEdit5);
        // 3105 has POSSUI_CENTRO_CUSTO 0. The 50 left by 3101 has to go, or the request would keep
        // a cost object that its account does not take.
        EXPECT_TRUE(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull());
        EXPECT_TRUE(field("DESC_OBJETO_CUSTO_ORCAMENTO").isNull());
        EXPECT_TRUE(e->DBEdit12->isReadOnly());
        // One of several: the user chooses.
        enter(e->DBEdit14, "3102", e->DBEdit5);
        // 3102 is linked to 50 and 51, so nothing can be decided for the user and the lock set by
        // 3105 is lifted.
        EXPECT_FALSE(e->DBEdit12->isReadOnly());
        EXPECT_TRUE(e->SpeedButton4->isEnabled());
        enter(e->DBEdit12, "51", e->DBEdit5);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "Manutenção");
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());

    // Once approved, an account of several cost objects keeps the one chosen.
    run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
        "DATA, "
        "CODIGO_MATERIAL, QUANTIDADE, APROVADO, TIPO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO_ORCAMENTO) "
        "VALUES (2024, 9, 2, SYSDATE - 1, 102, 1, 'S', 2, 3102, 51)");
    // The row was inserted behind the browser's back, so the search has to run before it can be
    // located in MainTable.
    browser()->B_Localiza->click();
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {9}));
    DialogAnswerer approved;
    whenEditorShows(approved, [&](Editor* e) {
        // On a new request 3102 leaves this field open, as shown above. Here the approval ('S')
        // wins over the account's rule, and loading the request must not replace the stored 51.
        EXPECT_TRUE(e->DBEdit12->isReadOnly());
        EXPECT_FALSE(e->SpeedButton4->isEnabled());
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 51);
    });
    browser()->B_Altera->click();
    EXPECT_TRUE(approved.done());
}

// Compares the commitment that leaving the material field presets. A null QVariant in a case means
// that nothing may be preset.
TEST_F(RequestAccounts, TheMaterialPresetsTheFirstAllowedAccountForStockAndTheOnlyOneForDirectApplication) {
    struct Case {
        const char* what;
        const char* setup;
        bool direct;
        const char* material;
        QVariant empenho;
    };
    // Material 100 belongs to the configured stationery group, so a stock request gets 3101, while
    // direct application gets nothing. For 102 several accounts are allowed and none is chosen,
    // until the deletes leave account 1 alone and 3101 becomes the one possible choice. Those
    // deletes last for the rest of the test, so their case stands at the end.
    const Case cases[] = {
        {"stock, configured group", "", false, "100", 3101},
        {"direct application, configured group", "", true, "100", QVariant()},
        {"direct application, several allowed", "", true, "102", QVariant()},
        {"direct application, only one allowed",
         "DELETE FROM KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO WHERE CODIGO_CONTA_CONTABIL <> 1;"
         "DELETE FROM KELMO_FIS.CONTA_CONTABIL WHERE CODIGO_CONTA_CONTABIL <> 1",
         true, "102", 3101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.setup) exec(c.setup);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            if (c.direct) directApplication(e);
            enter(e->DBEdit2, c.material, e->DBEdit3);
            EXPECT_EQ(field("CODIGO_EMPENHO").value(), c.empenho);
            // The commitment's exit names it for direct application only.
            EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(),
                      c.direct && !c.empenho.isNull() ? "Material de escritório" : "");
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

// A refusal keeps the typed code in the record, leaves the description null and holds the focus in
// the field, so the user can correct the code in place.
TEST_F(RequestAccounts, AnAccountTheGroupOrTheCompanyDoesNotAllowIsRefusedWithTheReason) {
    config("PLANO_CONTAS_UNIFICADO", 1);
    struct Case {
        const char* what;
        const char* setup;
        const char* material;
        const char* empenho;
        QString message;
    };
    // 3102 is a valid account of company 2, but the group of material 100 is configured with 3101
    // alone. 3104 has an account in company 2 and fails because it is not financial. In the last
    // case even 3102 is reported as unknown, since no account is left; its deletes would spoil the
    // other cases if they ran earlier.
    const Case cases[] = {
        {"the group allows other accounts", "", "100", "3102",
         "Conta contábil inválida para o material informado (Material: Papel A4).\n"
         "Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do "
         "grupo "
         "deste material(Grupo: Papelaria)."},
        {"not an allowed account of the company", "", "102", "3104",
         "Conta contábil inválida para esta empresa"},
        {"the company has no allowed account",
         "DELETE FROM KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO; "
         "DELETE FROM KELMO_FIS.CONTA_CONTABIL",
         "102", "3102", "Código conta contábil informado não existe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.setup) exec(c.setup);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            directApplication(e);
            enter(e->DBEdit2, c.material, e->DBEdit3);
            enter(e->DBEdit14, c.empenho, e->DBEdit5);
            EXPECT_EQ(e->focusWidget(), e->DBEdit14);
            EXPECT_TRUE(field("DESCRICAO_EMPENHO").isNull());
            EXPECT_EQ(field("CODIGO_EMPENHO").asString(), c.empenho);
        });
        // The warning appears while the editor's steps are running, so its answer is queued after
        // them and before the click.
        answers.answer(c.message, ui::MsgKind::Warning, "OK");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

// Follows one request from stock to direct application, where the same commitment field starts to
// be checked.
TEST_F(RequestAccounts, ACommitmentIsCheckedForDirectApplicationOnlyAndNeedsAMaterialFirst) {
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        // A stock request takes any commitment as typed.
        enter(e->DBEdit14, "9999", e->DBEdit5);
        EXPECT_EQ(field("CODIGO_EMPENHO").asInteger(), 9999);
        EXPECT_TRUE(field("DESCRICAO_EMPENHO").isNull());

        // Setting the type runs the commitment's check on the 9999 typed before. Without a
        // material it cannot be judged, so it is cleared and the focus goes to the material field.
        directApplication(e);  // the type change checks the commitment: no material yet
        EXPECT_TRUE(field("CODIGO_EMPENHO").isNull());
        EXPECT_EQ(e->focusWidget(), e->DBEdit2);
        enter(e->DBEdit2, "102", e->DBEdit3);
        // 9999 does not exist and 3103 is inactive, which gives two different messages. The second
        // code can be typed straight away because the first refusal left the focus in the field.
        for (const char* empenho : {"9999", "3103"}) enter(e->DBEdit14, empenho, e->DBEdit5);
        EXPECT_EQ(e->focusWidget(), e->DBEdit14);
        // Without the unified chart, the group's configured cost object comes with the commitment.
        exec(
            "INSERT INTO KELMO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO, "
            "CODIGO_OBJETO_CUSTO) VALUES (2, 1, 3105, 52)");
        // Material 102 is of family 2, group 1, the group just configured. The row was added with
        // the editor already open, so the configuration has to be read when the field is left.
        enter(e->DBEdit14, "3105", e->DBEdit5);
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 52);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "Diretoria");
    });
    // The answers stand in the order the messages come: the type change without a material, then
    // 9999, then 3103. The accepted 3105 raises none.
    answers.answer("Material deve ser informado antes de selecionar o empenho !", ui::MsgKind::Warning, "OK")
        .answer("Empenho Inexistente !", ui::MsgKind::Error, "OK")
        .answer("Empenho Desativado!!", ui::MsgKind::Warning, "OK");
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

// A quote in the user name must reach the search's SQL as data. The employee's own cost object is
// 51 and 52 is granted to him, while 50 is granted to employee 7 and must not be listed.
TEST_F(RequestAccounts, TheCostObjectSearchOfAUserWithAQuoteInTheNameListsThatUsersCostObjectsOnly) {
    if (onPostgres()) GTEST_SKIP() << "the host's PostgreSQL logins are plain names";
    exec(
        R"(INSERT INTO KELMO.USUARIO (USUARIO, NOME, CODIGO_EMPRESA, ATIVO) VALUES ('O''BRIEN', 'Sean', 2, 1);
            INSERT INTO KELMO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('O''BRIEN', 2);
            INSERT INTO KELMO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO)
                VALUES (9, 'Sean O''Brien', 'o''brien', 2, 51);
            INSERT INTO KELMO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (52, 9), (50, 7))");
    login("O'BRIEN");
    // The screen is set after the login so that it applies to the session of the new user.
    run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        focus(e->DBEdit12);
        press(e, Qt::Key_F3);
    });
    answers.onWindow("F_PesquisaGlobal5", [](QWidget* w) {
        QStringList codes;
        db::Query& q = lookup::F_PesquisaGlobal5->Query;
        for (q.first(); !q.eof(); q.next()) codes << q.field(0).asString();
        // Sorted because the test is about which cost objects are listed, not about their order.
        codes.sort();
        EXPECT_EQ(codes, QStringList({"51", "52"}));
        w->close();
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

}  // namespace
