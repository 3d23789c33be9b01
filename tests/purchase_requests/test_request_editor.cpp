/*
 * Drives the purchase request editor the way a user does, through clicks, keys and focus changes,
 * and compares its fields, widgets and messages with the rules for types, codes, materials, stock
 * figures, locks and deletion. A test sets configuration and rows first, because the editor takes
 * them over as it opens, then queues its steps and the dialog answers, and clicks in the browser
 * last. The steps run inside that click and look at the record through the browser's dataset,
 * which the editor shares. Messages must come in the order in which they were queued, so that
 * order is part of what is tested.
 */
#include "RequestEditorFixture.h"

#include <QRadioButton>

using namespace testsupport;

namespace {

const QString kQuestion = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// The order is fixed but does not matter to the caller, which compares all nine texts with the
// same "0.00".
QStringList panelTexts(Editor* e) {
    QStringList texts;
    for (QLabel* l : {e->stEstoqueInicial, e->stEstoqueMinimo, e->stEstoqueMaximo, e->stConsumoAtual,
                      e->stConsumoAnterior, e->stConsumoTrimestral, e->stSolicitacoesPendentes,
                      e->stOrdensPendentes, e->stPrecoUltimaCompra})
        texts << l->text();
    return texts;
}

// The index counts from 0: 0 is stock and stores TIPO 1, 1 is direct application and stores TIPO
// 2.
QRadioButton* typeButton(Editor* e, int index) {
    return e->AdrockDBRadioGroup1->findChild<QRadioButton*>(
        QStringLiteral("AdrockDBRadioGroup1_%1").arg(index));
}

// A real click, followed by the pending events, so that the reactions to the new type are finished
// when this returns.
void pick(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

using RequestEditor = RequestEditorTest;

// ---------------------------------------------------------------- a new request

TEST_F(RequestEditor, ANewRequestStartsOnTheTypeWithItsDefaultsNamesAndAnEmptyStockPanel) {
    // Reading NEXTVAL uses up a number itself, so the editor gets the one after it: if 41 is drawn
    // here, the request must be 42.
    const qint64 next = value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL").toLongLong() + 1;
    // Taken before the editor opens, as a lower bound for the request's DATA, whose exact moment
    // the test cannot know.
    const QDateTime before = db::currentDateTime();
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        EXPECT_EQ(e->focusWidget(), e->AdrockDBRadioGroup1);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TabSheet1);
        EXPECT_EQ(field("TIPO").asInteger(), 1);
        EXPECT_EQ(field("CODIGO_EMPRESA").asInteger(), 2);
        EXPECT_EQ(field("RAZAO_SOCIAL").asString(), "Matriz Ltda - Filial");
        EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), 7);
        EXPECT_EQ(field("NOME_FUNCIONARIO").asString(), "Ana Souza");
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 50);
        EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), next);
        EXPECT_EQ(field("ANO_SOLICITACAO").asInteger(), before.date().year());
        EXPECT_EQ(field("FORMA").asInteger(), 1);
        EXPECT_EQ(field("PRIORIDADE").asInteger(), 0);
        EXPECT_GE(field("DATA").asDateTime(), before);
        // Null, not 'P': the request counts as neither pending nor approved while it is being
        // filled in.
        EXPECT_TRUE(field("APROVADO").isNull());
        EXPECT_EQ(e->txtRazaoSocial->text(), "Matriz Ltda - Filial");
        EXPECT_EQ(panelTexts(e), QStringList(9, "0.00"));
        // isHidden() looks at the button's own state, whereas isVisible() would also be false
        // because of a hidden parent.
        EXPECT_TRUE(e->B_SolicitacoesPendentes->isHidden());
        EXPECT_FALSE(e->edtOrdemServico->isEnabled());  // "Estoque" takes no service order
        EXPECT_TRUE(e->GroupBox1->isVisible());
        // Without the unified chart the classification group stays visible even for stock, so the
        // window keeps its full height.
        EXPECT_EQ(e->height(), Editor::kAltura);
        EXPECT_EQ(e->Label15->text(), "Empenho");
        EXPECT_TRUE(e->AdrockDBRadioGroup1->isEnabled());
        EXPECT_FALSE(e->DBEdit7->isReadOnly());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
    // The insert that B_Novo began must not stay open or leave an empty row in the list once the
    // editor is gone.
    EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Browse);
    EXPECT_TRUE(browser()->MainTable.isEmpty());
}

// The number is drawn when the editor opens, not when the request is saved, so giving up a request
// uses its number up.
TEST_F(RequestEditor, AnAbandonedNewRequestLeavesAGapInTheNumbering) {
    QList<qint64> numbers;
    for (int i = 0; i < 2; ++i) {
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            numbers << field("NUMERO_SOLICITACAO").asInteger();
            press(e, Qt::Key_Escape);  // asks whether to save the defaults: no
        });
        // Escape finds the defaults unsaved and asks. The answer no drops the record, and the
        // editor closes without another question.
        answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_FALSE(editor()->isVisible());
    }
    // Guards the two index accesses that follow.
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_TRUE(browser()->MainTable.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(), 0);
}

// ---------------------------------------------------------------- type, lookups and their refusals

TEST_F(RequestEditor, TheTypeDecidesTheServiceOrderAndInTheUnifiedChartTheClassificationGroup) {
    // Has to be set before the editor opens: the label and the height are already expected to
    // match in the first step.
    config("PLANO_CONTAS_UNIFICADO", 1);
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        EXPECT_EQ(e->Label15->text(), "Conta Contábil");
        EXPECT_FALSE(e->GroupBox1->isVisible());
        // Stock hides the group and the window shrinks by exactly its height, so no gap is left.
        // Choosing direct application brings both back.
        EXPECT_EQ(e->height(), Editor::kAltura - e->GroupBox1->height());

        pick(typeButton(e, 1));
        EXPECT_EQ(field("TIPO").asInteger(), 2);
        EXPECT_TRUE(e->GroupBox1->isVisible());
        EXPECT_EQ(e->height(), Editor::kAltura);
        EXPECT_TRUE(e->edtOrdemServico->isEnabled());
        EXPECT_TRUE(e->btnOrdemServico->isEnabled());
        // Service order 1 can be typed only now, since the field is disabled for stock.
        enter(e->edtOrdemServico, "1", e->DBEdit5);
        EXPECT_EQ(e->txtOrdemServico->text(), "Troca de rolamento");
        EXPECT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), 1);

        pick(typeButton(e, 0));
        EXPECT_EQ(field("TIPO").asInteger(), 1);
        // Going back to stock has to clear the stored order too: with its field disabled, the user
        // could no longer remove it.
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());
        EXPECT_TRUE(e->txtOrdemServico->text().isEmpty());
        EXPECT_FALSE(e->edtOrdemServico->isEnabled());
        EXPECT_FALSE(e->GroupBox1->isVisible());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

TEST_F(RequestEditor, CodeFieldsRefuseWhatTheUserMayNotUseAndKeepOrDropTheValueAsEachRuleSays) {
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        // Warehouses of another company, or without stock records, are refused in the field.
        for (const char* almoxarifado : {"11", "12"}) {
            enter(e->DBEdit13, almoxarifado, e->DBEdit5);
            EXPECT_EQ(e->focusWidget(), e->DBEdit13) << almoxarifado;
            EXPECT_TRUE(field("NOME_ALMOXARIFADO").isNull());
        }
        enter(e->DBEdit13, "10", e->DBEdit5);
        EXPECT_EQ(field("NOME_ALMOXARIFADO").asString(), "Central");

        // An unknown employee also loses the name that the defaults had filled in, so the old name
        // cannot stand beside a wrong code.
        enter(e->DBEdit11, "99", e->DBEdit5);
        EXPECT_EQ(e->focusWidget(), e->DBEdit11);
        EXPECT_TRUE(field("NOME_FUNCIONARIO").isNull());
        enter(e->DBEdit11, "8", e->DBEdit5);
        EXPECT_EQ(field("NOME_FUNCIONARIO").asString(), "Carlos Lima");

        // The company and the service order only warn: the code stays in the record.
        enter(e->DBEdit1, "3", e->DBEdit5);
        EXPECT_EQ(e->focusWidget(), e->DBEdit1);
        EXPECT_EQ(field("CODIGO_EMPRESA").asInteger(), 3);
        EXPECT_TRUE(field("RAZAO_SOCIAL").isNull());
        enter(e->DBEdit1, "1", e->DBEdit5);
        EXPECT_EQ(field("RAZAO_SOCIAL").asString(), "Matriz Ltda");

        // Only direct application takes a service order, so the type is changed before one is
        // typed.
        pick(typeButton(e, 1));
        enter(e->edtOrdemServico, "2", e->DBEdit5);  // closed
        EXPECT_EQ(e->focusWidget(), e->edtOrdemServico);
        EXPECT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), 2);
        EXPECT_TRUE(e->txtOrdemServico->text().isEmpty());
    });
    const QString almoxarifado =
        QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!");
    // Two warehouses, the employee, the company and the service order, in the order the steps
    // provoke them. The valid codes in between raise nothing.
    answers.answer(almoxarifado, ui::MsgKind::Warning, "OK")
        .answer(almoxarifado, ui::MsgKind::Warning, "OK")
        .answer("Funcionário Inexistente !", ui::MsgKind::Error, "OK")
        .answer("Usuário não tem Permissão para esta Empresa! - Verifique!", ui::MsgKind::Warning, "OK")
        .answer("Ordem de Serviço Inexistente ou Encerrada!", ui::MsgKind::Error, "OK");
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

// ---------------------------------------------------------------- material

TEST_F(RequestEditor, TheMaterialExitRefusesInItsOrderAndLeavesTheFocusInTheField) {
    // A new editor is opened for each case, so no material or warehouse is carried over from the
    // case before.
    struct Case {
        const char* what;
        int utilizaBaixa;
        int almoxarifado;  // 0: none typed
        const char* material;
        const char* message;
        const char* nome;  // MATERIAL after the refusal
    };
    const QString existe = QStringLiteral("Material não Existente !");
    // The order of the checks shows in the pairs. Material 101 in warehouse 12 is reported as
    // blocked, although 100 shows that this warehouse would be refused too. The same 100 in 12
    // gives two messages, depending on UTILIZA_BAIXA_SOLICIT_COMPRA. Material 103 fails at the
    // last check, after its name was filled in, so its name is the one that remains.
    const Case cases[] = {
        {"blocked by its latest entry, before any other check", 1, 12, "101",
         "Não é possível realizar esta operação com um material bloqueado !", ""},
        {"blocked by its situation without entries", 0, 0, "106",
         "Não é possível realizar esta operação com um material bloqueado !", ""},
        {"without stock in the warehouse typed, stock per warehouse", 1, 12, "100",
         "Material não cadastrado para o almoxarifado informado ou não Existente !", ""},
        {"without stock in the warehouse typed", 0, 12, "100", "Material não Existente !", ""},
        {"direct application on a stock request", 0, 0, "102", "Material não Existente !", ""},
        {"unknown", 0, 0, "999", "Material não Existente !", ""},
        {"of a group the user may not request", 0, 0, "105",
         "Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
         "\"Solicitar Compra\" no cadastro de grupos de Família!",
         ""},
        {"not released by its identification", 0, 10, "103",
         "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ",
         "Grampeador sem compra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config("UTILIZA_BAIXA_SOLICIT_COMPRA", c.utilizaBaixa);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            // Written straight into the field because leaving the warehouse's own edit would
            // refuse 12 before the material was ever typed.
            if (c.almoxarifado) field("CODIGO_ALMOXARIFADO").setAsInteger(c.almoxarifado);
            enter(e->DBEdit2, c.material, e->DBEdit3);
            EXPECT_EQ(e->focusWidget(), e->DBEdit2);
            EXPECT_EQ(field("MATERIAL").asString(), c.nome);
            EXPECT_EQ(e->stSolicitacoesPendentes->text(), "0.00");  // the panel was not filled
        });
        answers.answer(c.message, ui::MsgKind::Error, "OK");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
    // None of the refused requests may have been saved on the way.
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(), 0);
}

TEST_F(RequestEditor, ChoosingStockForAMaterialOfDirectApplicationSwitchesTheTypeBack) {
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        // 102 is accepted only for direct application, so the type is set before it is typed.
        pick(typeButton(e, 1));
        enter(e->DBEdit2, "102", e->DBEdit3);
        EXPECT_EQ(field("MATERIAL").asString(), "Rolamento 6205");
        EXPECT_EQ(field("UNIDADE_MEDIDA").asString(), "Unidade");
        EXPECT_EQ(field("FAMILIA").asString(), "Manutenção");

        pick(typeButton(e, 0));
        // The click had already chosen stock. The refusal has to take back both the stored TIPO
        // and the selected button, or the two would disagree.
        EXPECT_EQ(field("TIPO").asInteger(), 2);
        EXPECT_EQ(e->AdrockDBRadioGroup1->itemIndex(), 1);
        EXPECT_EQ(e->focusWidget(), e->AdrockDBRadioGroup1);

        // A service material of direct application may be asked for stock; the stock check then
        // refuses it as any material of direct application.
        enter(e->DBEdit2, "107", e->DBEdit3);
        // With 107 the change of type is let through, so TIPO stays 1 here while the material
        // itself is refused.
        pick(typeButton(e, 0));
        EXPECT_EQ(field("TIPO").asInteger(), 1);
    });
    // The first message answers the choice of stock with 102, the second the choice of stock with
    // 107.
    answers
        .answer("Para o material informado, o tipo de Aplicação deve ser Direta.", ui::MsgKind::Warning, "OK")
        .answer("Material não Existente !", ui::MsgKind::Error, "OK");
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

TEST_F(RequestEditor, TheDeliveryForecastOfANewRequestFollowsTheLeadTimeWhenInUse) {
    for (int utiliza : {1, 0}) {
        SCOPED_TRACE(utiliza);
        config("UTILIZA_LEAD_TIME", utiliza);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            // The forecast is counted from the request's own DATA, so that is read here instead of
            // the current time. Days are compared as numbers: 45000.5 with a lead time of 15 gives
            // 45015.5, the time of day included.
            const double data = db::dateTimeToDays(field("DATA").asDateTime());
            enter(e->DBEdit2, "104", e->DBEdit3);
            EXPECT_EQ(field("MATERIAL").asString(), "Toner");
            if (utiliza) {
                EXPECT_DOUBLE_EQ(db::dateTimeToDays(field("PREVISAO_ENTREGA").asDateTime()), data + 15);
                // With lead times in use the date is calculated, so the user may not type it. The
                // other branch leaves it empty and open.
                EXPECT_FALSE(e->AdrockDBDateTimeEdit2->isEnabled());
                enter(e->DBEdit2, "100", e->DBEdit3);  // no lead time: the request date itself
                EXPECT_DOUBLE_EQ(db::dateTimeToDays(field("PREVISAO_ENTREGA").asDateTime()), data);
            } else {
                EXPECT_TRUE(field("PREVISAO_ENTREGA").isNull());
                EXPECT_TRUE(e->AdrockDBDateTimeEdit2->isEnabled());
            }
            // Clearing the material clears its name and a new request's forecast.
            enter(e->DBEdit2, "", e->DBEdit3);
            EXPECT_TRUE(field("MATERIAL").isNull());
            EXPECT_TRUE(field("PREVISAO_ENTREGA").isNull());
            // The family is not cleared with the material. Both passes end on a material of the
            // same family, so one expected text serves for both.
            EXPECT_EQ(field("FAMILIA").asString(), "Escritório");
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

TEST_F(RequestEditor, TheStockPanelShowsThePendingFiguresInTheUsersSeparatorsAndOpensThePendingRequests) {
    addRequest(1, "P");  // 3 pending of material 100
    // The settings hold for the whole process. The point comes last, which leaves them as the
    // "0.00" in other tests reads.
    for (QChar decimal : {QChar(','), QChar('.')}) {
        SCOPED_TRACE(decimal.toLatin1());
        db::formatSettings().decimalSeparator = decimal;
        // The two separators must differ, so the thousands separator takes the character that the
        // decimals do not use.
        db::formatSettings().thousandSeparator = decimal == ',' ? QChar('.') : QChar(',');
        const QString zero = QStringLiteral("0") + decimal + QStringLiteral("00");
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            enter(e->DBEdit2, "100", e->DBEdit3);
            EXPECT_EQ(e->stSolicitacoesPendentes->text(),
                      QStringLiteral("3") + decimal + QStringLiteral("00"));
            EXPECT_EQ(e->stOrdensPendentes->text(), zero);
            // The button to the pending requests shows only while there are some: 100 has 3 and
            // shows it, 104 has none and hides it again.
            EXPECT_FALSE(e->B_SolicitacoesPendentes->isHidden());
            // Opens the window that the answer queued below closes; the steps go on with material
            // 104 after that.
            e->B_SolicitacoesPendentes->click();
            enter(e->DBEdit2, "104", e->DBEdit3);
            EXPECT_EQ(e->stSolicitacoesPendentes->text(), zero);
            EXPECT_TRUE(e->B_SolicitacoesPendentes->isHidden());
        });
        answers.onWindow("F_SolicitacoesPendentes", [](QWidget* w) { w->close(); });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

TEST_F(RequestEditor, TheMaterialSearchListsWhatTheUserMayAskForInTheWarehouseTyped) {
    // Keeps the order of the query, because the expected lists also check the sorting by name.
    auto listed = [] {
        QStringList codes;
        db::Query& q = lookup::F_PesquisaGlobal5->Query;
        for (q.first(); !q.eof(); q.next()) codes << q.field(0).asString();
        return codes;
    };
    struct Case {
        int utilizaBaixa;
        const char* almoxarifado;
        QStringList codes;
    };
    // 101 is in no list, as its history blocks it. 106 is listed without stock per warehouse
    // although leaving the field would refuse it, because the search looks at the history and not
    // at the situation. 102, a material of direct application, is missing because a new request
    // starts as stock.
    const Case cases[] = {
        {1, "", {}},  // no warehouse typed: nothing
        {1, "10", {"103", "100", "104"}},
        // Without stock per warehouse every material of the user's groups that its history does not
        // block, by name.
        {0, "", {"103", "106", "100", "104"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utilizaBaixa);
        config("UTILIZA_BAIXA_SOLICIT_COMPRA", c.utilizaBaixa);
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            if (*c.almoxarifado) enter(e->DBEdit13, c.almoxarifado, e->DBEdit5);
            focus(e->DBEdit2);
            // F3 acts on the focused field, so the material edit needs the focus before the key is
            // pressed.
            press(e, Qt::Key_F3);
        });
        answers.onWindow("F_PesquisaGlobal5", [&](QWidget* w) {
            EXPECT_EQ(listed(), c.codes);
            w->close();
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
    }
}

// ---------------------------------------------------------------- existing requests

TEST_F(RequestEditor, ApprovedRequestsOpenLockedAndRequestsInAPurchaseKeepTheirMaterial) {
    addRequest(5, "S");
    // Request 6 is still pending but already part of a purchase: the rest of it can be edited, its
    // material and quantity cannot.
    addRequest(6, "P", 12);
    browser()->B_Localiza->click();
    struct Case {
        int numero;
        bool approved;
    };
    for (const Case c : {Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.numero);
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {c.numero}));
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            if (!c.approved) {
                EXPECT_EQ(e->focusWidget(), e->AdrockDBDateTimeEdit1);
            }
            EXPECT_FALSE(e->AdrockDBRadioGroup1->isEnabled());
            EXPECT_TRUE(e->DBEdit7->isReadOnly());
            EXPECT_TRUE(e->DBEdit8->isReadOnly());
            EXPECT_FALSE(e->SpeedButton6->isEnabled());
            // The lines that follow with !c.approved are what separates the two locks: approval
            // closes the whole request, a purchase leaves the dates, the warehouse and the notes
            // open.
            EXPECT_EQ(e->B_Grava->isEnabled(), !c.approved);
            EXPECT_EQ(e->AdrockDBDateTimeEdit1->isEnabled(), !c.approved);
            EXPECT_EQ(e->B_Almoxarifado->isEnabled(), !c.approved);
            EXPECT_EQ(e->DBMemo1->isEnabled(), !c.approved);
            EXPECT_EQ(e->DBEdit13->isReadOnly(), c.approved);
            EXPECT_EQ(e->DBEdit2->isEnabled(), c.approved);  // read-only when approved, fixed in a purchase
            EXPECT_EQ(e->DBEdit3->isEnabled(), c.approved);
            // F3 clicks a search button only while it is enabled.
            focus(e->DBEdit2);
            // The search window is shared, so it would be visible here if the disabled button had
            // reacted.
            press(e, Qt::Key_F3);
            EXPECT_FALSE(lookup::F_PesquisaGlobal5->isVisible());
            // The company's warehouses with stock are offered; the one chosen is checked and named.
            if (c.approved) return;
            // Emptied first, so that the 10 found afterwards can only come from the search.
            enter(e->DBEdit13, "", e->DBEdit5);
            EXPECT_TRUE(field("NOME_ALMOXARIFADO").isNull());
            focus(e->DBEdit13);
            press(e, Qt::Key_F3);
            EXPECT_EQ(field("CODIGO_ALMOXARIFADO").asInteger(), 10);
            EXPECT_EQ(field("NOME_ALMOXARIFADO").asString(), "Central");
        });
        // Queued only for the request that opens the search; for the approved one the window never
        // comes and done() would fail.
        if (!c.approved)
            answers.onWindow("F_PesquisaGlobal5", [](QWidget*) {
                // One row is left: of the warehouses used here, 11 belongs to another company and
                // 12 has no stock records.
                EXPECT_EQ(lookup::F_PesquisaGlobal5->Query.recordCount(), 1);
                QTest::mouseClick(lookup::F_PesquisaGlobal5->B_OK, Qt::LeftButton);
            });
        browser()->B_Altera->click();
        EXPECT_TRUE(answers.done());
    }
}

TEST_F(RequestEditor, ADoubleClickOpensTheEditorEvenWithAlteraDisabledAndAViewOnlyUserCannotSave) {
    exec(
        R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_UPDATE) VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))");
    addRequest(5);
    browser()->B_Localiza->click();
    // Shows that the double click opens the editor by itself and does not depend on the button's
    // state.
    browser()->B_Altera->setEnabled(false);
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        QApplication::processEvents();
        EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), 5);
        // The editor has taken over the NO_UPDATE permission, and saving and adding are closed
        // because of it, although the request itself is not approved.
        EXPECT_TRUE(e->NO_Update);
        EXPECT_FALSE(e->B_Grava->isEnabled());
        EXPECT_FALSE(e->B_Novo->isEnabled());
        EXPECT_FALSE(e->SpeedButton6->isEnabled());  // search buttons are plain tool buttons too
        EXPECT_TRUE(e->B_Sair->isEnabled());
    });
    ui::GridTableView* grid = browser()->cxGridPrincipalDBTV;
    // An item view receives its mouse events through the viewport, so the click goes there, to the
    // middle of a cell in the first row.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_TRUE(answers.done());
}

TEST_F(RequestEditor, DeletingARequestDeletesItsAttachmentsInTheSameTransaction) {
    addRequest(5);
    addRequest(6);
    exec(R"(INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
                   NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES
                (1, 2024, 5, 'cotacao.pdf'), (2, 2024, 5, 'foto.jpg'), (3, 2024, 6, 'desenho.dwg'))");
    browser()->B_Localiza->click();
    auto count = [&](const char* sql) { return value(QString::fromLatin1(sql)).toInt(); };
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));

    // A failure after the request's own delete undoes the attachments' delete too.
    editor()->OnCommit = [](bool) { throw ui::Error("Falha ao excluir"); };
    {
        DialogAnswerer answers;
        answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, "&Sim");
        // click() is called directly, so the exception comes back to this line, where it can be
        // checked.
        EXPECT_THROW(browser()->B_Exclui->click(), ui::Error);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = 5"),
              2);
    // The browser's list has to show the request again too, not just the database.
    EXPECT_EQ(browser()->MainTable.recordCount(), 2);

    // The throwing hook would stop the second attempt as well, so an empty one replaces it.
    editor()->OnCommit = [](bool) {};
    // The failed delete gives no promise about the current row, so the request is located again
    // before the next attempt.
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
    {
        DialogAnswerer answers;
        answers.answer("Deseja excluir registro?", ui::MsgKind::Confirmation, "&Sim");
        browser()->B_Exclui->click();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 5"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = 5"),
              0);
    // The one left belongs to request 6: the delete is limited to the attachments of the deleted
    // request.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"), 1);
    EXPECT_EQ(browser()->MainTable.recordCount(), 1);
    // The grid has to follow the dataset without a new search.
    EXPECT_EQ(browser()->cxGridPrincipalDBTV->rowCount(), 1);
}

// ---------------------------------------------------------------- browsers and their editors

TEST_F(RequestEditor, TwoModelessBrowsersEachEditTheirOwnList) {
    Browser* first = showBrowser();
    Browser* second = showBrowser();
    first->DBComboBoxEmpresa->setKeyValue(1);
    // An open popup would take the next mouse and key input, so it is closed before the test goes
    // on.
    first->DBComboBoxEmpresa->hidePopup();
    EXPECT_NE(first->editor(), second->editor());
    // The global pointer names the editor created last. Code that used it instead of the browser's
    // own editor would open the second editor for the first browser.
    EXPECT_EQ(purchase_requests::F_Detalhe_Solicitacao_Compra_Usuario, second->editor());

    DialogAnswerer answers;
    whenEditorShows(
        answers,
        [&](Editor* e) {
            // Only the first browser may change: its dataset goes into insert with its own company
            // 1, while the second stays in browse with its editor hidden.
            EXPECT_EQ(e, first->editor());
            EXPECT_EQ(first->MainTable.state(), db::DatasetState::Insert);
            EXPECT_EQ(second->MainTable.state(), db::DatasetState::Browse);
            EXPECT_EQ(first->MainTable.fieldByName("CODIGO_EMPRESA").asInteger(), 1);
            EXPECT_EQ(e->txtRazaoSocial->text(), "Matriz Ltda");
            EXPECT_FALSE(second->editor()->isVisible());
        },
        first);
    // The older browser is used on purpose, since with the newer one the global pointer and the
    // browser's own editor would be the same.
    first->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

}  // namespace

