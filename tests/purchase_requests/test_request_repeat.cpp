// "&Repete": a new request made from an existing one, from the browser and from the pending-requests
// window, under the rules of every new request.
#include "RequestEditorFixture.h"

#include "purchase_requests/U_SolicitacoesPendentes.h"

#include <QLayout>
#include <QTimer>

using namespace testsupport;

namespace {

using Pending = purchase_requests::TF_SolicitacoesPendentes;

// Runs `shown` from the event loop each time the window shows.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget* window, std::function<void()> shown) : window_(window), shown_(std::move(shown)) {
        window_->installEventFilter(this);
    }
    ~ShowWatch() override { window_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) QTimer::singleShot(0, window_, shown_);
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> shown_;
};

const QString kQuestion = QStringLiteral("Dados alterados. Deseja gravar o registro?");
const QString kBloqueado =
    QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
const QString kPendentes = QStringLiteral(
    "Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente deseja "
    "continuar? ");

class RequestRepeat : public RequestEditorTest {
protected:
    void SetUp() override {
        RequestEditorTest::SetUp();
        savableRequests();
        directApplications();
        // The bearing's purchases need confirming and take ten days; two accounts of company 2 fit it,
        // so its exit presets none; Ana may charge cost object 51.
        exec(
            R"(UPDATE KELMO_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 3, LEAD_TIME = 10 WHERE CODIGO_MATERIAL = 102;
                UPDATE KELMO.CONFIG_KELMO SET UTILIZA_LEAD_TIME = 1;
                INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES
                    (3105, 'Ferramentas', 1, 1);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO,
                       DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (5, 2, 3105, '3.1.05', 'Ferramentas', 1);
                INSERT INTO KELMO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (51, 7))");
    }

    // Request 2023/5 of Carlos for the bearing, approved and in a purchase process, with an attachment.
    void approvedRequest() {
        exec(
            R"(INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, DATA,
                       TIPO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, QUANTIDADE, MARCA, OBSERVACAO, CODIGO_EMPENHO,
                       CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_OBJETO_CUSTO, SEQUENCIAL_ORDEM_SERVICO, APROVADO,
                       DATA_APROVACAO, AUTORIZANTE, ANO_PROCESSO, NUMERO_PROCESSO, ORDEM_COMPRA, PREVISAO_ENTREGA,
                       USO_INTERNO, PRIORIDADE, CODIGO_FUNCIONARIO, FORMA, CODIGO_UNIDADE_MEDIDA) VALUES
                    (2023, 5, 2, SYSDATE - 30, 2, 10, 102, 4, 'SKF', 'Para a prensa 3', 3102, 51, 51, 1, 'S',
                     SYSDATE - 29, 'CHEFE', 2023, 77, 0, SYSDATE - 20, 'linha 3', 1, 8, 1, 'UN');
                INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
                       NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES (1, 2023, 5, 'desenho.pdf'))");
    }

    // The browser listing request 2023/5, on it.
    Browser* onRequest() {
        browser()->B_Localiza->click();
        EXPECT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {5}));
        return browser();
    }

    QVariant stored(const char* column, qint64 numero) {
        return value(
            QStringLiteral("SELECT %1 FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :n")
                .arg(QLatin1String(column)),
            {{"n", numero}});
    }
    int requests() { return value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(); }
    // Draws a number of the request sequence.
    qint64 drawn() { return value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL").toLongLong(); }
    // The number the next new request draws.
    qint64 nextNumber() { return drawn() + 1; }

    // Checks, in the editor, a new request that repeats 2023/5.
    void expectRepeatOfRequest5(Editor* e, qint64 numero) {
        EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Insert);
        // Taken from 2023/5.
        EXPECT_EQ(field("TIPO").asInteger(), 2);
        EXPECT_EQ(field("CODIGO_EMPRESA").asInteger(), 2);
        EXPECT_EQ(field("CODIGO_ALMOXARIFADO").asInteger(), 10);
        EXPECT_EQ(e->txtNomeAlmoxarifado->text(), "Central");
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), 102);
        EXPECT_EQ(field("QUANTIDADE").asFloat(), 4);
        EXPECT_EQ(field("MARCA").asString(), "SKF");
        EXPECT_EQ(field("OBSERVACAO").asString(), "Para a prensa 3");
        EXPECT_EQ(field("CODIGO_EMPENHO").asInteger(), 3102);
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 51);
        EXPECT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), 1);
        EXPECT_EQ(e->txtOrdemServico->text(), "Troca de rolamento");
        // A new request's own.
        EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), numero);
        EXPECT_EQ(field("ANO_SOLICITACAO").asInteger(), QDate::currentDate().year());
        EXPECT_EQ(field("DATA").asDateTime().date(), QDate::currentDate());
        EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), 7);
        EXPECT_EQ(e->txtNomeFuncionario->text(), "Ana Souza");
        EXPECT_EQ(field("PRIORIDADE").asInteger(), 0);
        for (const char* fresh : {"APROVADO", "DATA_APROVACAO", "AUTORIZANTE", "ANO_PROCESSO",
                                  "NUMERO_PROCESSO", "ORDEM_COMPRA", "USO_INTERNO"})
            EXPECT_TRUE(field(fresh).isNull()) << fresh;
        // The material's exit ran: its names, today's stock panel and the forecast from its lead time.
        EXPECT_EQ(field("MATERIAL").asString(), "Rolamento 6205");
        EXPECT_EQ(field("FAMILIA").asString(), "Manutenção");
        EXPECT_FALSE(e->B_SolicitacoesPendentes->isHidden());  // 2023/5 is still pending
        EXPECT_EQ(field("PREVISAO_ENTREGA").asDateTime().date(), QDate::currentDate().addDays(10));
        EXPECT_FALSE(e->AdrockDBDateTimeEdit2->isEnabled());
        // Opened as a new request: nothing of the approved one's locks, no attachment.
        EXPECT_TRUE(e->AdrockDBRadioGroup1->isEnabled());
        EXPECT_FALSE(e->DBEdit2->isReadOnly());
        EXPECT_TRUE(e->B_Grava->isEnabled());
        EXPECT_TRUE(e->Q_Anexos.isEmpty());
    }
};

// ---------------------------------------------------------------- the browser's command

// A repeat of an approved request in a purchase process: the choices of the request, the number,
// date, requester and approval of a new one; saved, it waits for approval like any new request of
// its material, without process or attachments, and the request it repeats is untouched.
TEST_F(RequestRepeat, ARepeatTakesTheRequestsChoicesAndANewRequestsDefaultsAndIsSavedAwaitingApproval) {
    approvedRequest();
    onRequest();
    const qint64 numero = nextNumber();
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        expectRepeatOfRequest5(e, numero);
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(e->isVisible());
    });
    answers.answer(kPendentes, ui::MsgKind::Confirmation, "&Sim");
    focus(browser()->cxGridPrincipalDBTV);
    press(browser(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(answers.done());

    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(stored("APROVADO", numero).toString(), "P");
    for (const char* fresh :
         {"DATA_APROVACAO", "AUTORIZANTE", "ANO_PROCESSO", "NUMERO_PROCESSO", "USO_INTERNO"})
        EXPECT_TRUE(stored(fresh, numero).isNull()) << fresh;
    EXPECT_EQ(stored("ANO_SOLICITACAO", numero).toInt(), QDate::currentDate().year());
    EXPECT_EQ(stored("CODIGO_FUNCIONARIO", numero).toInt(), 7);
    EXPECT_EQ(stored("MARCA", numero).toString(), "SKF");
    EXPECT_EQ(stored("CODIGO_OBJETO_CUSTO_ORCAMENTO", numero).toInt(), 51);
    EXPECT_EQ(stored("SEQUENCIAL_ORDEM_SERVICO", numero).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = :n",
                    {{"n", numero}})
                  .toInt(),
              0);
    EXPECT_EQ(stored("APROVADO", 5).toString(), "S");
    EXPECT_EQ(stored("NUMERO_PROCESSO", 5).toInt(), 77);
    EXPECT_EQ(stored("CODIGO_FUNCIONARIO", 5).toInt(), 8);
}

// "&Repete" is enabled exactly when "&Novo" is and a request is current; disabled, no path runs it
// (button, menu item, shortcut, a click by code, the handler) and no number is drawn.
TEST_F(RequestRepeat, TheCommandFollowsNovoAndARequestBeingCurrentOnEveryPath) {
    const struct Path {
        const char* what;
        std::function<void(Browser*)> take;
    } paths[] = {
        {"the button", [](Browser* b) { QTest::mouseClick(b->B_Repete, Qt::LeftButton); }},
        {"the menu item", [](Browser* b) { b->Repete1->click(); }},
        {"Ctrl+R",
         [](Browser* b) {
             focus(b->cxGridPrincipalDBTV);
             press(b, Qt::Key_R, Qt::ControlModifier);
         }},
        {"a click by code", [](Browser* b) { b->B_Repete->click(); }},
        {"the handler", [](Browser* b) { b->B_RepeteClick(); }},
    };
    const struct Case {
        const char* what;
        bool noInsert;
        bool listed;
        bool enabled;
    } cases[] = {
        {"NO_INSERT 0, a request listed", false, true, true},
        {"NO_INSERT 0, an empty list", false, false, false},
        {"NO_INSERT 1, a request listed", true, true, false},
    };
    approvedRequest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(c.noInsert ? R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_INSERT)
                             VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))"
                        : "DELETE FROM KELMO.PERMISSAO_TELA");
        Browser* b = showBrowser();
        if (!c.listed) b->ckbEmCompra->setChecked(false);
        b->B_Localiza->click();
        ASSERT_EQ(b->MainTable.isEmpty(), !c.listed);
        EXPECT_EQ(b->B_Repete->isEnabled(), c.enabled);
        EXPECT_EQ(b->Repete1->isEnabled(), c.enabled);
        EXPECT_EQ(b->B_Repete->isEnabled(), b->B_Novo->isEnabled() && c.listed);
        for (const Path& path : paths) {
            SCOPED_TRACE(path.what);
            const qint64 numero = nextNumber();
            // Whatever the path, an editor that opens is seen and closed at once.
            int opened = 0;
            QVariant marca;
            ShowWatch watch(b->editor(), [&] {
                ++opened;
                marca = field("MARCA").value();
                b->editor()->hide();
            });
            path.take(b);
            EXPECT_EQ(opened, c.enabled ? 1 : 0);
            EXPECT_EQ(marca.toString(), c.enabled ? "SKF" : "");
            EXPECT_EQ(drawn(), c.enabled ? numero + 1 : numero);
            EXPECT_EQ(b->MainTable.state(), db::DatasetState::Browse);
        }
    }
    EXPECT_EQ(requests(), 1);
}

TEST_F(RequestRepeat, TheCommandStandsAfterExcluiInTheUsersLanguage) {
    Browser* b = browser();
    QLayout* bar = b->ToolBar1->layout();
    EXPECT_EQ(bar->indexOf(b->B_Repete), bar->indexOf(b->B_Exclui) + 1);
    const QList<QAction*> items = b->PopupMenu1->actions();
    EXPECT_EQ(items.indexOf(b->Repete1), items.indexOf(b->Exclui1) + 1);
    EXPECT_EQ(b->Repete1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    const struct {
        int language;
        QString caption;
    } cases[] = {{2, "&Repite"}, {3, "&Repeat"}, {1, "&Repete"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        b->siLang_F_EntryGrid5->setActiveLanguage(c.language);
        EXPECT_EQ(b->B_Repete->text(), c.caption);
        EXPECT_EQ(b->Repete1->text(), c.caption);
    }
}

// ---------------------------------------------------------------- refusals and abandoning

// The bearing has been blocked since 2023/5 was made: the repeat opens on it and its exit refuses it
// at once, again when saving is tried, and nothing is written.
TEST_F(RequestRepeat, ARepeatOfAMaterialBlockedSinceIsRefusedAtTheMaterialsExit) {
    approvedRequest();
    exec(
        R"(INSERT INTO KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL,
                   DATA, TIPO) VALUES (3, 102, SYSDATE, 'B'))");
    onRequest();
    DialogAnswerer answers;
    answers.answer(kBloqueado, ui::MsgKind::Error, "OK");
    whenEditorShows(answers, [&](Editor* e) {
        EXPECT_EQ(e->focusWidget(), e->DBEdit2);
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), 102);
        press(e, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->focusWidget(), e->DBEdit2);
        EXPECT_EQ(answers.seen, QStringList({kBloqueado, kBloqueado}));
    });
    answers.answer(kBloqueado, ui::MsgKind::Error, "OK");
    browser()->B_Repete->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(requests(), 1);
}

// Esc leaves a repeat as it leaves any new request: nothing written, its number a gap, the list back
// on the request repeated.
TEST_F(RequestRepeat, EscapeWritesNothingAndLeavesAGapInTheNumbering) {
    approvedRequest();
    onRequest();
    QList<qint64> numbers;
    for (int i = 0; i < 2; ++i) {
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            numbers << field("NUMERO_SOLICITACAO").asInteger();
            press(e, Qt::Key_Escape);
            EXPECT_FALSE(e->isVisible());
        });
        answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        browser()->B_Repete->click();
        EXPECT_TRUE(answers.done());
    }
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Browse);
    EXPECT_EQ(browser()->MainTable.recordCount(), 1);
    EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), 5);
    EXPECT_TRUE(browser()->B_Repete->isEnabled());
}

// ---------------------------------------------------------------- the pending-requests window

// A new request for the bearing shows 2023/5 pending; repeating it from the pending window leaves
// the request being typed as closing would (asked, not saved) and shows the repeat in the editor.
// Where "&Novo" may not start a request, the window's command runs by no path.
TEST_F(RequestRepeat, ThePendingWindowRepeatsItsCurrentRowWhereNovoMayStartARequest) {
    approvedRequest();
    auto typeBearing = [&](Editor* e) {
        field("TIPO").setAsInteger(2);
        field("CODIGO_ALMOXARIFADO").setAsInteger(10);
        enter(e->DBEdit2, "102", e->DBEdit5);
        EXPECT_FALSE(e->B_SolicitacoesPendentes->isHidden());
    };

    // A new request being typed: the pending request replaces it.
    {
        const qint64 typed = nextNumber();
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            typeBearing(e);
            QTest::mouseClick(e->B_SolicitacoesPendentes, Qt::LeftButton);
            expectRepeatOfRequest5(e, typed + 1);
        });
        answers.onWindow(QStringLiteral("F_SolicitacoesPendentes"), [&](QWidget* w) {
            auto* pending = static_cast<Pending*>(w);
            EXPECT_TRUE(pending->B_Repete->isEnabled());
            ASSERT_TRUE(pending->Q_SolicitacoesPendentes.locate("NUMERO_SOLICITACAO", {5}));
            press(pending, Qt::Key_R, Qt::ControlModifier);
            EXPECT_FALSE(pending->isVisible());
        });
        answers.answer(kQuestion, ui::MsgKind::Confirmation, "&Não");
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(requests(), 1);
    }

    // A user who may not insert, changing 2023/5's neighbour: the window offers no repeat.
    exec(R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_INSERT)
            VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))");
    addRequest(6, "P", {}, 102, 2);
    browser()->B_Localiza->click();
    ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {6}));
    const qint64 numero = nextNumber();
    DialogAnswerer answers;
    whenEditorShows(answers, [&](Editor* e) {
        QTest::mouseClick(e->B_SolicitacoesPendentes, Qt::LeftButton);
        EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Edit);
        EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), 6);
    });
    answers.onWindow(QStringLiteral("F_SolicitacoesPendentes"), [&](QWidget* w) {
        auto* pending = static_cast<Pending*>(w);
        EXPECT_FALSE(pending->Q_SolicitacoesPendentes.isEmpty());
        EXPECT_FALSE(pending->B_Repete->isEnabled());
        EXPECT_FALSE(pending->Repete1->isEnabled());
        press(pending, Qt::Key_R, Qt::ControlModifier);
        pending->Repete1->click();
        pending->B_Repete->click();
        pending->B_RepeteClick();
        EXPECT_TRUE(pending->isVisible());
        pending->close();
    });
    browser()->B_Altera->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(drawn(), numero);
    EXPECT_EQ(requests(), 2);
}

}  // namespace
