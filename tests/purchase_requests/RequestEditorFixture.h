#pragma once

// A host database with what a purchase request needs (companies, users, an employee, materials of
// several kinds, warehouses, stock records, service orders), the request browser shown on it, and
// helpers to drive its request editor.

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "session/U_Funcoes.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>

#include <functional>
#include <vector>

using Browser = purchase_requests::TF_Solicitacao_Compra_Usuario;
using Editor = purchase_requests::TF_Detalhe_Solicitacao_Compra_Usuario;

class RequestEditorTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        exec(
            R"(INSERT INTO KELMO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (50, 'Administração');
                INSERT INTO KELMO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA,
                                                  CODIGO_OBJETO_CUSTO) VALUES
                    (7, 'Ana Souza', 'ana', 2, 50), (8, 'Carlos Lima', NULL, 2, NULL);
                INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Escritório'), (2, 'Manutenção');
                INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO) VALUES
                    (1, 1, 'Papelaria', 1), (2, 1, 'Rolamentos', 1), (2, 2, 'Ferramentas', 1);
                INSERT INTO KELMO_MAT.GRUPO_USUARIO (CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO, SOLICITA_COMPRA) VALUES
                    (1, 1, 'ANA', 1), (2, 1, 'ANA', 1), (2, 2, 'ANA', 0);
                INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES
                    ('UN', 'Unidade'), ('CX', 'Caixa');
                INSERT INTO KELMO_MAT.IDENTIFICACAO (CODIGO_IDENTIFICACAO, DESCRICAO, CONFIRMA, COMPRA) VALUES
                    (1, 'Compra livre', 0, 1), (2, 'Sem compra', 0, 0);
                INSERT INTO KELMO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES
                    (10, 'Central', 2), (11, 'Outra empresa', 3), (12, 'Sem estoque', 2);
                INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                       CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, CODIGO_ALMOXARIFADO, APLICACAO_DIRETA,
                       TIPO_MATERIAL, SITUACAO, LEAD_TIME) VALUES
                    (100, 'Papel A4', 1, 1, 'CX', 1, 10, 0, 'M', 'A', NULL),
                    (101, 'Caneta bloqueada', 1, 1, 'UN', 1, 10, 0, 'M', 'A', NULL),
                    (102, 'Rolamento 6205', 2, 1, 'UN', 1, 10, 1, 'M', 'A', NULL),
                    (103, 'Grampeador sem compra', 1, 1, 'UN', 2, 10, 0, 'M', 'A', NULL),
                    (104, 'Toner', 1, 1, 'UN', 1, 10, 0, 'M', 'A', 15),
                    (105, 'Chave de fenda', 2, 2, 'UN', 1, 10, 0, 'M', 'A', NULL),
                    (106, 'Lápis bloqueado', 1, 1, 'UN', 1, 10, 0, 'M', 'B', NULL),
                    (107, 'Rolamento de serviço', 2, 1, 'UN', 1, 10, 1, 'S', 'A', NULL);
                INSERT INTO KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL,
                       DATA, TIPO) VALUES
                    (1, 101, TO_DATE('01/02/2024', 'DD/MM/YYYY'), 'D'),
                    (2, 101, TO_DATE('01/03/2024', 'DD/MM/YYYY'), 'B');
                INSERT INTO KELMO_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) VALUES
                    (10, 100), (10, 101), (10, 102), (10, 103), (10, 104), (10, 105), (10, 107), (11, 100);
                INSERT INTO KELMO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA,
                       DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES
                    (1, 2, 'Troca de rolamento', TO_DATE('01/03/2024', 'DD/MM/YYYY'), NULL),
                    (2, 2, 'Pintura do galpão', TO_DATE('01/02/2024', 'DD/MM/YYYY'),
                     TO_DATE('05/02/2024', 'DD/MM/YYYY')))");
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;", {{"tela", "F_SOLICITACAO_COMPRA_USUARIO"}});
        db::formatSettings() = db::FormatSettings();
        searchDialog = ui::Form::create<lookup::TF_PesquisaGlobal5>();
        lookup::F_PesquisaGlobal5 = searchDialog.get();
        previousHandler = ui::Application::instance().exceptionHandler();
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
    }

    void TearDown() override {
        for (ui::FormPtr<Browser>& b : browsers) b.reset();
        searchDialog.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        ui::Application::instance().setExceptionHandler(previousHandler);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        HostDatabaseTest::TearDown();
    }

    void config(const char* column, const QVariant& value) {
        run(QStringLiteral("UPDATE KELMO.CONFIG_KELMO SET %1 = :v").arg(QLatin1String(column)),
            {{"v", value}});
    }

    // A request stored for ANA's current company, dated yesterday.
    void addRequest(int numero, const char* aprovado = "P", const QVariant& processo = {}, int material = 100,
                    int tipo = 1) {
        run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "DATA, "
            "CODIGO_MATERIAL, QUANTIDADE, APROVADO, NUMERO_PROCESSO, TIPO, CODIGO_ALMOXARIFADO, "
            "CODIGO_FUNCIONARIO) VALUES (2024, :n, 2, SYSDATE - 1, :m, 3, :a, :p, :t, 10, 7)",
            {{"n", numero},
             {"m", material},
             {"a", QString::fromLatin1(aprovado)},
             {"p", processo},
             {"t", tipo}});
    }

    // A browser shown as the host shows it modelessly; the test releases it.
    Browser* showBrowser() {
        Browser* b = browsers.emplace_back(ui::Form::create<Browser>()).get();
        b->show();
        QApplication::processEvents();
        return b;
    }

public:
    Browser* browser() {
        if (browsers.empty()) showBrowser();
        return browsers.front().get();
    }
    Editor* editor() { return browser()->editor(); }
    db::Field& field(const char* name) { return browser()->MainTable.fieldByName(QString::fromLatin1(name)); }

protected:
    // Runs `steps` in the editor once it shows; what the steps leave open is closed without saving.
    void whenEditorShows(testsupport::DialogAnswerer& answers, std::function<void(Editor*)> steps,
                         Browser* owner = nullptr) {
        Browser* b = owner ? owner : browser();
        answers.onWindow(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [b, steps](QWidget*) {
            // The offscreen platform does not activate a window shown again; a desktop does.
            QApplication::setActiveWindow(b->editor());
            QApplication::processEvents();
            steps(b->editor());
            if (b->editor()->isVisible()) b->editor()->hide();
        });
    }

    // Leaves a field as the user does, by giving another control the focus.
    static void leave(QWidget* from, QWidget* to) {
        testsupport::focus(from);
        testsupport::focus(to);
    }

    // Types a code into a field of the shown editor (empty: erases it) and leaves it for another.
    // What saving a request asks for: materials released for purchase, material 100's default unit,
    // the stationery group charged to account 3101 (commitment 3101, cost object 50) and the central
    // warehouse to cost object 50.
    void savableRequests() {
        exec(R"(UPDATE KELMO_MAT.MATERIAL SET DATA_VISTO = TO_DATE('01/01/2024', 'DD/MM/YYYY');
                UPDATE KELMO_MAT.GRUPO SET CONTA_CONTABIL = 3101 WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1;
                UPDATE KELMO_MAT.ALMOXARIFADO SET CODIGO_OBJETO_CUSTO = 50 WHERE CODIGO_ALMOXARIFADO = 10;
                UPDATE KELMO_RH.FUNCIONARIO SET ALTERAR_EMPENHO_SOLICIT_COMPRA = 1;
                INSERT INTO KELMO_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,
                       UNIDADE_DEFAULT) VALUES (100, 'CX', 1, 1);
                INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES
                    (3101, 'Material de escritório', 1, 1);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO,
                       DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (1, 1, 3101, '3.1.01', 'Material de escritório', 1);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES
                    (1, 50))");
    }

    // With savableRequests(): what a request of direct application needs to be saved, with the other
    // materials' default units and the commitments and accounts of company 2.
    void directApplications() {
        exec(R"(INSERT INTO KELMO_MAT.IDENTIFICACAO (CODIGO_IDENTIFICACAO, DESCRICAO, CONFIRMA, COMPRA) VALUES
                    (3, 'Compra confirmada', 1, 1);
                INSERT INTO KELMO_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,
                       UNIDADE_DEFAULT) VALUES (102, 'UN', 1, 1), (103, 'UN', 1, 1), (107, 'UN', 1, 1);
                INSERT INTO KELMO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES
                    (51, 'Manutenção'), (52, 'Diretoria');
                INSERT INTO KELMO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES
                    (3102, 'Manutenção predial', 1, 1), (3104, 'Não financeiro', 1, 0);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO,
                       DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES
                    (2, 2, 3102, '3.1.02', 'Manutenção predial', 1),
                    (4, 2, 3104, '3.1.04', 'Não financeiro', 1);
                INSERT INTO KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES
                    (2, 50), (2, 51), (4, 50))");
    }

    // Fills a valid request of direct application into the editor's record, as the user would have
    // left it, the focus on the brand (no code field to leave).
    void fillDirectApplication(Editor* e) {
        field("TIPO").setAsInteger(2);
        field("CODIGO_ALMOXARIFADO").setAsInteger(10);
        field("CODIGO_MATERIAL").setAsInteger(102);
        field("QUANTIDADE").setAsFloat(2);
        field("CODIGO_EMPENHO").setAsInteger(3102);
        testsupport::focus(e->DBEdit5);
    }

    static void enter(QLineEdit* edit, const QString& text, QWidget* next) {
        testsupport::retype(edit, text);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        testsupport::focus(next);
    }

    std::vector<ui::FormPtr<Browser>> browsers;
    ui::FormPtr<lookup::TF_PesquisaGlobal5> searchDialog;
    QStringList errors;
    ui::Application::ExceptionHandler previousHandler;
};
