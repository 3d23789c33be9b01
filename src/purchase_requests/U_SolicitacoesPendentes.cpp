#include "purchase_requests/U_SolicitacoesPendentes.h"

#include <QVBoxLayout>

namespace purchase_requests {

namespace {

// Conditions shared by every sub-select.
const QString kEmpresa = QStringLiteral(
    "   AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)");
const QString kAlmoxarifado = QStringLiteral(
    "   AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)");

QStringList statement() {
    QStringList sql;
    // Write-off in use: entered minus written off, per request.
    sql << QStringLiteral("SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,")
        << QStringLiteral(
               "       sum(nvl(s.quantidade_sem_baixar,0)) - sum(nvl(s.quantidade_baixada,0)) quantidade")
        << QStringLiteral(
               "  FROM (SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,")
        << QStringLiteral("               s.quantidade AS quantidade_sem_baixar, 0 AS quantidade_baixada")
        << QStringLiteral("          FROM KELMO_MAT.solicitacao_compra s,")
        << QStringLiteral("               KELMO_MAT.estoque e")
        << QStringLiteral(
               "               LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material,")
        << QStringLiteral("               KELMO.config_kelmo c")
        << QStringLiteral("         WHERE s.codigo_material = :p_codigo_material")
        << QStringLiteral("           AND m.codigo_material = s.codigo_material")
        << QStringLiteral("        ") + kEmpresa << QStringLiteral("        ") + kAlmoxarifado
        << QStringLiteral("           AND trunc(s.data) <= :p_data_base")
        << QStringLiteral("           AND c.utiliza_baixa_solicit_compra = 1")
        << QStringLiteral("           AND s.aprovado in ('S','P')")
        << QStringLiteral("           AND s.id_item_compra is null") << QStringLiteral("        UNION ALL")
        << QStringLiteral(
               "        SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,")
        << QStringLiteral("               0 AS quantidade_sem_baixar, s.quantidade AS quantidade_baixada")
        << QStringLiteral("          FROM KELMO_MAT.solicitacao_compra s,")
        << QStringLiteral("               KELMO_MAT.estoque e")
        << QStringLiteral(
               "               LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material,")
        << QStringLiteral("               KELMO.config_kelmo c")
        << QStringLiteral("         WHERE s.codigo_material = :p_codigo_material")
        << QStringLiteral("           AND m.codigo_material = s.codigo_material")
        << QStringLiteral("        ") + kEmpresa << QStringLiteral("        ") + kAlmoxarifado
        << QStringLiteral("           AND s.data_baixa IS NOT NULL")
        << QStringLiteral("           AND trunc(s.data_baixa) <= :p_data_base")
        << QStringLiteral("           AND c.utiliza_baixa_solicit_compra = 1")
        << QStringLiteral("           AND s.aprovado in ('S','P')")
        << QStringLiteral("           AND s.id_item_compra is null) s")
        << QStringLiteral(" GROUP BY s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data")
        << QStringLiteral("UNION ALL")
        // Write-off not in use: requests without a purchase order, the edited one left out.
        << QStringLiteral(
               "SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data, "
               "s.quantidade")
        << QStringLiteral("  FROM KELMO_MAT.solicitacao_compra s,")
        << QStringLiteral("       KELMO.config_kelmo c")
        << QStringLiteral(" WHERE s.codigo_material = :p_codigo_material")
        << QStringLiteral("   AND trunc(s.data) <= :p_data_base") << kEmpresa << kAlmoxarifado
        << QStringLiteral("   AND NOT EXISTS (SELECT 1")
        << QStringLiteral("                     FROM KELMO_MAT.ordem_compra o")
        << QStringLiteral("                    WHERE o.ano_ordem_compra = s.ano_processo")
        << QStringLiteral("                      AND o.numero_ordem_compra = s.numero_processo)")
        << QStringLiteral("   AND NOT EXISTS (SELECT *")
        << QStringLiteral("                     FROM KELMO_MAT.solicitacao_compra")
        << QStringLiteral("                    WHERE s.ano_solicitacao = :p_ano_solicitacao")
        << QStringLiteral("                      AND s.numero_solicitacao = :p_numero_solicitacao)")
        << QStringLiteral("   AND c.utiliza_baixa_solicit_compra = 0")
        << QStringLiteral("   AND s.aprovado in ('S','P')")
        << QStringLiteral("   AND s.id_item_compra is null")
        << QStringLiteral("ORDER BY codigo_empresa, data, numero_solicitacao, ano_solicitacao");
    return sql;
}

}  // namespace

TF_SolicitacoesPendentes::TF_SolicitacoesPendentes(QWidget* parent) : framework::TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_SolicitacoesPendentes"));
    setWindowTitle(QStringLiteral("Solicitações Pendentes"));
    resize(690, 402);
    B_Localiza->setVisible(false);
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    Q_SolicitacoesPendentes.objectName = QStringLiteral("Q_SolicitacoesPendentes");
    Q_SolicitacoesPendentes.sql().setLines(statement());
    Q_SolicitacoesPendentes.afterOpen = [this](db::Dataset&) { Q_SolicitacoesPendentesAfterOpen(); };
    DS_SolicitacoesPendentes.objectName = QStringLiteral("DS_SolicitacoesPendentes");

    cxGrid1 = new ui::GridControl(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new ui::GridTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->setMultiSelect(true);
    cxGrid1DBTableView1->setGroupByBox(false);
    cxGrid1DBTableView1->setHeadersCentred(true);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setDataSource(&DS_SolicitacoesPendentes);
    struct Column {
        const char* name;
        const char* caption;
        const char* field;
        int width;
    };
    const Column columns[] = {{"cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 94},
                              {"cxGrid1DBTableView1DATA", "Data", "DATA", 110},
                              {"cxGrid1DBTableView1ANO_SOLICITACAO", "Ano", "ANO_SOLICITACAO", 143},
                              {"cxGrid1DBTableView1NUMERO_SOLICITACAO", "Número", "NUMERO_SOLICITACAO", 145},
                              {"cxGrid1DBTableView1QUANTIDADE", "Quantidade", "QUANTIDADE", 161}};
    for (const Column& c : columns) {
        ui::GridColumn& col =
            cxGrid1DBTableView1->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width);
        col.setName(QString::fromUtf8(c.name));
    }
    cxGrid1DBTableView1->columnByFieldName(QStringLiteral("QUANTIDADE"))
        ->setFooterSummary(ui::SummaryKind::Sum, QStringLiteral(" ,0.00;- ,0.00"));
    cxGrid1DBTableView1->setFooterCaption(QStringLiteral("Total"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, cxGrid1, 1);

    B_Repete =
        Panel_ToolBar->insertButtonAfter(B_Sair, QStringLiteral("B_Repete"), QStringLiteral("&Repete"));
    B_Repete->setHint(QStringLiteral("Cria uma nova solicitação igual à selecionada"), true);
    B_Repete->onClick = [this] { B_RepeteClick(); };
    Repete1 = PopupMenu3->insertItem(Exportar1, QStringLiteral("Repete1"), QStringLiteral("&Repete"),
                                     QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Repete1Click(); });
    for (const char* name : {"B_Repete", "Repete1"})
        siLang_F_Consult_Form5->addCaption(QString::fromLatin1(name), QStringLiteral("&Repite"),
                                           QStringLiteral("&Repeat"));
    B_Repete->setEnabled(false);
    Repete1->setEnabled(false);
}

void TF_SolicitacoesPendentes::atualiza_Grid(double p_codigo_material, double p_codigo_empresa,
                                             double p_codigo_almoxarifado, const QDateTime& p_data_base,
                                             double p_ano_solicitacao, double p_numero_solicitacao) {
    Q_SolicitacoesPendentes.close();
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_codigo_material")).setAsFloat(p_codigo_material);
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_codigo_empresa")).setAsFloat(p_codigo_empresa);
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_codigo_almoxarifado"))
        .setAsFloat(p_codigo_almoxarifado);
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_data_base"))
        .setAsDateTime(db::makeDateTime(p_data_base.date()));
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_ano_solicitacao")).setAsFloat(p_ano_solicitacao);
    Q_SolicitacoesPendentes.paramByName(QStringLiteral("p_numero_solicitacao"))
        .setAsFloat(p_numero_solicitacao);
    Q_SolicitacoesPendentes.open();
}

void TF_SolicitacoesPendentes::Q_SolicitacoesPendentesAfterOpen() {
    Q_SolicitacoesPendentes.fieldByName(QStringLiteral("quantidade"))
        .setDisplayFormat(QStringLiteral("###,##0.00"));
    // The columns as wide as what they show (a date with its time, the total), from the design's widths.
    cxGrid1DBTableView1->applyBestFit();
    B_Repete->setEnabled(repeteHabilitado());
    Repete1->setEnabled(B_Repete->isEnabledTo(B_Repete->parentWidget()));
}

bool TF_SolicitacoesPendentes::repeteHabilitado() {
    return PodeInserir && Q_SolicitacoesPendentes.active() && !Q_SolicitacoesPendentes.isEmpty();
}

void TF_SolicitacoesPendentes::B_RepeteClick() {
    // Whichever path calls it, a repeat runs only while the command is allowed.
    if (!repeteHabilitado()) return;
    solicitacaoRepetida = {
        Q_SolicitacoesPendentes.fieldByName(QStringLiteral("ano_solicitacao")).asFloat(),
        Q_SolicitacoesPendentes.fieldByName(QStringLiteral("numero_solicitacao")).asFloat()};
    closeForm();
}

void TF_SolicitacoesPendentes::Repete1Click() {
    B_Repete->click();
}

}  // namespace purchase_requests
