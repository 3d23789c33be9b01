/*
 * Validates four codes of the request against the database as the user leaves their fields, and
 * fills in the name or description that belongs to each. Every search handler stores the chosen
 * code in the record and then calls the matching exit handler, so a picked code passes the same
 * check as a typed one. The record reached through campo is the shared state: the warehouse check
 * and list both depend on the company already stored there. The service order alone shows its
 * description in a label instead of a record field.
 */
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The editor's code fields: company, warehouse, requester and service order, each with its exit and
// its search.

#include "platform/db/Field.h"
#include "platform/db/Values.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario_Comum.h"
#include "session/U_Funcoes.h"

namespace purchase_requests {

using namespace detalhe;

// ---------------------------------------------------------------- company

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit() {
    if (DBEdit1->text().isEmpty()) return;
    db::Query q(QStringLiteral("data_base"));
    // The permission test is part of the query, so a company that does not exist and one the user
    // may not use both give no row and end in the same warning.
    q.sql().add(QStringLiteral(
        "select 1 from kelmo_fis.empresa e where kelmo.permissao_empresa(e.codigo_empresa) = 1 "
        "and e.codigo_empresa = :p_codigo_empresa"));
    // The code is taken from the record and not from the edit's text, so the record must already
    // hold the typed company when this handler runs.
    q.paramByName(QStringLiteral("p_codigo_empresa"))
        .setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
    q.open();
    if (!q.isEmpty()) {
        campo(QStringLiteral("RAZAO_SOCIAL"))
            .setValue(session::BuscaCampo(QStringLiteral("KELMO_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                          QStringLiteral("Codigo_Empresa"), QString(),
                                          campo(QStringLiteral("CODIGO_EMPRESA")).value()));
        return;
    }
    ui::messageDlg(QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
                   ui::MsgKind::Warning, ui::mbOK);
    campo(QStringLiteral("RAZAO_SOCIAL")).clear();
    // Focus is moved with focusControl and the handler returns normally, unlike the warehouse and
    // requester exits, which end a refusal through recusar.
    ui::focusControl(DBEdit1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick() {
    focar(DBEdit1);
    const QVariant codigo = pesquisar(
        QStringLiteral("select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from "
                       "kelmo_fis.empresa  where kelmo.permissao_empresa(empresa.codigo_empresa) = 1"));
    if (db::isNull(codigo)) return;
    // The code must be in the record before the exit handler runs, because that handler reads
    // CODIGO_EMPRESA back from it.
    campo(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(db::variantToFloat(codigo));
    DBEdit1Exit();
}

// ---------------------------------------------------------------- warehouse

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit() {
    if (DBEdit13->text().isEmpty()) {
        campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        return;
    }
    db::Query q(db::kDataBase);
    // A warehouse counts only when it belongs to the record's company and has at least one row in
    // ESTOQUE. One without stock rows is refused with the same message as an unknown code.
    q.sql().add(QStringLiteral(
        "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO , NOME FROM KELMO_MAT.V_ALMOXARIFADO A WHERE "
        "CODIGO_EMPRESA = "
        ":CODIGO_EMPRESA  AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   AND EXISTS (SELECT 1 FROM "
        "KELMO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO )"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(db::variantToFloat(DBEdit13->text()));
    q.open();
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"),
                       ui::MsgKind::Warning, ui::mbOK);
        // The line after this block reads NOME from the query, which has no row here, so the code
        // counts on recusar not returning.
        recusar(DBEdit13);
    }
    campo(QStringLiteral("NOME_ALMOXARIFADO")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick() {
    // The filters match those of DBEdit13Exit, so a warehouse offered here also passes the check
    // there; change both together. The company is written into the text: 12 gives
    // "A.CODIGO_EMPRESA = 12", while a Null company gives "= NULL", which matches no row and
    // leaves the list empty.
    const QVariant codigo = pesquisar(
        QStringLiteral("SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\"   FROM "
                       "KELMO_MAT.V_ALMOXARIFADO  A  WHERE A.CODIGO_EMPRESA = ") +
        sqlNumber(campo(QStringLiteral("CODIGO_EMPRESA")).value()) +
        QStringLiteral("   AND EXISTS (SELECT 1 FROM KELMO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = "
                       "A.CODIGO_ALMOXARIFADO ) "));
    if (db::isNull(codigo)) return;
    campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(codigo);
    DBEdit13Exit();
}

// ---------------------------------------------------------------- requester

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit() {
    // An emptied code takes its name with it, so the record never keeps the name of a requester
    // who was removed.
    if (DBEdit11->text().isEmpty()) {
        campo(QStringLiteral("NOME_FUNCIONARIO")).clear();
        return;
    }
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG #1598*/ Codigo_Funcionario FROM KELMO_RH.Funcionario"),
                      QStringLiteral("WHERE Codigo_Funcionario = :funcionario")});
    q.paramByName(QStringLiteral("funcionario")).setAsInteger(db::variantToInteger(DBEdit11->text()));
    q.open();
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Funcionário Inexistente !"), ui::MsgKind::Error, ui::mbOK);
        campo(QStringLiteral("NOME_FUNCIONARIO")).clear();
        recusar(DBEdit11);
    }
    // The check above used the typed text, but the name is looked up by the code in the record, so
    // the two must agree by the time the field is left.
    campo(QStringLiteral("NOME_FUNCIONARIO"))
        .setValue(session::BuscaCampo(QStringLiteral("KELMO_RH.FUNCIONARIO"), QStringLiteral("nome"),
                                      QStringLiteral("CODIGO_FUNCIONARIO"), QString(),
                                      campo(QStringLiteral("CODIGO_FUNCIONARIO")).value()));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick() {
    focar(DBEdit11);
    const QVariant codigo = pesquisar(QStringLiteral(
        "Select /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from kelmo_rh.funcionario "));
    if (db::isNull(codigo)) return;
    campo(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(codigo);
    DBEdit11Exit();
}

// ---------------------------------------------------------------- service order

void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit() {
    // The label is not tied to the record, so it has to be emptied by hand when the code goes.
    if (edtOrdemServico->text().isEmpty()) {
        clearText(txtOrdemServico);
        return;
    }
    db::Query q(db::kDataBase);
    // An order is accepted only while both closing dates are Null; a date in either one makes it
    // count as closed, and the user gets the same message as for an unknown number.
    q.sql().setLines({
        QStringLiteral("SELECT os.descricao_ordem_servico, "),
        QStringLiteral("       os.sequencial_ordem_servico "),
        QStringLiteral("  FROM kelmo_man.ordem_servico os "),
        QStringLiteral(" WHERE os.data_pre_encerramento IS NULL "),
        QStringLiteral("   AND os.data_encerramento IS NULL "),
        QStringLiteral("   AND os.sequencial_ordem_servico = :sequencial_ordem_servico"),
    });
    db::Param& sequencial = q.paramByName(QStringLiteral("sequencial_ordem_servico"));
    sequencial.setDataType(db::FieldType::Integer);
    sequencial.setAsInteger(db::variantToInteger(edtOrdemServico->text()));
    q.open();
    if (!q.isEmpty()) {
        txtOrdemServico->setText(q.fieldByName(QStringLiteral("descricao_ordem_servico")).asString());
        return;
    }
    ui::messageDlg(QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), ui::MsgKind::Error,
                   ui::mbOK);
    ui::focusControl(edtOrdemServico);
    clearText(txtOrdemServico);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick() {
    focar(edtOrdemServico);
    // The same two date conditions as in edtOrdemServicoExit keep closed orders out of the list,
    // with the latest opened first.
    const QVariant codigo = pesquisar(
        QStringLiteral(
            "Select /*PRG #1597*/os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data "
            "Abertura\",  os.descricao_ordem_servico \"Descrição\" from kelmo_man.ordem_servico os WHERE "
            "os.data_pre_encerramento IS NULL AND os.data_encerramento IS NULL order by os.data_abertura "
            "desc"),
        3);
    if (db::isNull(codigo)) return;
    campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(codigo);
    edtOrdemServicoExit();
}

}  // namespace purchase_requests
