/*
 * Holds what has to be true of a purchase request when it is written to the database. It supplies
 * the insert, update, delete, lock and re-read statements, fills the defaults of a new record, and
 * runs the chain of checks and fills that guards each save. The chain works on the current record
 * of MainTable and on the editor's controls; a failing rule leaves through stop, which throws, so
 * the later rules do not run. Order matters, since some steps fill fields that later ones test.
 * The delete handler and the copying of a request for repeating are here too.
 */
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

// The request rules of the browser's MainTable: the statements that write a request, the blocked
// material, a new request's defaults, the save rules and the delete.

#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "session/U_Funcoes.h"

namespace purchase_requests {

// ---------------------------------------------------------------- write statements

// The request's own columns, written by the editor's save and delete.
void TF_Solicitacao_Compra_Usuario::buildUpdateStatements() {
    // The VALUES list below is matched to these 26 names by position, so a column added here needs
    // its parameter at the same place there. The update and lock statements have their own lists
    // and must be extended separately.
    const QString colunas = QStringLiteral(
        "ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO, CODIGO_MATERIAL, ANO_PROCESSO, "
        "NUMERO_PROCESSO, "
        "DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, AUTORIZANTE, MARCA, CODIGO_USUARIO, TIPO, FORMA, "
        "CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO, CODIGO_FUNCIONARIO, USO_INTERNO, "
        "CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO, PRIORIDADE, CODIGO_ALMOXARIFADO, "
        "SEQUENCIAL_ORDEM_SERVICO");
    // CODIGO_OBJETO_CUSTO and CODIGO_OBJETO_CUSTO_ORCAMENTO are both written from the second one's
    // parameter, here and in the update, so the two columns stay equal whatever the record holds
    // in the first.
    UPD_MainTable.insertSql.setLines({
        QStringLiteral("INSERT INTO /*PRG# 2076*/ KELMO_MAT.SOLICITACAO_COMPRA"),
        QStringLiteral("  (") + colunas + QStringLiteral(")"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_MATERIAL, "
            ":ANO_PROCESSO, :NUMERO_PROCESSO, :DATA, :QUANTIDADE, :PREVISAO_ENTREGA, :APROVADO, "
            ":AUTORIZANTE, :MARCA, :CODIGO_USUARIO, :TIPO, :FORMA, :CODIGO_OBJETO_CUSTO_ORCAMENTO, "
            ":CODIGO_EMPENHO, :OBSERVACAO, :CODIGO_FUNCIONARIO, :USO_INTERNO, :CODIGO_UNIDADE_MEDIDA, "
            ":CODIGO_EMPRESA, :DATA_APROVACAO, :PRIORIDADE, :CODIGO_ALMOXARIFADO, "
            ":SEQUENCIAL_ORDEM_SERVICO)"),
    });
    // The row is found by the OLD_ values, the key as it was read, because the SET part writes the
    // key columns as well. Searching by the new key would miss the row if year or number had
    // changed.
    UPD_MainTable.modifySql.setLines({
        QStringLiteral("UPDATE /*PRG# 2076*/ KELMO_MAT.SOLICITACAO_COMPRA"),
        QStringLiteral("   SET ANO_SOLICITACAO = :ANO_SOLICITACAO,"),
        QStringLiteral("       NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO,"),
        QStringLiteral("       CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO,"),
        QStringLiteral("       CODIGO_MATERIAL = :CODIGO_MATERIAL,"),
        QStringLiteral("       ANO_PROCESSO = :ANO_PROCESSO,"),
        QStringLiteral("       NUMERO_PROCESSO = :NUMERO_PROCESSO,"),
        QStringLiteral("       DATA = :DATA,"),
        QStringLiteral("       QUANTIDADE = :QUANTIDADE,"),
        QStringLiteral("       PREVISAO_ENTREGA = :PREVISAO_ENTREGA,"),
        QStringLiteral("       APROVADO = :APROVADO,"),
        QStringLiteral("       AUTORIZANTE = :AUTORIZANTE,"),
        QStringLiteral("       MARCA = :MARCA,"),
        QStringLiteral("       CODIGO_USUARIO = :CODIGO_USUARIO,"),
        QStringLiteral("       TIPO = :TIPO,"),
        QStringLiteral("       FORMA = :FORMA,"),
        QStringLiteral("       CODIGO_OBJETO_CUSTO_ORCAMENTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO,"),
        QStringLiteral("       CODIGO_EMPENHO = :CODIGO_EMPENHO,"),
        QStringLiteral("       OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("       CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO,"),
        QStringLiteral("       USO_INTERNO = :USO_INTERNO,"),
        QStringLiteral("       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
        QStringLiteral("       PRIORIDADE = :PRIORIDADE,"),
        QStringLiteral("       CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO"),
        QStringLiteral("   AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO"),
    });
    // Removes the request's row alone; MainTableBeforeDelete has by then removed the attachments
    // that carry the same year and number.
    UPD_MainTable.deleteSql.setLines({
        QStringLiteral("DELETE FROM /*PRG# 2076*/ KELMO_MAT.SOLICITACAO_COMPRA"),
        QStringLiteral(" WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO"),
        QStringLiteral("   AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO"),
    });
    // Before a request is changed or deleted, inside the transaction: its row as stored now, locked,
    // must still hold what the list read in the columns the change writes. The save rules keep the
    // approval stored now and set the unit again, so those two are no change.
    UPD_MainTable.lockSql.setLines({
        QStringLiteral(
            "SELECT /*PRG# 2076*/ CODIGO_OBJETO_CUSTO, CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO, "
            "DATA, QUANTIDADE,"),
        QStringLiteral("       PREVISAO_ENTREGA, AUTORIZANTE, MARCA, CODIGO_USUARIO, TIPO, FORMA, "
                       "CODIGO_OBJETO_CUSTO_ORCAMENTO,"),
        QStringLiteral("       CODIGO_EMPENHO, OBSERVACAO, CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_EMPRESA, "
                       "PRIORIDADE,"),
        QStringLiteral("       CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral("  FROM KELMO_MAT.SOLICITACAO_COMPRA"),
        QStringLiteral(" WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO"),
        QStringLiteral("   AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO"),
        QStringLiteral("   FOR UPDATE"),
    });
    // Once written, the request's row is read again as the list shows it: what the database filled
    // in or rounded, and the names beside its codes, as a new search would show them.
    UPD_MainTable.fetchRowSql.setLines(requestByKey());
}
// ---------------------------------------------------------------- request rules

bool TF_Solicitacao_Compra_Usuario::Material_Bloqueado(double codigo_material) {
    // The entry with the highest id decides: if entry 4 says "B" and entry 9 says something else,
    // the material is not blocked. Without entries MAX is null and the first half finds nothing,
    // while NOT EXISTS opens the second half, which reads the material's own situation. The two
    // halves therefore exclude each other.
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ H.TIPO"),
        QStringLiteral("  FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral(
            " WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_MATERIAL)"),
        QStringLiteral(
            "                                             FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H2"),
        QStringLiteral(
            "                                            WHERE H2.CODIGO_MATERIAL = :CODIGO_MATERIAL)"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT M.SITUACAO TIPO"),
        QStringLiteral("  FROM KELMO_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H3"),
        QStringLiteral("                    WHERE H3.CODIGO_MATERIAL = :CODIGO_MATERIAL)"),
    });
    // The name occurs three times in the statement but is one parameter, so it is bound once.
    db::Param& material = q.paramByName(QStringLiteral("CODIGO_MATERIAL"));
    material.setDataType(db::FieldType::Float);
    material.setAsFloat(codigo_material);
    q.open();
    // An unknown material gives no row and counts as not blocked; checkMaterialOfUser rejects it
    // later in the save.
    return !q.isEmpty() && q.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("B");
}

// The defaults of a new request, in this order: the user's employee and cost object, priority,
// company, type, the next number (drawn now: an abandoned request leaves a gap), year, form and the
// workstation's date.
void TF_Solicitacao_Compra_Usuario::MainTableAfterInsert() {
    {
        db::Query funcionario(db::kDataBase);
        funcionario.sql().setLines({
            QStringLiteral("SELECT /*PRG# 2076*/ codigo_objeto_custo, codigo_funcionario"),
            QStringLiteral("  FROM KELMO_RH.Funcionario"),
            QStringLiteral(" WHERE UPPER(username) = UPPER(:username)"),
        });
        funcionario.paramByName(QStringLiteral("username")).setAsString(session::RetornaUsuarioBanco());
        funcionario.open();
        // A database user without an employee record leaves both fields as they are, and the
        // insert goes on.
        if (!funcionario.isEmpty()) {
            MainTable.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"))
                .setValue(funcionario.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
            MainTable.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO"))
                .setValue(funcionario.fieldByName(QStringLiteral("codigo_funcionario")).value());
        }
    }
    MainTable.fieldByName(QStringLiteral("PRIORIDADE")).setAsInteger(0);
    const QVariant escolhida = DBComboBoxEmpresa->keyValue();
    const bool todas = db::isNull(escolhida) || db::variantToFloat(escolhida) == 0;
    MainTable.fieldByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(todas ? session::EmpresaAtual() : escolhida);
    // Type 1 is a stock request, the kind that checkMaterialKind restricts to stock materials and
    // fillStockAccount charges automatically.
    MainTable.fieldByName(QStringLiteral("TIPO")).setAsInteger(1);
    // The query belongs to the editor, so FormCreate must have run before the first insert.
    // Closing and opening it runs it again for each new record; leaving it open would hand out the
    // previous number.
    db::Query& numero = editor_->Q_Numero_Solicitacao;
    numero.close();
    numero.open();
    MainTable.fieldByName(QStringLiteral("NUMERO_SOLICITACAO"))
        .setAsInteger(numero.fieldByName(QStringLiteral("NUMERO")).asInteger());
    numero.close();
    // Year and date come from a single reading of the clock, so a request started at the turn of
    // the year cannot have a year that disagrees with its date.
    const QDateTime agora = db::currentDateTime();
    MainTable.fieldByName(QStringLiteral("ANO_SOLICITACAO")).setAsInteger(agora.date().year());
    MainTable.fieldByName(QStringLiteral("FORMA")).setAsInteger(1);
    MainTable.fieldByName(QStringLiteral("DATA")).setAsDateTime(agora);
}

// ---------------------------------------------------------------- a repeated request

Repeticao TF_Solicitacao_Compra_Usuario::repeticao(db::Dataset& solicitacao) {
    // Number, year, dates, approval, process and order are the new request's own; the material's
    // names are read again by its exit.
    static const char* const colunas[] = {
        "TIPO",
        "CODIGO_EMPRESA",
        "CODIGO_ALMOXARIFADO",
        "NOME_ALMOXARIFADO",
        "CODIGO_MATERIAL",
        "QUANTIDADE",
        "MARCA",
        "OBSERVACAO",
        "CODIGO_EMPENHO",
        "DESCRICAO_EMPENHO",
        "CODIGO_OBJETO_CUSTO_ORCAMENTO",
        "DESC_OBJETO_CUSTO_ORCAMENTO",
        "SEQUENCIAL_ORDEM_SERVICO",
        "DESCRICAO_ORDEM_SERVICO",
    };
    // Null values are copied too, so a column the old request left empty is present in the map as
    // null. Each name must exist in the dataset passed in; both the list and requestByKey meet
    // this because they share requestRow.
    Repeticao valores;
    for (const char* coluna : colunas) {
        const QString nome = QString::fromLatin1(coluna);
        valores.insert(nome, solicitacao.fieldByName(nome).value());
    }
    return valores;
}

// Reads the request from the database and not from the list, so it need not match the current
// filters. The copy itself is left to the other overload, which keeps one set of repeated columns.
Repeticao TF_Solicitacao_Compra_Usuario::repeticao(double ano_solicitacao, double numero_solicitacao) {
    db::Query q(db::kDataBase);
    q.sql().setLines(requestByKey());
    q.paramByName(QStringLiteral("ANO_SOLICITACAO")).setAsFloat(ano_solicitacao);
    q.paramByName(QStringLiteral("NUMERO_SOLICITACAO")).setAsFloat(numero_solicitacao);
    q.open();
    return q.isEmpty() ? Repeticao() : repeticao(q);
}

// ---------------------------------------------------------------- save rules

namespace {

// Stops the save: the message, then the focus on the control that holds the value (when given and
// able to take it), then a silent abort.
[[noreturn]] void stop(const QString& message, ui::MsgKind kind, QWidget* focus = nullptr) {
    // The message is modal, so the focus moves only after the user has closed it. ui::abort has to
    // leave by an exception: callers go on to read fields that exist only if stop did not return.
    ui::messageDlg(message, kind, ui::mbOK);
    if (focus) ui::focusControl(focus);
    ui::abort();
}

// Leaves the query open on its first row, so a caller can read the fields straight after a true
// answer. Text and parameters must be complete before the call.
bool hasRow(db::Query& q) {
    q.open();
    return !q.isEmpty();
}

// Shared by two rules. checkMaterialOfUser passes the family and group it found, while
// checkActiveGroup has no row to read and passes empty texts.
QString grupoDesativado(const QString& codigoFamilia, const QString& familia, const QString& codigoGrupo,
                        const QString& grupo) {
    return QStringLiteral(
               "Não será possível comprar este material, pois o grupo do mesmo está desativado! \n"
               "(FAMILIA = ") +
           codigoFamilia + QStringLiteral(" - ") + familia + QStringLiteral("; GRUPO = ") + codigoGrupo +
           QStringLiteral(" - ") + grupo + QStringLiteral(")");
}

// Compares the displayed text, with a comma or a point as the decimal sign, so the labels must
// keep two decimals. "12,50" counts as pending, and so does any text other than the two zeros, an
// empty one included.
bool pendingShown(const QLabel* figure) {
    return figure->text() != QLatin1String("0,00") && figure->text() != QLatin1String("0.00");
}

}  // namespace

// Shortens access to a field of the current record; the rules below both read and fill the record
// through it.
db::Field& TF_Solicitacao_Compra_Usuario::campo(const char* name) const {
    return MainTable.fieldByName(QString::fromLatin1(name));
}

// Fills come before the rules that depend on them: the cost object is completed before
// checkCostObjectOfUser tests it, and checkReleaseForPurchase yields what fillApproval needs.
// Fields filled before a later rule fails stay in the unsaved record, so each fill must give a
// right result when the save is tried again. The question about pending purchases comes last, so
// it is asked only for a request that passed the other rules.
void TF_Solicitacao_Compra_Usuario::MainTableBeforePost() {
    TF_Detalhe_Solicitacao_Compra_Usuario& editor = *editor_;
    checkMaterialInWarehouse(editor);
    checkWarehouseOfCompany();
    // Comes before the rules on group and release, so a blocked material is reported as blocked
    // even if it would fail those as well.
    if (Material_Bloqueado(campo("CODIGO_MATERIAL").asFloat()))
        stop(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"),
             ui::MsgKind::Error, editor.DBEdit2);
    checkMaterialOfUser(editor);
    checkMaterialKind(editor);
    fillDefaultUnit(editor);
    const Liberacao liberacao = checkReleaseForPurchase(editor);
    checkActiveGroup(editor);
    fillApproval(liberacao);
    fillCostObjectOfEmployee(editor);
    checkCostObjectOfUser(editor);
    // Zero is refused along with negative quantities; a fraction such as 0.5 passes.
    if (campo("QUANTIDADE").asFloat() <= 0)
        stop(QStringLiteral("A quantidade deve ser maior ZERO !"), ui::MsgKind::Error, editor.DBEdit3);
    checkAccount(editor);
    // Runs after checkAccount, which has therefore tested the account as entered. For type 1 the
    // account and cost object found here then take its place, and checkRequired looks at the
    // editor afterwards.
    if (campo("TIPO").asInteger() == 1) fillStockAccount();
    // Runs the editor's own exit handling for the account, at a point where fillStockAccount may
    // just have changed CODIGO_EMPENHO.
    if (!editor.DBEdit14->text().isEmpty()) editor.DBEdit14Exit();
    checkDates(editor);
    checkRequired(editor);
    checkStockRecord(editor);
    askAboutPending(editor);
}

// With stock per warehouse, the material is stocked in the request's warehouse and the user may
// ask for it.
void TF_Solicitacao_Compra_Usuario::checkMaterialInWarehouse(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Does nothing unless the editor's configuration value is 1. The later rules still check the
    // user's right to the material, and checkStockRecord still checks that it is stocked in the
    // warehouse.
    if (editor.Utiliza_Baixa_Solicit_Compra != 1) return;
    db::Query q(db::kDataBase);
    // USER is the Oracle session's user, so the permission test works only while people connect
    // with their own database accounts. The inner joins mean that an inactive group, a missing
    // permission and a missing stock row all end in an empty result, and so in the same message.
    db::SqlLines& sql = q.sql();
    sql.setLines({
        QStringLiteral(
            "SELECT /*PRG# 2076*/ DISTINCT M.codigo_familia, M.codigo_grupo, M.codigo_material, "
            "M.codigo_almoxarifado, nvl(M.aplicacao_direta,0) aplicacao_direta, M.tipo_material, M.NOME"),
        QStringLiteral("  FROM KELMO_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN KELMO_MAT.V_ALMOXARIFADO A ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KELMO_MAT.ENDERECO_ALMOXARIFADO EA ON E.ID_ENDERECO_ALMOXARIFADO = "
                       "EA.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  JOIN KELMO_MAT.MATERIAL M ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KELMO_MAT.GRUPO G ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = "
                       "G.CODIGO_GRUPO"),
        QStringLiteral(
            "  JOIN KELMO_MAT.GRUPO_USUARIO U ON M.CODIGO_GRUPO = U.CODIGO_GRUPO AND U.CODIGO_FAMILIA = "
            "G.CODIGO_FAMILIA AND G.CODIGO_GRUPO = U.CODIGO_GRUPO"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :COD_MATERIAL"),
        QStringLiteral("   AND U.USUARIO = TRIM(USER)"),
        QStringLiteral("   AND G.ATIVO = 1"),
        QStringLiteral("   AND U.SOLICITA_COMPRA = 1"),
    });
    // A stock request refuses materials meant for direct application; a null flag counts as 0 and
    // passes. Other types take both kinds, as in checkMaterialKind.
    if (campo("TIPO").asInteger() == 1) sql.add(QStringLiteral("   AND nvl(M.APLICACAO_DIRETA,0) = 0"));
    // The optional condition, this one and the sort have to be added in this order, because ORDER
    // BY must close the statement. The warehouse parameter is bound below, once the line that
    // names it is in the text.
    sql.add(QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado"));
    sql.add(QStringLiteral(" ORDER BY M.NOME"));
    q.paramByName(QStringLiteral("COD_MATERIAL")).setValue(campo("CODIGO_MATERIAL").value());
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setValue(campo("CODIGO_ALMOXARIFADO").value());
    if (!hasRow(q))
        stop(QStringLiteral("Material não pertence ao almoxarifado informado, verifique!"),
             ui::MsgKind::Information, editor.DBEdit2);
}

void TF_Solicitacao_Compra_Usuario::checkWarehouseOfCompany() {
    // A request whose company or warehouse is not a positive code is not tested here, as there is
    // no pair to compare.
    if (campo("CODIGO_ALMOXARIFADO").asFloat() <= 0 || campo("CODIGO_EMPRESA").asFloat() <= 0) return;
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG# 2076*/ 1 FROM KELMO_MAT.V_ALMOXARIFADO A"),
                      QStringLiteral(" WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                      QStringLiteral("   AND A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(campo("CODIGO_EMPRESA").value());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(campo("CODIGO_ALMOXARIFADO").value());
    // Stops without naming a control, so the focus stays where it was.
    if (!hasRow(q))
        stop(QStringLiteral("O Almoxarifado deve pertencer a Empresa selecionada !"), ui::MsgKind::Error);
}

// The group's active flag is selected and not used as a condition. That separates two failures: no
// row means the material does not exist or the user may not request it, while a row with flag 0
// means its group is switched off and can be named in the message.
void TF_Solicitacao_Compra_Usuario::checkMaterialOfUser(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral(
            "SELECT /*PRG# 2076*/ m.nome nome_material, m.codigo_familia, f.nome familia, m.codigo_grupo, "
            "g.nome grupo, g.ativo grupo_ativo"),
        QStringLiteral(
            "  FROM KELMO_MAT.FAMILIA F, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M, KELMO_MAT.GRUPO_USUARIO U"),
        QStringLiteral(" WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
        QStringLiteral("   AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_GRUPO = U.CODIGO_GRUPO"),
        QStringLiteral("   AND M.CODIGO_FAMILIA = U.CODIGO_FAMILIA AND U.USUARIO = TRIM(USER)"),
        QStringLiteral("   AND U.SOLICITA_COMPRA = 1 AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    });
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsInteger(campo("CODIGO_MATERIAL").asInteger());
    if (!hasRow(q))
        stop(QStringLiteral("Material inexistente ou não permitido!"), ui::MsgKind::Error, editor.DBEdit2);
    // Safe to read because stop has already left the method when there was no row.
    if (q.fieldByName(QStringLiteral("grupo_ativo")).asFloat() == 0)
        stop(grupoDesativado(q.fieldByName(QStringLiteral("codigo_familia")).asString(),
                             q.fieldByName(QStringLiteral("familia")).asString(),
                             q.fieldByName(QStringLiteral("codigo_grupo")).asString(),
                             q.fieldByName(QStringLiteral("grupo")).asString()),
             ui::MsgKind::Error, editor.DBEdit2);
}

// The only refused pair is a direct-application material on a request of type 1; the same material
// on type 2 passes, and so does a stock material on either. A missing row also passes, since
// checkMaterialOfUser ran earlier and reports an unknown material.
void TF_Solicitacao_Compra_Usuario::checkMaterialKind(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG# 2076*/ codigo_familia, codigo_grupo, codigo_material, "
                                     "aplicacao_direta, tipo_material FROM KELMO_MAT.Material"),
                      QStringLiteral("WHERE codigo_material = :cod_material")});
    q.paramByName(QStringLiteral("cod_material")).setValue(campo("CODIGO_MATERIAL").value());
    if (!hasRow(q) || q.fieldByName(QStringLiteral("aplicacao_direta")).asFloat() != 1 ||
        campo("TIPO").asInteger() != 1)
        return;
    stop(QStringLiteral("Material imcompatível com o tipo de solicitação\n"
                        "Para o tipo de soliticação:\n"
                        "1) ESTOQUE: somente serão aceitos materiais de estoque\n"
                        "2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta"),
         ui::MsgKind::Error, editor.DBEdit2);
}

// Replaces whatever unit the record holds, on a change as well as on a new request, so the saved
// unit follows the material's current default. The quantity is not converted.
void TF_Solicitacao_Compra_Usuario::fillDefaultUnit(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG# 2076*/ unidade_medida_conversao unidade_medida"),
                      QStringLiteral("  FROM KELMO_MAT.Conversao_Unidade"),
                      QStringLiteral(" WHERE codigo_material = :material AND unidade_default = 1")});
    q.paramByName(QStringLiteral("material")).setAsInteger(campo("CODIGO_MATERIAL").asInteger());
    if (!hasRow(q))
        stop(QStringLiteral("ATENÇÃO: Este material não possui uma unidade conversão default !"),
             ui::MsgKind::Error, editor.DBEdit2);
    // Takes the first row found, so the result is definite only while a material has a single
    // default conversion.
    campo("CODIGO_UNIDADE_MEDIDA").setValue(q.fieldByName(QStringLiteral("unidade_medida")).value());
}

// The material is released for purchase; answers whether its purchases need confirming, with the
// server's time.
TF_Solicitacao_Compra_Usuario::Liberacao TF_Solicitacao_Compra_Usuario::checkReleaseForPurchase(
    TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // The inner join drops a material without an identification, which then counts as not
    // released. Null confirm and purchase flags are read as 0, so a missing purchase flag refuses
    // the material and a missing confirm flag means no confirmation is needed.
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ SYSDATE Data_Aprovacao,NVL(I.CONFIRMA,0) CONFIRMA_COMPRA, "
                       "NVL(I.COMPRA,0) EFETUA_COMPRA, M.Data_visto FROM KELMO_MAT.Material M, "
                       "KELMO_MAT.Identificacao I, DUAL"),
        QStringLiteral("WHERE (I.Codigo_Identificacao = M.Codigo_Identificacao)"),
        QStringLiteral("  AND (M.Codigo_Material=:material)"),
    });
    q.paramByName(QStringLiteral("material")).setValue(campo("CODIGO_MATERIAL").value());
    const bool existe = hasRow(q);
    // Existence is tested first, so Data_visto is read only from a real row. A null there means
    // the material has not been marked as seen, which blocks the purchase.
    if (!existe || q.fieldByName(QStringLiteral("Data_visto")).isNull())
        stop(QStringLiteral("ATENÇÃO: Este material não está liberado para compra.\n"
                            "Por favor entre em contato com o Departamento de Compras."),
             ui::MsgKind::Error, editor.DBEdit2);
    if (q.fieldByName(QStringLiteral("EFETUA_COMPRA")).asInteger() == 0)
        stop(QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado "
                            "para compra ! "),
             ui::MsgKind::Error, editor.DBEdit2);
    // Returned and not written at once, because checkActiveGroup can still refuse the request
    // before fillApproval uses it. The time is the database's SYSDATE, not the workstation's
    // clock.
    return {int(q.fieldByName(QStringLiteral("CONFIRMA_COMPRA")).asInteger()),
            q.fieldByName(QStringLiteral("Data_Aprovacao")).asDateTime()};
}

// checkMaterialOfUser reports a disabled group earlier and with names. This query asks again
// without the user's permission table, and an empty result gives no names to show.
void TF_Solicitacao_Compra_Usuario::checkActiveGroup(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome grupo"),
        QStringLiteral("  FROM KELMO_MAT.FAMILIA F, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M"),
        QStringLiteral(" WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
        QStringLiteral("   AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.ATIVO = 1 AND M.CODIGO_MATERIAL = "
                       ":CODIGO_MATERIAL"),
    });
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(campo("CODIGO_MATERIAL").value());
    // The four empty arguments leave the family and group blank in the message.
    if (!hasRow(q)) stop(grupoDesativado({}, {}, {}, {}), ui::MsgKind::Error, editor.DBEdit2);
}

// A change keeps the approval stored now (an approver may have decided meanwhile); a request
// without one is approved at once, or waits when its material's purchases need confirming.
void TF_Solicitacao_Compra_Usuario::fillApproval(const Liberacao& liberacao) {
    // Overwrites the list's possibly outdated copy with the stored value. If the row is gone, the
    // record keeps what it had. This has to precede the test for an empty approval, or a request
    // decided meanwhile could be approved a second time.
    if (MainTable.state() == db::DatasetState::Edit) {
        db::Query q(db::kDataBase);
        q.sql().setLines(
            {QStringLiteral("SELECT /*PRG# 2076*/ s.aprovado FROM KELMO_MAT.solicitacao_compra s"),
             QStringLiteral(" WHERE s.ano_solicitacao = :ano_solicitacao"),
             QStringLiteral("   AND s.numero_solicitacao = :numero_solicitacao")});
        q.paramByName(QStringLiteral("ano_solicitacao")).setValue(campo("ANO_SOLICITACAO").value());
        q.paramByName(QStringLiteral("numero_solicitacao")).setValue(campo("NUMERO_SOLICITACAO").value());
        if (hasRow(q)) campo("APROVADO").setValue(q.fieldByName(QStringLiteral("aprovado")).value());
    }
    // Any value already present ends the method, so "N" and "P" survive a change as well as "S".
    if (!campo("APROVADO").asString().isEmpty()) return;
    // Flag 0 approves at once with "S" and the server's date without its time; flag 1 leaves the
    // request waiting with "P" and no approval date. Another value would leave the approval empty.
    if (liberacao.confirmaCompra == 0) {
        campo("APROVADO").setAsString(QStringLiteral("S"));
        campo("DATA_APROVACAO").setAsDateTime(db::makeDateTime(liberacao.dataAprovacao.date()));
    } else if (liberacao.confirmaCompra == 1) {
        campo("APROVADO").setAsString(QStringLiteral("P"));
    }
}

// In the unified chart, an account that needs a cost object takes the user's own when none is given.
void TF_Solicitacao_Compra_Usuario::fillCostObjectOfEmployee(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Applies only with the unified chart and while GroupBox1 is shown; checkAccount starts with
    // the same test, so the two should change together.
    if (editor.plano_contas_unificado != 1 || !ui::isShown(editor.GroupBox1)) return;
    // An account counts when it belongs to the request's company or to a company that has it as a
    // branch: if company 5 is a branch of company 2, accounts of both qualify. Accounts with
    // children are left out, since only the lowest level is charged.
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ cc.possui_centro_custo "),
        QStringLiteral("  FROM KELMO_GER.empenho e, KELMO_FIS.conta_contabil cc"),
        QStringLiteral(" WHERE e.codigo_empenho = cc.conta"),
        QStringLiteral("   AND e.codigo_empenho = :codigo_empenho"),
        QStringLiteral(
            "   AND (cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN (SELECT f.codigo_empresa "
            "FROM KELMO_FIS.filial f WHERE f.codigo_empresa_filial = :codigo_empresa))"),
        QStringLiteral("   AND KELMO_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0"),
    });
    q.paramByName(QStringLiteral("codigo_empenho")).setValue(campo("CODIGO_EMPENHO").value());
    q.paramByName(QStringLiteral("codigo_empresa")).setValue(campo("CODIGO_EMPRESA").value());
    // An account that takes no cost object, or a cost object already given, leaves the record
    // alone, so a value the user entered is not overwritten.
    if (!hasRow(q) || q.field(0).asFloat() != 1 || !campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull()) return;
    // The query is a member that stays open between uses, so it is closed before the user name is
    // bound and then run again.
    Q_Funcionario.close();
    Q_Funcionario.paramByName(QStringLiteral("username")).setAsString(session::RetornaUsuarioBanco());
    Q_Funcionario.open();
    const QVariant objeto = Q_Funcionario.fieldByName(QStringLiteral("codigo_objeto_custo")).value();
    // An employee record without a cost object stops the save. A user without any employee record
    // is not stopped at this point, and the field gets the empty query's value.
    if (!Q_Funcionario.isEmpty() && db::isNull(objeto))
        stop(QStringLiteral("ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!"),
             ui::MsgKind::Error, editor.DBEdit12);
    campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(objeto);
}

void TF_Solicitacao_Compra_Usuario::checkCostObjectOfUser(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Nothing to test when the cost object is empty; whether it may be empty is left to the
    // account rules.
    if (campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull() || !ui::isShown(editor.GroupBox1)) return;
    // Two ways give the right: a link between employee and cost object, or the cost object on the
    // employee's own record. Only the existence of a row counts, so UNION ALL may return both
    // without harm. Names are compared in upper case, so the case of the login does not matter.
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ O.Codigo_Objeto_Custo "),
        QStringLiteral("  FROM KELMO_GER.Objeto_Custo_Funcionario O, KELMO_RH.Funcionario F"),
        QStringLiteral(" WHERE F.Codigo_Funcionario = O.Codigo_Funcionario"),
        QStringLiteral("   AND O.Codigo_Objeto_Custo = :Codigo_Objeto_Custo"),
        QStringLiteral("   AND UPPER(F.UserName) = UPPER(:username)"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT U.codigo_objeto_custo FROM KELMO_RH.Funcionario U"),
        QStringLiteral(" WHERE UPPER(U.username) = UPPER(:username)"),
        QStringLiteral("   AND U.Codigo_Objeto_Custo = :Codigo_Objeto_Custo"),
    });
    q.paramByName(QStringLiteral("Codigo_Objeto_Custo"))
        .setValue(campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value());
    q.paramByName(QStringLiteral("username")).setAsString(session::RetornaUsuarioBanco());
    if (!hasRow(q))
        stop(QStringLiteral(
                 "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"),
             ui::MsgKind::Error, editor.DBEdit12);
}

// In the unified chart: the cost object the account allows, none for an account without one, and an
// account visible to the financial module.
void TF_Solicitacao_Compra_Usuario::checkAccount(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    if (editor.plano_contas_unificado != 1 || !ui::isShown(editor.GroupBox1)) return;
    // Has to run before the fields of Q_ContaContabil are read, because the decisions below are
    // about the account of this request.
    editor.verifica_conta_contabil(campo("CODIGO_EMPENHO").asFloat());
    db::Query& conta = editor.Q_ContaContabil;
    // The account has a list of permitted cost objects. If it permits 7 and 9, a request with 8 is
    // stopped, and so is one without a cost object, because comparing with null finds no row.
    if (conta.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() >= 1) {
        db::Query q(db::kDataBase);
        q.sql().setLines({
            QStringLiteral(
                "SELECT /*PRG# 2076*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\""),
            QStringLiteral("  FROM KELMO_GER.OBJETO_CUSTO O"),
            QStringLiteral(" WHERE O.ATIVO = 1"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM KELMO_FIS.conta_contabil_objeto_custo co"),
            QStringLiteral("                WHERE co.codigo_objeto_custo = o.codigo_objeto_custo"),
            QStringLiteral("                  AND co.codigo_conta_contabil = :codigo_conta_contabil)"),
            QStringLiteral("   AND O.codigo_objeto_custo = :codigo_objeto_custo"),
        });
        q.paramByName(QStringLiteral("codigo_conta_contabil"))
            .setValue(conta.fieldByName(QStringLiteral("codigo_conta_contabil")).value());
        q.paramByName(QStringLiteral("codigo_objeto_custo"))
            .setValue(campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value());
        if (!hasRow(q))
            stop(QStringLiteral(
                     "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                 ui::MsgKind::Error, editor.DBEdit12);
    }
    // An account without cost centres must not carry a cost object, so an entered one is cleared
    // silently instead of being refused.
    if (conta.fieldByName(QStringLiteral("possui_centro_custo")).asFloat() == 0 &&
        !campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull())
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").clear();
    // An empty account is not an error of this rule; checkRequired deals with it from the editor's
    // text.
    if (campo("CODIGO_EMPENHO").isNull()) return;
    // The account must be active, of the financial type, without children, and belong to the
    // request's company or to a company that has it as a branch. One message covers all of these
    // failures.
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral(" SELECT /*PRG #2076*/ E.CODIGO_EMPENHO "),
        QStringLiteral("   FROM KELMO_GER.EMPENHO E, KELMO_FIS.CONTA_CONTABIL CC"),
        QStringLiteral(
            "  WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND E.CODIGO_EMPENHO = CC.CONTA"),
        QStringLiteral(
            "    AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
            "FROM KELMO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
        QStringLiteral("    AND KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
        QStringLiteral("    AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
    });
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(campo("CODIGO_EMPRESA").value());
    q.paramByName(QStringLiteral("CODIGO_EMPENHO")).setValue(campo("CODIGO_EMPENHO").value());
    if (!hasRow(q))
        stop(QStringLiteral(
                 "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                 "cadastro de Plano de Contas! "),
             ui::MsgKind::Error, editor.DBEdit14);
}

// A stock request is charged to its material group's stock account and its warehouse's cost object.
void TF_Solicitacao_Compra_Usuario::fillStockAccount() {
    // The configuration switches between the halves: with utiliza_grupo_contas 0 the account is on
    // the group itself, with 1 it comes from a table per group and company. Since each half tests
    // the flag, one configuration value opens only one of them.
    db::Query conta(db::kDataBase);
    conta.sql().setLines({
        QStringLiteral(" SELECT /*PRG# 2076*/ g.conta_contabil codigo_conta_contabil "),
        QStringLiteral("   FROM KELMO.config_kelmo c, KELMO_MAT.grupo g, KELMO_MAT.material m"),
        QStringLiteral("  WHERE m.codigo_familia = g.codigo_familia AND m.codigo_grupo = g.codigo_grupo"),
        QStringLiteral("    AND m.codigo_material = :codigo_material AND c.utiliza_grupo_contas = 0"),
        QStringLiteral("UNION"),
        QStringLiteral(" SELECT /*PRG# 2076*/ cc.conta codigo_conta_contabil  "),
        QStringLiteral(
            "   FROM KELMO.config_kelmo c, KELMO_MAT.grupo_conta_contabil gc, KELMO_FIS.conta_contabil cc, "
            "KELMO_MAT.material m"),
        QStringLiteral("  WHERE m.codigo_familia = gc.codigo_familia AND m.codigo_grupo = gc.codigo_grupo"),
        QStringLiteral(
            "    AND gc.conta_estoque = cc.codigo_conta_contabil AND m.codigo_material = :codigo_material"),
        QStringLiteral("    AND (gc.codigo_empresa = :codigo_empresa OR :codigo_empresa IN (SELECT "
                       "f.codigo_empresa_filial "
                       "FROM KELMO_FIS.filial f WHERE f.codigo_empresa = gc.codigo_empresa))"),
        QStringLiteral("    AND c.utiliza_grupo_contas = 1"),
    });
    conta.paramByName(QStringLiteral("codigo_material")).setValue(campo("CODIGO_MATERIAL").value());
    // This parameter also stands alone on the left of an IN, where no column beside it gives a
    // type, so the type is declared before the value is bound.
    db::Param& empresa = conta.paramByName(QStringLiteral("codigo_empresa"));
    empresa.setDataType(db::FieldType::Float);
    empresa.setValue(campo("CODIGO_EMPRESA").value());
    // Without a configured account the entered one stays in the record.
    if (hasRow(conta))
        campo("CODIGO_EMPENHO")
            .setAsFloat(conta.fieldByName(QStringLiteral("codigo_conta_contabil")).asFloat());

    db::Query objeto(db::kDataBase);
    objeto.sql().setLines({QStringLiteral(" SELECT /*PRG# 2076*/ codigo_objeto_custo "),
                           QStringLiteral("   FROM KELMO_MAT.v_almoxarifado"),
                           QStringLiteral("  WHERE codigo_almoxarifado = :codigo_almoxarifado")});
    objeto.paramByName(QStringLiteral("codigo_almoxarifado")).setValue(campo("CODIGO_ALMOXARIFADO").value());
    // Replaces the cost object even when one was entered, and a warehouse whose own is null
    // empties the field. An unknown warehouse changes nothing.
    if (hasRow(objeto))
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO")
            .setValue(objeto.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
}

// The delivery cannot be expected before the request; a forecast not given is not compared.
void TF_Solicitacao_Compra_Usuario::checkDates(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Compares whole days taken from the editor's controls, so the time of day does not matter. A
    // request made on the 10th may expect delivery on the 10th, while the 9th is refused.
    const QDate solicitacao = editor.AdrockDBDateTimeEdit1->date();
    const QDate entrega = editor.AdrockDBDateTimeEdit2->date();
    if (!solicitacao.isValid() || !entrega.isValid() || entrega >= solicitacao) return;
    QWidget* focus = editor.AdrockDBDateTimeEdit2;
    stop(QStringLiteral(
             "A data de solicitação (%1)\nnão pode ser maior do que a\ndata prevista para entrega (%2).")
             .arg(editor.AdrockDBDateTimeEdit1->text(), editor.AdrockDBDateTimeEdit2->text()),
         ui::MsgKind::Warning, focus);
}

void TF_Solicitacao_Compra_Usuario::checkRequired(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Looks at the editor's text and not at the record. The account is demanded only while
    // GroupBox1 is shown, since a user cannot fill in a hidden group.
    if (editor.DBEdit14->text().isEmpty() && ui::isShown(editor.GroupBox1)) {
        // Read only to choose the wording, as the same control holds an accounting account or a
        // commitment depending on this setting.
        const QVariant unificado = session::BuscaConfig(QStringLiteral("plano_contas_unificado"));
        const bool contaContabil = !db::isNull(unificado) && db::variantToFloat(unificado) != 0;
        stop(contaContabil ? QStringLiteral("É necessário informar a Conta contábil!")
                           : QStringLiteral("É necessário informar o Empenho !"),
             ui::MsgKind::Error, editor.DBEdit14);
    }
    if (editor.DBEdit11->text().isEmpty())
        stop(QStringLiteral("Precisa digitar Solicitante !"), ui::MsgKind::Error, editor.DBEdit11);
}

// Unlike checkMaterialInWarehouse, this runs whatever the configuration and ignores the user's
// permissions: a stock row for this material and warehouse is enough. Its failure points to the
// material's registration, so the message and focused control differ.
void TF_Solicitacao_Compra_Usuario::checkStockRecord(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    db::Query q(db::kDataBase);
    q.sql().add(QStringLiteral(
        " SELECT 1 FROM KELMO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO "
        "AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL "));
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(campo("CODIGO_ALMOXARIFADO").value());
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(campo("CODIGO_MATERIAL").value());
    if (!hasRow(q))
        stop(
            QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de "
                           "Materiais!"),
            ui::MsgKind::Error, editor.DBEdit13);
}

void TF_Solicitacao_Compra_Usuario::askAboutPending(TF_Detalhe_Solicitacao_Compra_Usuario& editor) {
    // Asked only for a new request. On a change the figures could include the request being
    // edited, and the user would be asked again at each save.
    if (MainTable.state() != db::DatasetState::Insert) return;
    // One non-zero figure is enough to ask; both labels have to show zero for the save to go on
    // without a question.
    if (!pendingShown(editor.stSolicitacoesPendentes) && !pendingShown(editor.stOrdensPendentes)) return;
    // Any answer other than Yes, closing the dialog included, cancels the save without a further
    // message.
    if (ui::messageDlg(
            QStringLiteral("Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. "
                           "Realmente deseja continuar? "),
            ui::MsgKind::Confirmation, ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
        ui::abort();
}

// A request's attachments go first, inside the delete's own transaction.
void TF_Solicitacao_Compra_Usuario::MainTableBeforeDelete() {
    // Uses the key of the record that is current, so it must run before the delete moves the table
    // to another row. A request without attachments simply deletes no rows here. If this statement
    // throws, the error leaves the handler before the request itself is deleted.
    db::Query anexos(db::kDataBase);
    anexos.sql().setLines({
        QStringLiteral("DELETE /*PRG# 2076*/ FROM KELMO_MAT.solicitacao_compra_anexos"),
        QStringLiteral(" WHERE ano_solicitacao = :ano_solicitacao"),
        QStringLiteral("   AND numero_solicitacao = :numero_solicitacao"),
    });
    anexos.paramByName(QStringLiteral("ano_solicitacao"))
        .setValue(MainTable.fieldByName(QStringLiteral("ANO_SOLICITACAO")).value());
    anexos.paramByName(QStringLiteral("numero_solicitacao"))
        .setValue(MainTable.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).value());
    anexos.execSQL();
}

}  // namespace purchase_requests
