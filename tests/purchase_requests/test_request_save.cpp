#include "RequestEditorFixture.h"

#include "support/FaultyDriver.h"

#include <QRadioButton>

using namespace testsupport;

namespace {

// What saving asks for, with the other materials' default units and the commitments and accounts of
// company 2.
class SaveRules : public RequestEditorTest {
protected:
    void SetUp() override {
        RequestEditorTest::SetUp();
        savableRequests();
        directApplications();
    }

    int requests() { return value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(); }

    // The two ways a new request is saved: Ctrl+S with the page "Geral" current, and "+" of the page
    // "Anexos", which saves the request before it asks for a file (cancelled here).
    enum class SavePath { CtrlSOnGeral, AddOnAnexos };
    static const char* name(SavePath path) {
        return path == SavePath::CtrlSOnGeral ? "Ctrl+S on Geral" : "+ on Anexos";
    }
    // Saves by `path`; returns the control that had the focus just before.
    static QWidget* save(Editor* e, SavePath path) {
        if (path == SavePath::AddOnAnexos) {
            e->OD_Anexos = [] { return QString(); };
            e->PageControl1->setCurrentWidget(e->Anexos);
            QApplication::processEvents();
        }
        QWidget* before = e->focusWidget();
        if (path == SavePath::CtrlSOnGeral)
            press(e, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(e->B_AdicionaAnexo, Qt::LeftButton);
        return before;
    }
    // After a refusal: the control named has the focus, on its page; without one the focus stayed.
    static void expectFocus(Editor* e, const char* focused, QWidget* before) {
        if (!*focused) {
            EXPECT_EQ(e->focusWidget(), before);
            return;
        }
        ASSERT_NE(e->focusWidget(), nullptr);
        EXPECT_EQ(e->focusWidget()->objectName(), QString::fromLatin1(focused));
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TabSheet1);
    }
    QVariant stored(const char* column, int numero) {
        return value(
            QStringLiteral("SELECT %1 FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :n")
                .arg(QLatin1String(column)),
            {{"n", numero}});
    }
};

// ---------------------------------------------------------------- refusals

TEST_F(SaveRules, EachRuleRefusesWithItsMessageFocusesItsFieldAndSavesNothing) {
    struct Case {
        const char* what;
        const char* setup;  // Oracle SQL run before the editor opens, and what undoes it after
        const char* undo;
        std::function<void(SaveRules&)> change;
        QString message;
        ui::MsgKind kind;
        const char* focused;  // the control focused after the refusal; empty: the focus stays
    };
    auto set = [](const char* name, QVariant v) {
        return [name, v](SaveRules& t) { t.field(name).setValue(v); };
    };
    const QString grupoDesativado = QStringLiteral(
        "Não será possível comprar este material, pois o grupo do mesmo está desativado! \n"
        "(FAMILIA = 2 - Manutenção; GRUPO = 1 - Rolamentos)");
    const Case cases[] = {
        {"material not in a warehouse of the user's companies, stock per warehouse",
         "UPDATE KELMO.CONFIG_KELMO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 1",
         "UPDATE KELMO.CONFIG_KELMO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0", set("CODIGO_ALMOXARIFADO", 11),
         "Material não pertence ao almoxarifado informado, verifique!", ui::MsgKind::Information, "DBEdit2"},
        {"warehouse of another company", "", "", set("CODIGO_EMPRESA", 1),
         "O Almoxarifado deve pertencer a Empresa selecionada !", ui::MsgKind::Error, ""},
        {"blocked material",
         "INSERT INTO KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, "
         "CODIGO_MATERIAL, DATA, TIPO) VALUES (9, 102, SYSDATE, 'B')",
         "DELETE FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL WHERE ID_HISTORICO_BLOQUEIO_MATERIAL = 9",
         {},
         "Não é possível realizar esta operação com um material bloqueado !",
         ui::MsgKind::Error,
         "DBEdit2"},
        {"a group the user may not request", "", "", set("CODIGO_MATERIAL", 105),
         "Material inexistente ou não permitido!", ui::MsgKind::Error, "DBEdit2"},
        {"inactive group",
         "UPDATE KELMO_MAT.GRUPO SET ATIVO = 0 WHERE CODIGO_FAMILIA = 2 AND CODIGO_GRUPO = 1",
         "UPDATE KELMO_MAT.GRUPO SET ATIVO = 1",
         {},
         grupoDesativado,
         ui::MsgKind::Error,
         "DBEdit2"},
        {"direct application on a stock request", "", "", set("TIPO", 1),
         "Material imcompatível com o tipo de solicitação\nPara o tipo de soliticação:\n1) ESTOQUE: somente "
         "serão "
         "aceitos materiais de estoque\n2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de "
         "aplicação "
         "direta",
         ui::MsgKind::Error, "DBEdit2"},
        {"no default unit",
         "DELETE FROM KELMO_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 102",
         "INSERT INTO KELMO_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, "
         "FATOR_CONVERSAO, "
         "UNIDADE_DEFAULT) VALUES (102, 'UN', 1, 1)",
         {},
         "ATENÇÃO: Este material não possui uma unidade conversão default !",
         ui::MsgKind::Error,
         "DBEdit2"},
        {"never seen by purchasing",
         "UPDATE KELMO_MAT.MATERIAL SET DATA_VISTO = NULL",
         "UPDATE KELMO_MAT.MATERIAL SET DATA_VISTO = TO_DATE('01/01/2024', 'DD/MM/YYYY')",
         {},
         "ATENÇÃO: Este material não está liberado para compra.\nPor favor entre em contato com o "
         "Departamento de "
         "Compras.",
         ui::MsgKind::Error,
         "DBEdit2"},
        {"identification without purchase",
         "UPDATE KELMO_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 2",
         "UPDATE KELMO_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 1",
         {},
         "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ",
         ui::MsgKind::Error,
         "DBEdit2"},
        {"a cost object the user may not use", "", "", set("CODIGO_OBJETO_CUSTO_ORCAMENTO", 52),
         "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !",
         ui::MsgKind::Error, "DBEdit12"},
        {"no quantity", "", "", set("QUANTIDADE", 0), "A quantidade deve ser maior ZERO !",
         ui::MsgKind::Error, "DBEdit3"},
        {"no commitment", "", "", set("CODIGO_EMPENHO", QVariant()), "É necessário informar o Empenho !",
         ui::MsgKind::Error, "DBEdit14"},
        {"no requester", "", "", set("CODIGO_FUNCIONARIO", QVariant()), "Precisa digitar Solicitante !",
         ui::MsgKind::Error, "DBEdit11"},
        {"no stock record in the warehouse", "", "", set("CODIGO_ALMOXARIFADO", 12),
         "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!",
         ui::MsgKind::Error, "DBEdit13"},
        {"delivery before the request", "", "",
         [](SaveRules& t) {
             t.field("DATA").setAsDateTime(db::makeDateTime(QDate(2024, 3, 10), QTime(9, 30)));
             t.field("PREVISAO_ENTREGA").setAsDateTime(db::makeDateTime(QDate(2024, 3, 9)));
         },
         "A data de solicitação (10/03/2024)\nnão pode ser maior do que a\ndata prevista para entrega "
         "(09/03/2024).",
         ui::MsgKind::Warning, "AdrockDBDateTimeEdit2"},
    };
    for (const Case& c : cases) {
        for (const SavePath path : {SavePath::CtrlSOnGeral, SavePath::AddOnAnexos}) {
            SCOPED_TRACE(std::string(c.what) + ", " + name(path));
            if (*c.setup) exec(c.setup);
            DialogAnswerer answers;
            whenEditorShows(answers, [&](Editor* e) {
                fillDirectApplication(e);
                if (c.change) c.change(*this);
                QWidget* before = save(e, path);
                EXPECT_TRUE(e->isVisible());
                EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Insert);
                expectFocus(e, c.focused, before);
            });
            answers.answer(c.message, c.kind, "OK");
            browser()->B_Novo->click();
            EXPECT_TRUE(answers.done());
            EXPECT_EQ(requests(), 0);
            if (*c.undo) exec(c.undo);
        }
    }
}

TEST_F(SaveRules, TheUnifiedChartChecksTheCostObjectAndTheAccountOfTheFinancialModule) {
    config("PLANO_CONTAS_UNIFICADO", 1);
    struct Case {
        const char* what;
        const char* setup;
        QVariant empenho, objeto;
        QString message;
        const char* focused;
    };
    const Case cases[] = {
        {"an account needing a cost object, and none for the user",
         "UPDATE KELMO_RH.FUNCIONARIO SET CODIGO_OBJETO_CUSTO = NULL", 3102, QVariant(),
         "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!", "DBEdit12"},
        {"a cost object the account does not allow",
         "INSERT INTO KELMO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES "
         "(52, 7), "
         "(50, 7)",
         3102, 52, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
         "DBEdit12"},
        {"an account the financial module does not see", "", 3104, 50,
         "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro "
         "de Plano "
         "de Contas! ",
         "DBEdit14"},
        {"no account", "", QVariant(), 50, "É necessário informar a Conta contábil!", "DBEdit14"},
    };
    for (const Case& c : cases) {
        if (*c.setup) exec(c.setup);
        for (const SavePath path : {SavePath::CtrlSOnGeral, SavePath::AddOnAnexos}) {
            SCOPED_TRACE(std::string(c.what) + ", " + name(path));
            DialogAnswerer answers;
            whenEditorShows(answers, [&](Editor* e) {
                QTest::mouseClick(e->AdrockDBRadioGroup1->findChild<QRadioButton*>("AdrockDBRadioGroup1_1"),
                                  Qt::LeftButton);
                fillDirectApplication(e);
                field("CODIGO_EMPENHO").setValue(c.empenho);
                field("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(c.objeto);
                QWidget* before = save(e, path);
                EXPECT_TRUE(e->isVisible());
                expectFocus(e, c.focused, before);
            });
            answers.answer(c.message, ui::MsgKind::Error, "OK");
            browser()->B_Novo->click();
            EXPECT_TRUE(answers.done());
            EXPECT_EQ(requests(), 0);
        }
    }
}

TEST_F(SaveRules, ATypedValueNotYetLeftIsCheckedOnceBeforeTheSave) {
    struct Case {
        const char* field;
        const char* text;
        QString message;
        ui::MsgKind kind;
    };
    const Case cases[] = {
        {"DBEdit11", "99", "Funcionário Inexistente !", ui::MsgKind::Error},
        {"DBEdit13", "11", "Almoxarifado inexistente ou não pertence a empresa selecionada!",
         ui::MsgKind::Warning},
        {"DBEdit14", "9999", "Empenho Inexistente !", ui::MsgKind::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            QTest::mouseClick(e->AdrockDBRadioGroup1->findChild<QRadioButton*>("AdrockDBRadioGroup1_1"),
                              Qt::LeftButton);
            fillDirectApplication(e);
            auto* edit = e->findChild<QLineEdit*>(QString::fromLatin1(c.field));
            retype(edit, c.text);
            press(e, Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->focusWidget(), edit);
        });
        answers.answer(c.message, c.kind, "OK");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.seen, QStringList{c.message});
        EXPECT_EQ(requests(), 0);
    }
}

// ---------------------------------------------------------------- saving

TEST_F(SaveRules, AStockRequestIsSavedApprovedAndChargedToItsGroupsAccountAndWarehousesCostObject) {
    for (int i = 0; i < 120; ++i) addRequest(1000 + i, "S", {}, 104);  // a list longer than a screen
    browser()->B_Localiza->click();
    ASSERT_FALSE(browser()->MainTable.allRowsRead());
    const QDate hoje = session::DataHoraServidor().date();
    qint64 numero = 0;
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        numero = field("NUMERO_SOLICITACAO").asInteger();
        enter(e->DBEdit13, "10", e->DBEdit5);
        enter(e->DBEdit2, "100", e->DBEdit3);
        enter(e->DBEdit3, "5", e->DBEdit5);
        e->B_Grava->click();
        EXPECT_FALSE(e->isVisible());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
    ASSERT_EQ(requests(), 121);
    EXPECT_EQ(stored("APROVADO", numero).toString(), "S");
    EXPECT_EQ(db::variantToDateTime(stored("DATA_APROVACAO", numero)), db::makeDateTime(hoje));
    EXPECT_EQ(stored("CODIGO_UNIDADE_MEDIDA", numero).toString(), "CX");
    EXPECT_EQ(stored("CODIGO_EMPENHO", numero).toInt(), 3101);
    EXPECT_EQ(stored("CODIGO_OBJETO_CUSTO_ORCAMENTO", numero).toInt(), 50);
    EXPECT_EQ(stored("CODIGO_OBJETO_CUSTO", numero).toInt(), 50);
    EXPECT_EQ(stored("QUANTIDADE", numero).toDouble(), 5);

    // The list shows it once, on its own row, green as approved; the grid still shows a screen.
    db::Query& lista = browser()->MainTable;
    EXPECT_EQ(lista.state(), db::DatasetState::Browse);
    EXPECT_EQ(lista.fieldByName("NUMERO_SOLICITACAO").asInteger(), numero);
    // Its row shows what a new search would: the key and the origin the database gave it, and the
    // names beside its codes.
    EXPECT_EQ(lista.fieldByName("ID_SOLICITACAO_COMPRA").asInteger(),
              stored("ID_SOLICITACAO_COMPRA", numero).toLongLong());
    EXPECT_FALSE(lista.fieldByName("ID_SOLICITACAO_COMPRA").isNull());
    EXPECT_EQ(lista.fieldByName("DESCRICAO_ORIGIEM").asString(),
              value("SELECT O.DESCRICAO FROM KELMO_MAT.ORIGEM_SOLICITACAO O JOIN KELMO_MAT.SOLICITACAO_COMPRA S ON "
                    "S.ORIGEM = O.CODIGO_ORIGEM WHERE S.NUMERO_SOLICITACAO = :n",
                    {{"n", numero}})
                  .toString());
    EXPECT_FALSE(lista.fieldByName("DESCRICAO_ORIGIEM").asString().isEmpty());
    EXPECT_EQ(lista.fieldByName("NOME_ALMOXARIFADO").asString(), "Central");
    ui::GridTableView* grid = browser()->cxGridPrincipalDBTV;
    const int row = grid->currentRow();
    EXPECT_EQ(grid->value(row, "NUMERO_SOLICITACAO").toLongLong(), numero);
    EXPECT_LT(grid->rowCount(), 121);
    int seen = 0;
    for (lista.first(); !lista.eof(); lista.next())
        seen += lista.fieldByName("NUMERO_SOLICITACAO").asInteger() == numero;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(lista.recordCount(), 121);
    lista.last();  // the request's row is no longer the selected one
    ui::GridDrawCell cell;
    cell.dataset = &lista;
    cell.row = grid->dataRow(row);
    cell.column = &grid->column(0);
    grid->drawCell(cell, row, 0);
    EXPECT_FALSE(cell.selected);
    EXPECT_EQ(cell.textColor, QColor(0x00, 0x80, 0x00));
}

TEST_F(SaveRules, ADirectApplicationRequestWaitsForApprovalWhenItsPurchasesNeedConfirming) {
    for (int confirma : {0, 1}) {
        SCOPED_TRACE(confirma);
        exec(QStringLiteral(
                 "UPDATE KELMO_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = %1 WHERE CODIGO_MATERIAL = 102")
                 .arg(confirma ? 3 : 1));
        qint64 numero = 0;
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            numero = field("NUMERO_SOLICITACAO").asInteger();
            fillDirectApplication(e);
            // Equal dates pass.
            field("PREVISAO_ENTREGA").setAsDateTime(db::makeDateTime(field("DATA").asDateTime().date()));
            press(e, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(e->isVisible());
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(stored("APROVADO", numero).toString(), confirma ? "P" : "S");
        EXPECT_EQ(stored("DATA_APROVACAO", numero).isNull(), confirma == 1);
        EXPECT_EQ(stored("CODIGO_EMPENHO", numero).toInt(), 3102);
        EXPECT_EQ(stored("CODIGO_UNIDADE_MEDIDA", numero).toString(), "UN");
    }
}

TEST_F(SaveRules, PendingRequestsAreQuestionedForNewRequestsOnly) {
    addRequest(1, "P", {}, 102, 2);  // pending requests of material 102
    addRequest(2, "P", {}, 102, 2);
    for (const char* answer : {"&Não", "&Sim"}) {
        SCOPED_TRACE(answer);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            fillDirectApplication(e);
            e->atualiza_painel_estoque(102);
            press(e, Qt::Key_S, Qt::ControlModifier);
        });
        answers.answer(
            "Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente "
            "deseja continuar? ",
            ui::MsgKind::Confirmation, answer);
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(requests(), 3);

    // A change of an existing request is never asked.
    browser()->B_Localiza->click();
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {1}));
    DialogAnswerer change;
    whenEditorShows(change, [&](Editor* e) {
        EXPECT_NE(e->stSolicitacoesPendentes->text(), "0,00");
        fillDirectApplication(e);
        field("QUANTIDADE").setAsFloat(7);
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(e->isVisible());
    });
    browser()->B_Altera->click();
    EXPECT_TRUE(change.done());
    EXPECT_EQ(stored("QUANTIDADE", 1).toDouble(), 7);
}

TEST_F(SaveRules, AnApprovalMadeElsewhereWhileTheEditorIsOpenIsKept) {
    addRequest(5, "P", {}, 102, 2);
    browser()->B_Localiza->click();
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
    const QString approver = openOther("ANA");
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        fillDirectApplication(e);
        db::Query approve(approver);
        approve.sql().setText(
            "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S' WHERE NUMERO_SOLICITACAO = 5");
        approve.execSQL();
        field("MARCA").setAsString("Acme");
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(e->isVisible());
    });
    browser()->B_Altera->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(stored("APROVADO", 5).toString(), "S");
    EXPECT_EQ(stored("MARCA", 5).toString(), "Acme");
}

// ---------------------------------------------------------------- failures on the way

// Every statement of a save, and then of a delete, fails in turn: the database keeps exactly what it
// held, the editor stays on the record, and the next save goes through.
TEST_F(SaveRules, AFailureAtAnyStatementOfASaveOrADeleteLeavesTheDatabaseAsItWas) {
    addRequest(5, "P", {}, 102, 2);
    exec(R"(INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
                   NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES (1, 2024, 5, 'cotacao.pdf'), (2, 2024, 5, 'foto.jpg'))");
    FaultyDriver::registerFor(engine());
    database.close();
    database.attach(FaultyDriver::kName, hostHandle());
    browser()->B_Localiza->click();
    auto snapshot = [&] {
        return QStringList{
            value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toString(),
            value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS").toString(),
            value("SELECT MARCA FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5").toString(),
            value("SELECT APROVADO FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5")
                .toString()};
    };
    const QStringList before = snapshot();

    // How many statements a save of the change runs.
    int statements = 0;
    {
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            fillDirectApplication(e);
            field("MARCA").setAsString("Acme");
            FaultyDriver::arm(-1);
            e->Grava();
            statements = FaultyDriver::count();
            FaultyDriver::disarm();
            e->Cancela();
            run("UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET MARCA = NULL, APROVADO = 'P' WHERE "
                "NUMERO_SOLICITACAO = 5");
        });
        browser()->B_Altera->click();
    }
    ASSERT_GT(statements, 10);
    browser()->B_Localiza->click();
    for (int n = 1; n <= statements; ++n) {
        SCOPED_TRACE(QStringLiteral("save failing at statement %1").arg(n).toStdString());
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            fillDirectApplication(e);
            field("MARCA").setAsString("Acme");
            FaultyDriver::arm(n);
            EXPECT_THROW(e->Grava(), db::DatabaseError);
            FaultyDriver::disarm();
            EXPECT_TRUE(e->isVisible());
            EXPECT_TRUE(browser()->MainTable.editing());
            EXPECT_EQ(field("MARCA").asString(), "Acme");
            EXPECT_EQ(snapshot(), before);
        });
        browser()->B_Altera->click();
        EXPECT_TRUE(answers.done());
    }
    // The next save goes through.
    {
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            fillDirectApplication(e);
            field("MARCA").setAsString("Acme");
            e->B_Grava->click();
        });
        browser()->B_Altera->click();
        EXPECT_EQ(
            value("SELECT MARCA FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5").toString(),
            "Acme");
    }

    const QStringList saved = snapshot();
    {
        DialogAnswerer answers;
        answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, "&Sim");
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        FaultyDriver::arm(-1);
        browser()->B_Exclui->click();
        statements = FaultyDriver::count();
        FaultyDriver::disarm();
    }
    ASSERT_GE(statements, 2);  // the attachments, then the request
    // Put the request and its attachments back for the failing deletes.
    run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
        "DATA, "
        "CODIGO_MATERIAL, QUANTIDADE, APROVADO, TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, MARCA) "
        "VALUES (2024, 5, 2, SYSDATE - 1, 102, 2, 'P', 2, 10, 7, 'Acme')");
    exec(R"(INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
                   NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES (1, 2024, 5, 'cotacao.pdf'), (2, 2024, 5, 'foto.jpg'))");
    browser()->B_Localiza->click();
    const QStringList beforeDelete = snapshot();
    EXPECT_EQ(beforeDelete, saved);
    for (int n = 1; n <= statements; ++n) {
        SCOPED_TRACE(QStringLiteral("delete failing at statement %1").arg(n).toStdString());
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        DialogAnswerer answers;
        answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, "&Sim");
        FaultyDriver::arm(n);
        EXPECT_THROW(browser()->B_Exclui->click(), db::DatabaseError);
        FaultyDriver::disarm();
        EXPECT_EQ(snapshot(), beforeDelete);
        EXPECT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
    }
    database.close();
}

}  // namespace
