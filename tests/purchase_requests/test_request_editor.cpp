#include "RequestEditorFixture.h"

#include <QRadioButton>

using namespace testsupport;

namespace {

const QString kQuestion = QStringLiteral("Dados alterados. Deseja gravar o registro?");

QStringList panelTexts(Editor* e) {
    QStringList texts;
    for (QLabel* l : {e->stEstoqueInicial, e->stEstoqueMinimo, e->stEstoqueMaximo, e->stConsumoAtual,
                      e->stConsumoAnterior, e->stConsumoTrimestral, e->stSolicitacoesPendentes,
                      e->stOrdensPendentes, e->stPrecoUltimaCompra})
        texts << l->text();
    return texts;
}

using RequestEditor = RequestEditorTest;

// ---------------------------------------------------------------- a new request

TEST_F(RequestEditor, ANewRequestStartsOnTheTypeWithItsDefaultsNamesAndAnEmptyStockPanel) {
    const qint64 next = value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL").toLongLong() + 1;
    const QDateTime before = db::currentDateTime();
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        EXPECT_EQ(QApplication::focusWidget(), e->AdrockDBRadioGroup1);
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
        EXPECT_TRUE(field("APROVADO").isNull());
        EXPECT_EQ(e->txtRazaoSocial->text(), "Matriz Ltda - Filial");
        EXPECT_EQ(panelTexts(e), QStringList(9, "0.00"));
        EXPECT_TRUE(e->B_SolicitacoesPendentes->isHidden());
        EXPECT_FALSE(e->edtOrdemServico->isEnabled());  // "Estoque" takes no service order
        EXPECT_TRUE(e->GroupBox1->isVisible());
        EXPECT_EQ(e->height(), Editor::kAltura);
        EXPECT_EQ(e->Label15->text(), "Empenho");
        EXPECT_TRUE(e->AdrockDBRadioGroup1->isEnabled());
        EXPECT_FALSE(e->DBEdit7->isReadOnly());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Browse);
    EXPECT_TRUE(browser()->MainTable.isEmpty());
}

TEST_F(RequestEditor, AnAbandonedNewRequestLeavesAGapInTheNumbering) {
    QList<qint64> numbers;
    for (int i = 0; i < 2; ++i) {
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            numbers << field("NUMERO_SOLICITACAO").asInteger();
            press(e, Qt::Key_Escape);  // asks whether to save the defaults: no
        });
        answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_FALSE(editor()->isVisible());
    }
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_TRUE(browser()->MainTable.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(), 0);
}

}  // namespace
