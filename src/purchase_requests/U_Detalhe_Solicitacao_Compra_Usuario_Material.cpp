/*
 * Validates the material code of a purchase request and derives from it the names, the delivery
 * forecast and the stock figures shown beside it. DBEdit2Exit drives the sequence, and the search
 * button ends by calling it, so typed and picked codes pass the same checks. The steps share the
 * current record through campo() and stop by way of refuseMaterial, which aborts the running
 * handler, so their order decides what is already written when one refuses. The stock panel pairs
 * labels with the columns of its statement by position, and its pending figure decides whether the
 * button to the pending requests is shown.
 */
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The editor's material: its exit and search, and the stock panel it fills.

#include "platform/db/Field.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario_Comum.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_SolicitacoesPendentes.h"

#include <QScopeGuard>

namespace purchase_requests {

using namespace detalhe;

// ---------------------------------------------------------------- material

namespace {

// Refuses the material with an error message.
[[noreturn]] void refuseMaterial(TF_Detalhe_Solicitacao_Compra_Usuario& editor, const QString& message) {
    // The message comes first and the abort last: nothing after the abort runs, so the focus must
    // already be back on the material for the user to correct it. Callers rely on this function
    // not returning and need no code for the refused case.
    ui::messageDlg(message, ui::MsgKind::Error, ui::mbOK);
    ui::focusControl(editor.DBEdit2);
    ui::abort();
}

}  // namespace

// Runs the whole acceptance of a material. An emptied edit is not an error: the name is cleared
// and the checks are skipped. Otherwise the steps go from tests that write nothing to those that
// fill the record, and a refusal in one skips everything below it.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit() {
    db::Field& material = campo(QStringLiteral("CODIGO_MATERIAL"));
    if (DBEdit2->text().isEmpty()) {
        campo(QStringLiteral("MATERIAL")).clear();
        // The forecast was derived for the material now removed, so a new request drops it; a
        // request already stored keeps its date.
        if (tabela().state() == db::DatasetState::Insert) campo(QStringLiteral("PREVISAO_ENTREGA")).clear();
        return;
    }
    // The block is looked up by the field's value, while the next two checks convert the edit's
    // text, so field and edit must hold the same code when this handler runs.
    if (browser_.Material_Bloqueado(material.asFloat()))
        refuseMaterial(*this,
                       QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
    checkMaterialInStock();
    // The list carries the family at index 0 and the group at index 1; the defaults below take
    // them in that order.
    const QVariantList familiaGrupo = checkMaterialAllowed();
    defaultCommitment(familiaGrupo[0], familiaGrupo[1]);
    DBEdit12Exit();
    // This step can still refuse the material, which is why the panel and the forecast come after
    // it.
    copyMaterialNames();
    atualiza_painel_estoque(material.asFloat());
    forecastDelivery();
}

// The material has a stock record (in the warehouse typed, when one is) of an active group, and a
// stock request takes no material of direct application.
void TF_Detalhe_Solicitacao_Compra_Usuario::checkMaterialInStock() {
    // The query is a test of existence: no column is read from it, and one row is enough to accept
    // the material. Both optional conditions must be added before the ORDER BY line that ends the
    // statement.
    db::Query q(db::kDataBase);
    db::SqlLines& sql = q.sql();
    sql.setLines({
        QStringLiteral(
            "SELECT /*PRG #1598*/ DISTINCT M.codigo_familia, M.codigo_grupo, M.codigo_material, "
            "A.codigo_almoxarifado, nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material, M.NOME"),
        QStringLiteral("  FROM KELMO_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN KELMO_MAT.ALMOXARIFADO A ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KELMO_MAT.ENDERECO_ALMOXARIFADO EA ON E.ID_ENDERECO_ALMOXARIFADO = "
                       "EA.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  JOIN KELMO_MAT.MATERIAL M ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KELMO_MAT.GRUPO G ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = "
                       "G.CODIGO_GRUPO"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :COD_MATERIAL"),
        QStringLiteral("   AND G.ATIVO = 1"),
    });
    if (campo(QStringLiteral("TIPO")).asString() == kEstoque)
        sql.add(QStringLiteral("   AND nvl(M.APLICACAO_DIRETA,0) = 0"));
    // The same flag guards the condition and its parameter, because the parameter exists in the
    // statement only when the line was added.
    const bool almoxarifado = !DBEdit13->text().isEmpty();
    if (almoxarifado) sql.add(QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"));
    sql.add(QStringLiteral(" ORDER BY M.NOME"));
    q.paramByName(QStringLiteral("COD_MATERIAL")).setAsFloat(db::variantToFloat(DBEdit2->text()));
    if (almoxarifado)
        q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(db::variantToFloat(DBEdit13->text()));
    q.open();
    if (!q.isEmpty()) return;
    refuseMaterial(
        *this,
        Utiliza_Baixa_Solicit_Compra == 1
            ? QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !")
            : QStringLiteral("Material não Existente !"));
}

// The database user may ask to buy materials of the material's family and group; answers them.
QVariantList TF_Detalhe_Solicitacao_Compra_Usuario::checkMaterialAllowed() {
    // The query is a member used again on each exit; closing it first makes open() run it with the
    // new code.
    q_validacao.close();
    q_validacao.paramByName(QStringLiteral("cod_material")).setAsFloat(db::variantToFloat(DBEdit2->text()));
    q_validacao.open();
    // The returned values are read before the guard closes the query, because a return expression
    // is evaluated before local objects are destroyed.
    const auto closeQuery = qScopeGuard([this] { q_validacao.close(); });
    if (!q_validacao.isEmpty())
        return {q_validacao.fieldByName(QStringLiteral("codigo_familia")).value(),
                q_validacao.fieldByName(QStringLiteral("codigo_grupo")).value()};
    refuseMaterial(
        *this, QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. "
                              "Verificar permissão \"Solicitar Compra\" no cadastro de grupos de Família!"));
}

// Copies four descriptive values of the material into the record, then tests its purchase flag. It
// reads the code from the record, not from the edit.
void TF_Detalhe_Solicitacao_Compra_Usuario::copyMaterialNames() {
    Q_Pesquisa_Material.close();
    Q_Pesquisa_Material.paramByName(QStringLiteral("material"))
        .setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Pesquisa_Material.open();
    const auto closeQuery = qScopeGuard([this] { Q_Pesquisa_Material.close(); });
    // One name serves both sides, so each of these columns must be called the same in the query
    // and in the request's dataset.
    for (const char* name : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
        campo(QString::fromLatin1(name))
            .setValue(Q_Pesquisa_Material.fieldByName(QString::fromLatin1(name)).value());
    // A flag of 0 means the material may not be bought.
    if (Q_Pesquisa_Material.fieldByName(QStringLiteral("EFETUA_COMPRA")).asFloat() == 0)
        refuseMaterial(*this,
                       QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está "
                                      "liberado para compra ! "));
}

// A new request's delivery forecast: the request date plus the material's lead time, fixed, when the
// lead time is in use; otherwise the user types it.
void TF_Detalhe_Solicitacao_Compra_Usuario::forecastDelivery() {
    if (tabela().state() != db::DatasetState::Insert) return;
    db::Query config(db::kDataBase);
    config.sql().add(QStringLiteral("SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM KELMO.CONFIG_KELMO"));
    config.open();
    db::Field& previsao = campo(QStringLiteral("PREVISAO_ENTREGA"));
    // Without the lead time the date is the user's to type, so the edit is enabled and emptied: on
    // a new request, leaving the material edit again discards a date typed earlier.
    if (!configIs(config.fieldByName(QStringLiteral("UTILIZA_LEAD_TIME")).value(), 1)) {
        AdrockDBDateTimeEdit2->setEnabled(true);
        previsao.clear();
        return;
    }
    Q_Lead_Time.close();
    Q_Lead_Time.paramByName(QStringLiteral("material"))
        .setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Lead_Time.open();
    // A material without a lead time row counts as 0 days, which makes the forecast equal to the
    // request date.
    const double dias =
        Q_Lead_Time.isEmpty() ? 0 : Q_Lead_Time.fieldByName(QStringLiteral("LEAD_TIME")).asFloat();
    Q_Lead_Time.close();
    // The sum is done in days: a request dated 10 March with a lead time of 15 gives 25 March. The
    // edit is then disabled so that the computed date stays.
    previsao.setAsDateTime(
        db::daysToDateTime(db::dateTimeToDays(campo(QStringLiteral("DATA")).asDateTime()) + dias));
    AdrockDBDateTimeEdit2->setEnabled(false);
}

// Lets the user pick a material from a list. When nothing is chosen the record stays untouched;
// otherwise the code is stored and the exit handler is called directly, so the choice is checked
// and the dependent values are filled at once.
void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click() {
    focar(DBEdit2);
    const QVariant codigo = pesquisar(materialSearchStatement());
    if (db::isNull(codigo)) return;
    campo(QStringLiteral("CODIGO_MATERIAL")).setValue(codigo);
    DBEdit2Exit();
}

// The materials the user may ask for, not blocked, of active groups: with stock per warehouse, the
// stock records of the warehouse typed (none without one).
QString TF_Detalhe_Solicitacao_Compra_Usuario::materialSearchStatement() const {
    QStringList sql{
        QStringLiteral("SELECT /*PRG #1598*/ M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\"")};
    // Both branches must supply the alias M, which the joins and conditions below use. The alias E
    // exists only in the stock branch, so the warehouse condition further down depends on the same
    // setting.
    if (Utiliza_Baixa_Solicit_Compra == 1) {
        sql << QStringLiteral("  FROM KELMO_MAT.ESTOQUE E")
            << QStringLiteral(
                   "  JOIN KELMO_MAT.ALMOXARIFADO A ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO")
            << QStringLiteral(
                   "  LEFT JOIN KELMO_MAT.ENDERECO_ALMOXARIFADO EA ON E.ID_ENDERECO_ALMOXARIFADO = "
                   "EA.ID_ENDERECO_ALMOXARIFADO")
            << QStringLiteral("  JOIN KELMO_MAT.MATERIAL M ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL");
    } else {
        sql << QStringLiteral("  FROM KELMO_MAT.MATERIAL M");
    }
    // The latest entry of the block history decides. With a 'B' on 1 May and another type on 3 May
    // the material is listed, as no 'B' carries the latest date; if a 'B' shares that latest date,
    // it is left out.
    sql << QStringLiteral(
               "  JOIN KELMO_MAT.GRUPO G ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = "
               "G.CODIGO_GRUPO")
        << QStringLiteral(
               "  JOIN KELMO_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND "
               "U.CODIGO_GRUPO = G.CODIGO_GRUPO")
        << QStringLiteral(" WHERE G.ATIVO = 1") << QStringLiteral("   AND U.USUARIO = TRIM(USER)")
        << QStringLiteral("   AND U.SOLICITA_COMPRA = 1")
        << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H")
        << QStringLiteral("                    WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND H.TIPO = 'B'")
        << QStringLiteral(
               "                      AND H.DATA = (SELECT MAX(H2.DATA) FROM "
               "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL H2")
        << QStringLiteral(
               "                                     WHERE H2.CODIGO_MATERIAL = M.CODIGO_MATERIAL))");
    // The statement is handed over as plain text without parameters, so the warehouse goes in as a
    // quoted literal. The + binds tighter than <<, so condition and literal form one line of the
    // list.
    if (Utiliza_Baixa_Solicit_Compra == 1)
        sql << QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = ") + db::sql::quoteString(DBEdit13->text());
    // The same condition as in checkMaterialInStock, so a stock request is not offered direct
    // application materials that the exit would refuse.
    if (campo(QStringLiteral("TIPO")).asString() == kEstoque)
        sql << QStringLiteral("   AND nvl(M.APLICACAO_DIRETA,0) = 0");
    sql << QStringLiteral(" ORDER BY M.NOME");
    return sql.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- stock panel

void TF_Detalhe_Solicitacao_Compra_Usuario::atualiza_painel_estoque(double codigo_material) {
    // Fills the nine labels from the single row of stockPanelStatement, label i from column i. The
    // order of this list and of the selected columns must change together: index 6, for example,
    // is the pending requests in both.
    const QList<QLabel*> textos{stEstoqueInicial,        stEstoqueMinimo,   stEstoqueMaximo,
                                stConsumoAtual,          stConsumoAnterior, stConsumoTrimestral,
                                stSolicitacoesPendentes, stOrdensPendentes, stPrecoUltimaCompra};
    if (codigo_material <= 0) {
        for (QLabel* texto : textos) texto->setText(QStringLiteral("0.00"));
    } else {
        db::Query q(db::kDataBase);
        q.sql().setLines(stockPanelStatement());
        const QVariant almoxarifado = campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
        q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(db::variantToFloat(almoxarifado));
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
        q.paramByName(QStringLiteral("data_solicitacao"))
            .setAsDateTime(campo(QStringLiteral("DATA")).asDateTime());
        // These values are passed as variants, so a null in the record is not turned into a number
        // here; the declared type tells what the parameter is even then.
        for (const char* name : {"codigo_empresa", "ano_solicitacao", "numero_solicitacao"}) {
            db::Param& p = q.paramByName(QString::fromLatin1(name));
            p.setDataType(db::FieldType::Float);
            p.setValue(campo(QString::fromLatin1(name)).value());
        }
        q.open();
        for (int i = 0; i < textos.size(); ++i) {
            // No row leaves every figure at zero, so values of the previous material do not stay
            // on the panel.
            const double valor = q.isEmpty() ? 0 : q.field(i).asFloat();
            textos[i]->setText(db::formatFloat(QStringLiteral("###,##0.00"), valor));
        }
    }
    // The button depends on the text shown. Zero can appear with either decimal separator: the
    // branch without a material writes a point, while formatted figures may carry a comma, so both
    // forms are compared.
    const QString pendentes = stSolicitacoesPendentes->text();
    B_SolicitacoesPendentes->setVisible(pendentes != QLatin1String("0,00") &&
                                        pendentes != QLatin1String("0.00"));
}

// Builds the panel's statement. Current and previous month consumption follow the server's date:
// on 15 March they cover 1 March until now, and 1 February to the last day of February. The
// quarterly average, the pending requests and the last price depend on the request's date instead.
// Consumption uses the company of the material's own warehouse, the other company figures that of
// the request. A material without an active stock row yields no row.
QStringList TF_Detalhe_Solicitacao_Compra_Usuario::stockPanelStatement() {
    // The warehouse whose stock is measured. Given 12, it is 12; given 0, it is that of the stock
    // row, or the material's own when the row has none. The where clause applies a similar choice,
    // with 0 keeping just the rows of the material's own warehouse.
    const QString w = QStringLiteral(
        "decode(:codigo_almoxarifado, 0, nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), "
        ":codigo_almoxarifado)");
    return {
        QStringLiteral("select /*prg #1597*/"),
        QStringLiteral("       kelmo_mat.estoque_atual_almoxarifado(m.codigo_material, ") + w +
            QStringLiteral(", sysdate) estoque_atual,"),
        QStringLiteral("       nvl(e.estoque_minimo, m.estoque_minimo) estoque_minimo,"),
        QStringLiteral("       nvl(e.estoque_maximo, m.estoque_maximo) estoque_maximo,"),
        QStringLiteral(
            "       kelmo_mat.saidas(m.codigo_material, trunc(sysdate, 'MONTH'), sysdate, a.codigo_empresa) "
            "consumo_mes_atual,"),
        QStringLiteral("       kelmo_mat.saidas(m.codigo_material, add_months(trunc(sysdate, 'MONTH'), - 1), "
                       "last_day(add_months(sysdate, - 1)), a.codigo_empresa) consumo_mes_anterior,"),
        QStringLiteral(
            "       nvl(kelmo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, "
            ":data_solicitacao, a.codigo_empresa),0) consumo_medio_trimestral,"),
        QStringLiteral(
            "       nvl(kelmo_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, ") +
            w +
            QStringLiteral(", :codigo_empresa, :data_solicitacao, :ano_solicitacao, :numero_solicitacao),0) "
                           "qtde_solicitacao_pendente,"),
        QStringLiteral("       nvl(kelmo_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, "
                       ":codigo_empresa),0) "
                       "oc_pendente,"),
        QStringLiteral("       nvl(kelmo_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material,"
                       ":data_solicitacao, :codigo_empresa),0) preco_ultima_compra"),
        QStringLiteral("  from kelmo_mat.material m"),
        QStringLiteral("  join kelmo_mat.almoxarifado a on m.codigo_almoxarifado = a.codigo_almoxarifado"),
        QStringLiteral("  left join kelmo_mat.estoque e on e.codigo_material = m.codigo_material"),
        QStringLiteral(" where m.codigo_material = :codigo_material"),
        QStringLiteral(
            "   and nvl(e.codigo_almoxarifado,m.codigo_almoxarifado) = decode(:codigo_almoxarifado, 0, "
            "m.codigo_almoxarifado, :codigo_almoxarifado)"),
        QStringLiteral("   and e.ativo = 1"),
    };
}

// Opens the pending requests of the current material and, if one was chosen there to be repeated,
// starts the new request from it in this window.
void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick() {
    const auto pendentes = ui::Form::create<TF_SolicitacoesPendentes>(this);
    // A pending request is repeated as a new request: where "&Novo" may start one.
    pendentes->PodeInserir = !NO_Insert && B_Novo->isEnabledTo(this);
    pendentes->atualiza_Grid(
        campo(QStringLiteral("CODIGO_MATERIAL")).asFloat(), campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
        campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(), campo(QStringLiteral("DATA")).asDateTime(),
        campo(QStringLiteral("ANO_SOLICITACAO")).asFloat(),
        campo(QStringLiteral("NUMERO_SOLICITACAO")).asFloat());
    pendentes->showModal();
    // The result is read after the modal form has closed, and it is unset when nothing was chosen.
    // When set, it holds the year and the number, in that order, which identify the request to
    // copy.
    if (!pendentes->solicitacaoRepetida) return;
    const auto [ano, numero] = *pendentes->solicitacaoRepetida;
    repeteNaJanela(browser_.repeticao(ano, numero));
}

}  // namespace purchase_requests
