/*
 * Decides which commitment or account and which cost object a request may carry, and fills in
 * their descriptions. buildAccountStatements must run first, since the later checks reuse its
 * queries with new parameters. A material's family and group drive the flow: defaultCommitment
 * proposes a code, DBEdit14Exit validates a proposed, typed or picked one, and it may pass on to
 * the cost object check in DBEdit12Exit. The value of plano_contas_unificado selects between plain
 * commitments and ledger accounts. Q_ContaContabil stays open after verifica_conta_contabil
 * because the cost object search reads its current row.
 */
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The editor's classification: the commitment (or ledger account in the unified chart) and the cost
// object, with the accounts a material's family and group may use.

#include "platform/db/Field.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/ControlStates.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario_Comum.h"
#include "session/U_Funcoes.h"

namespace purchase_requests {

using namespace detalhe;

// ---------------------------------------------------------------- commitment, account and cost object

namespace {

// verifica_conta_contabil writes or clears this code and the description below as a pair, so that
// the text shown always belongs to the code.
const QString kObjetoCusto = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
const QString kDescObjetoCusto = QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO");

// The accounts a family and group may use in a company: the commitments configured for the family
// and group that have a valid account of the company, or, when none has, every active financial
// commitment with a valid account of the company. A code has a valid account of the company when an
// account of that number with no child accounts belongs to the company or to the company it is a
// branch of. The company, family and group are the given texts (parameter names or numbers).
QStringList accountParts(const QString& empresa, const QString& familia, const QString& grupo,
                         const QString& firstColumns, const QString& partColumns) {
    // Builds the validity test around whichever column holds the code, so both halves of the
    // statement apply the same rule. The parentheses around the two company conditions matter:
    // without them the OR would let an account through without the tests on its number and its
    // child accounts.
    auto valid = [&](const QString& code) {
        return QStringLiteral("EXISTS (SELECT 1 FROM KELMO_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = ") + code +
               QStringLiteral(" AND (CC.CODIGO_EMPRESA = ") + empresa +
               QStringLiteral(
                   " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KELMO_FIS.FILIAL FI "
                   "WHERE FI.CODIGO_EMPRESA_FILIAL = ") +
               empresa +
               QStringLiteral(
                   ")) AND KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)");
    };
    // A bracketed subquery used twice below, once to ask whether anything is configured and once
    // as the source of rows. It joins the commitments listed in GRUPO_OBJETO_EMPENHO with the one
    // stored on the group itself. UNION ALL keeps repeats, so a commitment present in both places
    // gives two rows.
    const QString configured =
        QStringLiteral(
            "(SELECT E.DESCRICAO, E.CODIGO_EMPENHO FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO GOE "
            "JOIN KELMO_GER.EMPENHO E ON E.CODIGO_EMPENHO = GOE.CODIGO_EMPENHO "
            "LEFT JOIN KELMO_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = GOE.CODIGO_OBJETO_CUSTO "
            "WHERE GOE.CODIGO_FAMILIA = ") +
        familia + QStringLiteral(" AND GOE.CODIGO_GRUPO = ") + grupo +
        QStringLiteral(
            " UNION ALL SELECT E.DESCRICAO, E.CODIGO_EMPENHO FROM KELMO_MAT.GRUPO G "
            "JOIN KELMO_MAT.FAMILIA FA ON FA.CODIGO_FAMILIA = G.CODIGO_FAMILIA "
            "JOIN KELMO_GER.EMPENHO E ON E.CODIGO_EMPENHO = G.CODIGO_EMPENHO "
            "WHERE G.CODIGO_FAMILIA = ") +
        familia + QStringLiteral(" AND G.CODIGO_GRUPO = ") + grupo + QStringLiteral(")");
    // At most one half returns rows. If three commitments are configured and two have a valid
    // account, the NOT EXISTS empties the first half and the second gives those two; if none is
    // valid, the second half is empty and the first lists the general commitments. The column
    // names come from firstColumns, so partColumns must have the same number of columns in the
    // same order.
    return {
        QStringLiteral("SELECT /*PRG #1598*/ ") + firstColumns,
        QStringLiteral("  FROM KELMO_GER.EMPENHO E"),
        QStringLiteral(" WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1"),
        QStringLiteral("   AND ") + valid(QStringLiteral("E.CODIGO_EMPENHO")),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ") + configured + QStringLiteral(" C WHERE ") +
            valid(QStringLiteral("C.CODIGO_EMPENHO")) + QStringLiteral(")"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT ") + partColumns,
        QStringLiteral("  FROM ") + configured + QStringLiteral(" C"),
        QStringLiteral(" WHERE ") + valid(QStringLiteral("C.CODIGO_EMPENHO")),
    };
}

}  // namespace

// Produces the same list in two forms. With literals, which must come in the order company,
// family, group, it is a complete text for the search window; a Null among them becomes NULL and
// matches nothing. Without literals it is a parameterised query wrapped in an outer SELECT, so
// that one last line can filter it by code.
QStringList TF_Detalhe_Solicitacao_Compra_Usuario::accountListStatement(const QVariantList& literals) {
    if (!literals.isEmpty())
        return accountParts(sqlNumber(literals.value(0)), sqlNumber(literals.value(1)),
                            sqlNumber(literals.value(2)),
                            QStringLiteral("E.CODIGO_EMPENHO \"Código\", E.DESCRICAO \"Descrição\""),
                            QStringLiteral("C.CODIGO_EMPENHO, C.DESCRICAO"));
    QStringList lines{QStringLiteral("SELECT * FROM (")};
    lines << accountParts(
        QStringLiteral(":CODIGO_EMPRESA"), QStringLiteral(":CODIGO_FAMILIA"), QStringLiteral(":CODIGO_GRUPO"),
        QStringLiteral("E.DESCRICAO \"DESCRIÇÃO\", E.CODIGO_EMPENHO \"CÓDIGO\", '0' mensagem"),
        QStringLiteral("C.DESCRICAO, C.CODIGO_EMPENHO, '1'"));
    // This condition must stay the last line of the list, because openAccountList finds it by
    // position and replaces it.
    lines << QStringLiteral(")") << QStringLiteral("WHERE CÓDIGO = :CODIGO_EMPENHO");
    return lines;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAccountStatements() {
    Q_Verifica_conta_contabil.objectName = QStringLiteral("Q_Verifica_conta_contabil");
    Q_Verifica_conta_contabil.sql().setLines(accountListStatement());
    Q_ContaContabil.objectName = QStringLiteral("Q_ContaContabil");
    // possui_objeto_custo is a count and not a flag, and codigo_objeto_custo is filled only when
    // that count is exactly 1. An account linked to cost object 57 alone gives 1 and 57; one
    // linked to three gives 3 and NULL. The outer join keeps the account's row in the second case,
    // with a Null description.
    Q_ContaContabil.sql().setLines({
        QStringLiteral(
            "SELECT /*PRG #1598*/ X.codigo_empenho, X.possui_centro_custo, X.possui_objeto_custo,"),
        QStringLiteral("       X.codigo_objeto_custo, X.codigo_conta_contabil, X.conta, O.descricao"),
        QStringLiteral("  FROM (SELECT CC.CONTA codigo_empenho, CC.POSSUI_CENTRO_CUSTO possui_centro_custo,"),
        QStringLiteral("               (SELECT COUNT(*) FROM kelmo_fis.conta_contabil_objeto_custo CO"),
        QStringLiteral("                 WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) "
                       "possui_objeto_custo,"),
        QStringLiteral("               (SELECT DECODE(COUNT(*), 1, MAX(CO.CODIGO_OBJETO_CUSTO), NULL)"),
        QStringLiteral("                  FROM kelmo_fis.conta_contabil_objeto_custo CO"),
        QStringLiteral("                 WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) "
                       "codigo_objeto_custo,"),
        QStringLiteral("               CC.CODIGO_CONTA_CONTABIL codigo_conta_contabil, CC.CONTA conta"),
        QStringLiteral("          FROM KELMO_FIS.CONTA_CONTABIL CC"),
        QStringLiteral("         WHERE CC.CONTA = :codigo_empenho"),
        QStringLiteral("           AND (CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN"),
        QStringLiteral("                (SELECT F.CODIGO_EMPRESA FROM KELMO_FIS.FILIAL F WHERE "
                       "F.CODIGO_EMPRESA_FILIAL = "
                       ":codigo_empresa))) X"),
        QStringLiteral(
            "  LEFT JOIN kelmo_ger.objeto_custo O ON O.CODIGO_OBJETO_CUSTO = X.codigo_objeto_custo"),
    });
    Q_Checagem.objectName = QStringLiteral("Q_Checagem");
    Q_Checagem.sql().setLines({
        QStringLiteral("SELECT /*PRG #1598*/ COUNT(*) CONTADOR"),
        QStringLiteral("  FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO"),
        QStringLiteral(" WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo"),
    });
    Q_Checagem3.objectName = QStringLiteral("Q_Checagem3");
    Q_Checagem3.sql().setLines({
        QStringLiteral("SELECT /*PRG #1598*/ CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO"),
        QStringLiteral("  FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO"),
        QStringLiteral(
            " WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo AND CODIGO_EMPENHO = :empenho"),
    });
    // The types are fixed once here, after the texts that name the parameters, so the later calls
    // only have to set values.
    for (db::Query* q : {&Q_Checagem, &Q_Checagem3})
        for (int i = 0; i < q->params().count(); ++i) q->params().at(i).setDataType(db::FieldType::Integer);
}

// Opens the account list of a family and group in the request's company: every allowed account, or
// only the typed code.
void TF_Detalhe_Solicitacao_Compra_Usuario::openAccountList(const QVariant& familia, const QVariant& grupo,
                                                            bool testsCode) {
    db::Query& q = Q_Verifica_conta_contabil;
    q.close();
    db::SqlLines& sql = q.sql();
    // The filter line is rewritten on each call, so the result does not depend on how the query
    // was last opened. It is blanked and not removed: the number of lines stays the same and the
    // last index keeps pointing at the filter.
    sql.set(sql.count() - 1, testsCode ? QStringLiteral("WHERE CÓDIGO = :CODIGO_EMPENHO") : QString());
    auto bind = [&q](const char* name, const QVariant& value) {
        db::Param& p = q.paramByName(QString::fromLatin1(name));
        p.setDataType(db::FieldType::Integer);
        // Null is passed on as Null; converting it would turn a missing family or group into a
        // number and search for that instead.
        p.setValue(db::isNull(value) ? QVariant() : QVariant(db::variantToInteger(value)));
    };
    bind("CODIGO_EMPRESA", campo(QStringLiteral("CODIGO_EMPRESA")).value());
    bind("CODIGO_FAMILIA", familia);
    bind("CODIGO_GRUPO", grupo);
    // The parameter is bound only when the filter line that names it is in the statement.
    if (testsCode) bind("CODIGO_EMPENHO", db::variantToInteger(DBEdit14->text()));
    q.open();
}

// Enables the commitment field, its search button and its caption together, according to a flag on
// the employee record whose user name matches the database user, ignoring case.
void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_permissao_empenho() {
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" "),
                      QStringLiteral("  FROM kelmo_rh.funcionario f "),
                      QStringLiteral(" WHERE UPPER(f.Username) = UPPER(:username)")});
    q.paramByName(QStringLiteral("USERNAME")).setAsString(session::RetornaUsuarioBanco());
    q.open();
    // Permission needs a row with the value 1; a user without an employee record, or with a Null
    // flag, gets the controls disabled.
    const bool permitido = !q.isEmpty() && configIs(q.field(0).value(), 1);
    ui::setEnabled(DBEdit14, permitido);
    ui::setEnabled(SpeedButton5, permitido);
    // The caption beside the commitment shows whether it can be chosen.
    ui::setEnabled(Label15, permitido);
}

// The commitment a material brings: with no commitments configured for its family and group, or
// for a stock request, the first allowed account (the only one, for direct application).
void TF_Detalhe_Solicitacao_Compra_Usuario::defaultCommitment(const QVariant& familia,
                                                              const QVariant& grupo) {
    Q_Checagem.close();
    Q_Checagem.paramByName(QStringLiteral("familia")).setValue(familia);
    Q_Checagem.paramByName(QStringLiteral("grupo")).setValue(grupo);
    Q_Checagem.open();
    // This counts only the rows of GRUPO_OBJETO_EMPENHO. A commitment stored on the group itself
    // is not included, though it can still appear in the list opened below.
    const qint64 configurados = Q_Checagem.fieldByName(QStringLiteral("CONTADOR")).asInteger();
    Q_Checagem.close();
    const bool estoque = campo(QStringLiteral("TIPO")).asString() == kEstoque;
    // For direct application with three configured commitments the method stops here and the
    // choice stays with the user. With none configured it goes on, and fills the code only if the
    // list has exactly one row. A stock request passes both tests whatever the counts are.
    if (configurados != 0 && !estoque) return;
    openAccountList(familia, grupo, false);
    db::Query& contas = Q_Verifica_conta_contabil;
    if (contas.recordCount() != 1 && !estoque) return;
    contas.first();
    // Only a stock request can get here with an empty list, and it then receives the code 0.
    campo(kCodigoEmpenho)
        .setAsInteger(contas.isEmpty() ? 0 : contas.fieldByName(QStringLiteral("CÓDIGO")).asInteger());
    DBEdit14Exit();
}

// Shows the message and then hands the control to recusar. Callers are written as if this call
// does not return: checkAccountOfGroup, for one, reads the first element of a list it has just
// found empty. Anything that must be cleared has to be cleared before calling it.
void TF_Detalhe_Solicitacao_Compra_Usuario::refuseAccount(QWidget* focus, const QString& message,
                                                          ui::MsgKind kind) {
    ui::messageDlg(message, kind, ui::mbOK);
    recusar(focus);
}

// The family and group of the material typed; empty when there is no such material.
QVariantList TF_Detalhe_Solicitacao_Compra_Usuario::materialFamilyAndGroup() const {
    db::Query q(db::kDataBase);
    q.sql().setLines(
        {QStringLiteral("SELECT /*PRG #1598*/ codigo_familia, codigo_grupo FROM KELMO_MAT.Material"),
         QStringLiteral("WHERE codigo_material = :cod_material")});
    q.paramByName(QStringLiteral("cod_material")).setAsInteger(db::variantToInteger(DBEdit2->text()));
    q.open();
    if (q.isEmpty()) return {};
    // The order is fixed, family first and group second, since callers read the two by index.
    return {q.field(0).value(), q.field(1).value()};
}

// Checks run from general to specific: a material is present, the code exists, it is active, and
// only then the rules of the chart in use. Nothing is checked when the code is empty or the first
// option of the radio group is selected. defaultCommitment and SpeedButton5Click call this after
// storing a code, so proposed and picked codes take the same path as typed ones.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit() {
    if (DBEdit14->text().isEmpty() || AdrockDBRadioGroup1->itemIndex() == 0) return;
    // This only selects the wording of the messages; the code is looked up in KELMO_GER.EMPENHO in
    // either case.
    const bool contaContabil = plano_contas_unificado != 0;
    if (DBEdit2->text().isEmpty()) {
        campo(kCodigoEmpenho).clear();
        refuseAccount(
            DBEdit2,
            contaContabil
                ? QStringLiteral("Material deve ser informado antes de selecionar  a Conta contábil !")
                : QStringLiteral("Material deve ser informado antes de selecionar o empenho !"),
            ui::MsgKind::Warning);
    }
    db::Query empenho(db::kDataBase);
    empenho.sql().setLines(
        {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM KELMO_GER.Empenho"),
         QStringLiteral("WHERE Codigo_Empenho = :empenho")});
    empenho.paramByName(QStringLiteral("empenho")).setAsInteger(db::variantToInteger(DBEdit14->text()));
    empenho.open();
    if (empenho.isEmpty()) {
        campo(QStringLiteral("DESCRICAO_EMPENHO")).clear();
        refuseAccount(DBEdit14,
                      contaContabil ? QStringLiteral("Conta contábil inexistente !")
                                    : QStringLiteral("Empenho Inexistente !"),
                      ui::MsgKind::Error);
    }
    if (empenho.fieldByName(QStringLiteral("ativo")).asInteger() == 0)
        refuseAccount(DBEdit14, QStringLiteral("Empenho Desativado!!"), ui::MsgKind::Warning);
    campo(QStringLiteral("DESCRICAO_EMPENHO"))
        .setValue(session::BuscaCampo(QStringLiteral("KELMO_GER.EMPENHO"), QStringLiteral("descricao"),
                                      QStringLiteral("CODIGO_EMPENHO"), QString(),
                                      campo(kCodigoEmpenho).value()));
    // This comes before the group check because it settles the cost object and whether the user
    // may edit it, working from the code in the record.
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    // With separate commitments and the cost object box visible, the configured cost object is
    // fetched and the group check is skipped. Otherwise, including when the box is hidden, the
    // account is checked against the group, but only for the second option of the radio group.
    if (plano_contas_unificado == 0 && ui::isShown(GroupBox1)) {
        const QVariantList familiaGrupo = materialFamilyAndGroup();
        if (familiaGrupo.isEmpty()) return;
        Q_Checagem3.close();
        Q_Checagem3.paramByName(QStringLiteral("familia")).setValue(familiaGrupo[0]);
        Q_Checagem3.paramByName(QStringLiteral("grupo")).setValue(familiaGrupo[1]);
        Q_Checagem3.paramByName(QStringLiteral("empenho"))
            .setAsInteger(db::variantToInteger(DBEdit14->text()));
        Q_Checagem3.open();
        const QVariant objeto = Q_Checagem3.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
        Q_Checagem3.close();
        // With no cost object configured for this commitment, the one already in the record is
        // left alone.
        if (db::isNull(objeto)) return;
        campo(kObjetoCusto).setValue(objeto);
        // Runs the usual exit check, which refuses an inactive cost object and fills in its
        // description.
        DBEdit12Exit();
    } else if (AdrockDBRadioGroup1->itemIndex() == 1) {
        checkAccountOfGroup();
    }
}

// A typed account must be one the material's family and group may use in the request's company;
// the warning says why it may not.
void TF_Detalhe_Solicitacao_Compra_Usuario::checkAccountOfGroup() {
    const QVariantList familiaGrupo = materialFamilyAndGroup();
    if (familiaGrupo.isEmpty())
        refuseAccount(DBEdit2, QStringLiteral("Material não Existente !"), ui::MsgKind::Error);
    // The first opening asks only whether the typed code is among the allowed accounts; any row
    // means it is accepted.
    openAccountList(familiaGrupo[0], familiaGrupo[1], true);
    if (!Q_Verifica_conta_contabil.isEmpty()) return;
    // The list is opened again without the code filter just to choose the warning. Its rows all
    // come from one half of the statement, so the first row speaks for the whole: '1' means the
    // group has its own accounts, '0' that only the company's general list applies, and no rows
    // leaves the default text.
    openAccountList(familiaGrupo[0], familiaGrupo[1], false);
    QString aviso = QStringLiteral("Código conta contábil informado não existe");
    if (!Q_Verifica_conta_contabil.isEmpty()) {
        if (Q_Verifica_conta_contabil.fieldByName(QStringLiteral("mensagem")).asString() ==
            QLatin1String("1"))
            aviso = QStringLiteral("Conta contábil inválida para o material informado (Material: ") +
                    campo(QStringLiteral("MATERIAL")).asString() + QStringLiteral(").") + QChar('\r') +
                    QStringLiteral(
                        "Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do "
                        "cadastro do grupo deste material(Grupo: ") +
                    campo(QStringLiteral("GRUPO")).asString() + QStringLiteral(").");
        else
            aviso = QStringLiteral("Conta contábil inválida para esta empresa");
    }
    // DBEdit14Exit has already filled in the description by now, so it is cleared before the
    // refusal.
    campo(QStringLiteral("DESCRICAO_EMPENHO")).clear();
    refuseAccount(DBEdit14, aviso, ui::MsgKind::Warning);
}

// Loads the account's rules on cost centres and cost objects for the request's company and applies
// them to the record and to the cost object controls. The query is left open on purpose of its
// second caller, SpeedButton4Click, which reads the count and the account's key from it.
void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_conta_contabil(double codigo_empenho) {
    db::Query& conta = Q_ContaContabil;
    conta.close();
    conta.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    db::Param& empresa = conta.paramByName(QStringLiteral("codigo_empresa"));
    empresa.setDataType(db::FieldType::Float);
    empresa.setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
    conta.open();
    // The branches below may write to the record, and a call from the search button can come while
    // it is not being edited.
    if (!tabela().editing()) tabela().edit();
    const double centroCusto = conta.fieldByName(QStringLiteral("possui_centro_custo")).asFloat();
    // The field and its search button are switched together, so a locked cost object cannot be
    // replaced through the search.
    auto lock = [this](bool locked) {
        ui::setReadOnly(DBEdit12, locked);
        ui::setEnabled(SpeedButton4, !locked);
    };
    // Three outcomes. An account with cost centre 1 and a single linked cost object gets that
    // object, locked. One with cost centre 1 and three linked objects leaves the choice to the
    // user, locked only when the request is approved. One with cost centre 0 has its cost object
    // cleared and locked.
    if (centroCusto == 1 && conta.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() == 1) {
        campo(kObjetoCusto).setValue(conta.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
        campo(kDescObjetoCusto).setValue(conta.fieldByName(QStringLiteral("descricao")).value());
        lock(true);
    } else if (centroCusto != 0) {
        lock(campo(QStringLiteral("APROVADO")).asString() == QLatin1String("S"));
    } else {
        campo(kObjetoCusto).clear();
        campo(kDescObjetoCusto).clear();
        lock(true);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click() {
    // The search needs the material because its family and group narrow the list of accounts in
    // the unified chart.
    if (DBEdit2->text().isEmpty())
        refuseAccount(DBEdit2, QStringLiteral("Material deve ser informado antes de selecionar o empenho!"),
                      ui::MsgKind::Warning);
    focar(DBEdit14);
    db::Query material(db::kDataBase);
    material.sql().setLines(
        {QStringLiteral("SELECT /*PRG #1598*/ codigo_familia, codigo_grupo, codigo_material, "
                        "codigo_almoxarifado, nvl(aplicacao_direta,0)aplicacao_direta, "
                        "tipo_material FROM KELMO_MAT.Material"),
         QStringLiteral("WHERE codigo_material = :cod_material")});
    material.paramByName(QStringLiteral("cod_material")).setAsFloat(db::variantToFloat(DBEdit2->text()));
    material.open();
    // In the unified chart the list holds just the accounts allowed for the company, family and
    // group, with the values written into the text because the search receives a complete
    // statement. Otherwise it offers every active financial commitment, and DBEdit14Exit does the
    // remaining checks on the one picked.
    const QString sql =
        plano_contas_unificado == 1
            ? accountListStatement({campo(QStringLiteral("CODIGO_EMPRESA")).value(),
                                    material.fieldByName(QStringLiteral("codigo_familia")).value(),
                                    material.fieldByName(QStringLiteral("codigo_grupo")).value()})
                  .join(QStringLiteral("\r\n"))
            : QStringLiteral(
                  "SELECT /*PRG #1598*/ CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\" FROM "
                  "KELMO_GER.EMPENHO WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1");
    const QVariant codigo = pesquisar(sql);
    if (db::isNull(codigo)) return;
    campo(kCodigoEmpenho).setValue(codigo);
    DBEdit14Exit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit() {
    // A hidden cost object box means the code is not checked at all, even if the field holds one.
    if (DBEdit12->text().isEmpty() || !ui::isShown(GroupBox1)) return;
    db::Query q(db::kDataBase);
    q.sql().setLines(
        {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM KELMO_GER.Objeto_Custo"),
         QStringLiteral("WHERE Codigo_Objeto_Custo = :objeto")});
    q.paramByName(QStringLiteral("objeto")).setAsInteger(db::variantToInteger(DBEdit12->text()));
    q.open();
    // The existence test comes first because the next one reads ativo from the row found.
    if (q.isEmpty()) {
        campo(kDescObjetoCusto).clear();
        refuseAccount(DBEdit12, QStringLiteral("Objeto de Custo Inexistente !"), ui::MsgKind::Error);
    }
    if (q.fieldByName(QStringLiteral("ativo")).asInteger() == 0)
        refuseAccount(DBEdit12, QStringLiteral("Objeto de Custo não esta Ativo!!"), ui::MsgKind::Warning);
    campo(kDescObjetoCusto)
        .setValue(session::BuscaCampo(QStringLiteral("KELMO_GER.OBJETO_CUSTO"), QStringLiteral("descricao"),
                                      QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(),
                                      campo(kObjetoCusto).value()));
}

// The user's cost objects (linked to his employee record, and the record's own), active; in the
// unified chart those the account allows when it allows several.
void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click() {
    focar(DBEdit12);
    // This must run before the statement is built: it reloads Q_ContaContabil for the commitment
    // now in the record, and the filter below is taken from that row.
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    // The user name becomes part of the statement's text, so it is turned into a quoted SQL
    // literal first.
    const QString usuario = db::sql::quoteString(session::RetornaUsuarioBanco());
    // The two lists are wrapped in an outer SELECT so that a WHERE can be added after the alias T
    // and apply to both. UNION and DISTINCT leave a cost object that is both linked to the
    // employee and set on his record listed once.
    QStringList sql{
        QStringLiteral("SELECT /*PRG #1598*/ DISTINCT \"Código\", \"Descrição\" FROM ("),
        QStringLiteral("SELECT O.Codigo_Objeto_Custo \"Código\", O.Descricao \"Descrição\""),
        QStringLiteral("  FROM KELMO_GER.Objeto_Custo O"),
        QStringLiteral("  JOIN KELMO_GER.Objeto_Custo_Funcionario OCF ON OCF.Codigo_Objeto_Custo = "
                       "O.Codigo_Objeto_Custo"),
        QStringLiteral("  JOIN KELMO_RH.Funcionario F ON F.Codigo_Funcionario = OCF.Codigo_Funcionario"),
        QStringLiteral(" WHERE O.Ativo = 1 AND UPPER(F.UserName) = UPPER(") + usuario + QStringLiteral(")"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT O.Codigo_Objeto_Custo, O.Descricao"),
        QStringLiteral("  FROM KELMO_GER.Objeto_Custo O"),
        QStringLiteral("  JOIN KELMO_RH.Funcionario F ON F.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo"),
        QStringLiteral(" WHERE O.Ativo = 1 AND UPPER(F.UserName) = UPPER(") + usuario +
            QStringLiteral(")) T"),
    };
    // The restriction is added only when the account has more than one linked cost object. With
    // three linked, the user sees those of his own that are among the three; with none or one, his
    // whole list is offered.
    if (plano_contas_unificado == 1 &&
        Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() > 1)
        sql << QStringLiteral(
                   " WHERE \"Código\" IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM "
                   "kelmo_fis.conta_contabil_objeto_custo CO WHERE CO.CODIGO_CONTA_CONTABIL = ") +
                   sqlNumber(Q_ContaContabil.fieldByName(QStringLiteral("codigo_conta_contabil")).value()) +
                   QStringLiteral(")");
    const QVariant codigo = pesquisar(sql.join(QStringLiteral("\r\n")));
    if (db::isNull(codigo)) return;
    // The code is stored first because DBEdit12Exit looks up the description by the value in the
    // record.
    campo(kObjetoCusto).setValue(codigo);
    DBEdit12Exit();
}

}  // namespace purchase_requests
