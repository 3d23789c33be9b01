#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlStates.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_SolicitacoesPendentes.h"
#include "session/U_Funcoes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace purchase_requests {

TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario = nullptr;

namespace {

// The system colours the editor paints its code fields with.
const QColor clWindow(0xFF, 0xFF, 0xFF);
const QColor clMenu(0xF0, 0xF0, 0xF0);
const QColor clBtnFace(0xF0, 0xF0, 0xF0);
const QColor clSilver(0xC0, 0xC0, 0xC0);
const QColor clNavy(0x00, 0x00, 0x80);

const QString kEstoque = QStringLiteral("1");
const QString kAplicacaoDireta = QStringLiteral("2");
const QString kCodigoEmpenho = QStringLiteral("CODIGO_EMPENHO");
const QString kObjetoCusto = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
const QString kDescObjetoCusto = QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO");

void paint(QWidget* control, const QColor& color) {
    // Painted so already: setting the palette again would resolve it against the parents' for nothing.
    const QPalette& current = control->palette();
    const QBrush brush(color);
    bool painted = control->testAttribute(Qt::WA_SetPalette);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        painted = painted && current.isBrushSet(group, QPalette::Base) && current.brush(group, QPalette::Base) == brush;
    if (painted) return;
    QPalette palette = current;
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

// Empties a label. Unlike QLabel::clear(), an empty label is left as it is instead of having the
// window laid out again.
void clearText(QLabel* label) {
    label->setText(QString());
}

// A configuration value equal to `n` (Null equals nothing).
bool configIs(const QVariant& value, int n) {
    return !db::isNull(value) && db::variantToFloat(value) == n;
}

int configInt(const QString& column) {
    const QVariant value = session::BuscaConfig(column);
    return db::isNull(value) ? 0 : int(db::variantToInteger(value));
}

// A number written into a statement; Null as NULL.
QString sqlNumber(const QVariant& value) {
    if (db::isNull(value)) return QStringLiteral("NULL");
    return QString::number(db::variantToFloat(value), 'g', 17);
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// A name shown beside a code: bold navy text bound to a display field.
ui::DBText* nameText(const QString& name, db::DataSource* source, const QString& field, QWidget* parent) {
    auto* text = new ui::DBText(name, parent);
    text->bind(source, field);
    QFont font = text->font();
    font.setBold(true);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, clNavy);
    text->setPalette(palette);
    return text;
}

// A small flat search button beside a code field.
ui::ToolButton* searchButton(const QString& name, QWidget* parent) {
    auto* b = new ui::ToolButton(name, QStringLiteral("..."), parent);
    b->setFixedSize(22, 21);
    return b;
}

ui::DBEdit* codeEdit(const QString& name, db::DataSource* source, const QString& field, QWidget* parent,
                     int width = 80) {
    auto* edit = new ui::DBEdit(name, parent);
    edit->bind(source, field);
    edit->setFixedWidth(width);
    return edit;
}

// A code field, its search button and the name beside them, on one line.
QHBoxLayout* codeLine(QWidget* edit, QWidget* button, QWidget* name) {
    auto* line = new QHBoxLayout();
    line->setSpacing(2);
    line->addWidget(edit);
    if (button) line->addWidget(button);
    line->addSpacing(6);
    if (name) line->addWidget(name, 1);
    if (!name) line->addStretch(1);
    return line;
}

QLabel* figure(const QString& name, QWidget* parent) {
    auto* text = label(name, QStringLiteral("0,00"), parent);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setMinimumWidth(90);
    return text;
}

}  // namespace

TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario(
    TF_Solicitacao_Compra_Usuario& browser, QWidget* parent)
    : TF_DetailGrid2(parent), browser_(browser) {
    setObjectName(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra"));
    buildHeader();
    buildGeneralPage();
    buildStatements();
    buildAccountStatements();
    bindHandlers();
    buildAttachments();
    // The editor sets its height itself; its layout does not hold it to a minimum.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    resize(867, kAltura);
}

TF_Detalhe_Solicitacao_Compra_Usuario::~TF_Detalhe_Solicitacao_Compra_Usuario() {
    if (F_Detalhe_Solicitacao_Compra_Usuario == this) F_Detalhe_Solicitacao_Compra_Usuario = nullptr;
}

// ---------------------------------------------------------------- building the window

void TF_Detalhe_Solicitacao_Compra_Usuario::buildHeader() {
    db::DataSource* ds = &browser_.DS_MainTable;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The frame leaves a stretch under its tool bar; the header and the pages take that space.
    for (int i = column->count() - 1; i >= 0; --i)
        if (column->itemAt(i)->spacerItem()) delete column->takeAt(i);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(108);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 4, 8, 4);

    AdrockDBRadioGroup1 = new ui::DBRadioGroup(QStringLiteral("AdrockDBRadioGroup1"),
                                               QStringLiteral("Tipo Solicitação"), Panel1);
    AdrockDBRadioGroup1->bind(ds, QStringLiteral("TIPO"));
    AdrockDBRadioGroup1->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")},
                                  {kEstoque, kAplicacaoDireta});
    delete AdrockDBRadioGroup1->layout();
    auto* items = new QHBoxLayout(AdrockDBRadioGroup1);
    for (QWidget* item : AdrockDBRadioGroup1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        items->addWidget(item);
    // Not a tab stop, but the window can focus it.
    AdrockDBRadioGroup1->setFocusPolicy(Qt::ClickFocus);

    lblEmpresa = label(QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"), Panel1);
    DBEdit1 = codeEdit(QStringLiteral("DBEdit1"), ds, QStringLiteral("CODIGO_EMPRESA"), Panel1, 60);
    b_Empresa = searchButton(QStringLiteral("b_Empresa"), Panel1);
    txtRazaoSocial = nameText(QStringLiteral("txtRazaoSocial"), ds, QStringLiteral("RAZAO_SOCIAL"), Panel1);
    lblSolicitacao = label(QStringLiteral("lblSolicitacao"), QStringLiteral("Solicitação"), Panel1);
    DBEdit8 = codeEdit(QStringLiteral("DBEdit8"), ds, QStringLiteral("ANO_SOLICITACAO"), Panel1, 40);
    DBEdit7 = codeEdit(QStringLiteral("DBEdit7"), ds, QStringLiteral("NUMERO_SOLICITACAO"), Panel1, 80);
    lblData = label(QStringLiteral("lblData"), QStringLiteral("Data"), Panel1);
    AdrockDBDateTimeEdit1 = new ui::DBDateEdit(QStringLiteral("AdrockDBDateTimeEdit1"), Panel1);
    AdrockDBDateTimeEdit1->bind(ds, QStringLiteral("DATA"));
    AdrockDBDateTimeEdit1->setFixedWidth(90);

    auto* numero = new QHBoxLayout();
    numero->addWidget(DBEdit8);
    numero->addWidget(DBEdit7);
    numero->addStretch(1);
    grid->addWidget(AdrockDBRadioGroup1, 0, 0, 2, 1);
    grid->addWidget(lblEmpresa, 0, 1);
    grid->addLayout(codeLine(DBEdit1, b_Empresa, txtRazaoSocial), 1, 1);
    grid->addWidget(lblSolicitacao, 2, 0);
    grid->addWidget(lblData, 2, 1);
    grid->addLayout(numero, 3, 0);
    grid->addWidget(AdrockDBDateTimeEdit1, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addWidget(Panel1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Anexos = new QWidget();
    Anexos->setObjectName(QStringLiteral("Anexos"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Geral"));
    PageControl1->addTab(Anexos, QStringLiteral("Anexos"));
    column->addWidget(PageControl1, 1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildGeneralPage() {
    db::DataSource* ds = &browser_.DS_MainTable;
    QWidget* page = TabSheet1;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(3);

    lblAlmoxarifado = label(QStringLiteral("lblAlmoxarifado"), QStringLiteral("Almoxarifado"), page);
    DBEdit13 = codeEdit(QStringLiteral("DBEdit13"), ds, QStringLiteral("CODIGO_ALMOXARIFADO"), page);
    B_Almoxarifado = searchButton(QStringLiteral("B_Almoxarifado"), page);
    txtNomeAlmoxarifado =
        nameText(QStringLiteral("txtNomeAlmoxarifado"), ds, QStringLiteral("NOME_ALMOXARIFADO"), page);

    lblMaterial = label(QStringLiteral("lblMaterial"), QStringLiteral("Material"), page);
    DBEdit2 = codeEdit(QStringLiteral("DBEdit2"), ds, QStringLiteral("CODIGO_MATERIAL"), page);
    SpeedButton6 = searchButton(QStringLiteral("SpeedButton6"), page);
    txtMaterial = nameText(QStringLiteral("txtMaterial"), ds, QStringLiteral("MATERIAL"), page);
    lblFamilia = label(QStringLiteral("lblFamilia"), QStringLiteral("Família"), page);
    txtFamilia = nameText(QStringLiteral("txtFamilia"), ds, QStringLiteral("FAMILIA"), page);
    lblGrupo = label(QStringLiteral("lblGrupo"), QStringLiteral("Grupo"), page);
    txtGrupo = nameText(QStringLiteral("txtGrupo"), ds, QStringLiteral("GRUPO"), page);

    lblObservacao = label(QStringLiteral("lblObservacao"), QStringLiteral("Observação"), page);
    DBMemo1 = new ui::DBMemo(QStringLiteral("DBMemo1"), page);
    DBMemo1->bind(ds, QStringLiteral("OBSERVACAO"));
    DBMemo1->setMaxLength(1024);
    DBMemo1->setFixedHeight(48);
    lblMarca = label(QStringLiteral("lblMarca"), QStringLiteral("Marca"), page);
    DBEdit5 = new ui::DBEdit(QStringLiteral("DBEdit5"), page);
    DBEdit5->bind(ds, QStringLiteral("MARCA"));
    lblQtde = label(QStringLiteral("lblQtde"), QStringLiteral("Qtde"), page);
    DBEdit3 = codeEdit(QStringLiteral("DBEdit3"), ds, QStringLiteral("QUANTIDADE"), page, 100);
    txtUnidade = nameText(QStringLiteral("txtUnidade"), ds, QStringLiteral("UNIDADE_MEDIDA"), page);
    lblPrevEntrega = label(QStringLiteral("lblPrevEntrega"), QStringLiteral("Prev. Entrega"), page);
    AdrockDBDateTimeEdit2 = new ui::DBDateEdit(QStringLiteral("AdrockDBDateTimeEdit2"), page);
    AdrockDBDateTimeEdit2->bind(ds, QStringLiteral("PREVISAO_ENTREGA"));
    AdrockDBDateTimeEdit2->setFixedWidth(90);

    lblSolicitante = label(QStringLiteral("lblSolicitante"), QStringLiteral("Solicitante"), page);
    DBEdit11 = codeEdit(QStringLiteral("DBEdit11"), ds, QStringLiteral("CODIGO_FUNCIONARIO"), page);
    b_usuario = searchButton(QStringLiteral("b_usuario"), page);
    txtNomeFuncionario =
        nameText(QStringLiteral("txtNomeFuncionario"), ds, QStringLiteral("NOME_FUNCIONARIO"), page);
    lblOrdemServico = label(QStringLiteral("lblOrdemServico"), QStringLiteral("Ordem Serviço"), page);
    edtOrdemServico =
        codeEdit(QStringLiteral("edtOrdemServico"), ds, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), page);
    btnOrdemServico = searchButton(QStringLiteral("btnOrdemServico"), page);
    txtOrdemServico = label(QStringLiteral("txtOrdemServico"), QString(), page);
    txtOrdemServico->setFont(txtNomeFuncionario->font());
    txtOrdemServico->setPalette(txtNomeFuncionario->palette());
    lblUsoInterno = label(QStringLiteral("lblUsoInterno"), QStringLiteral("Uso Interno"), page);
    DBMemo2 = new ui::DBMemo(QStringLiteral("DBMemo2"), page);
    DBMemo2->bind(ds, QStringLiteral("USO_INTERNO"));
    DBMemo2->setMaxLength(250);
    DBMemo2->setFixedHeight(40);
    DBCheckBox1 =
        new ui::DBCheckBox(QStringLiteral("DBCheckBox1"), QStringLiteral("Prioridade Compra?"), page);
    DBCheckBox1->valueChecked = QStringLiteral("1");
    DBCheckBox1->valueUnchecked = QStringLiteral("0");
    DBCheckBox1->bind(ds, QStringLiteral("PRIORIDADE"));

    auto* quantidade = codeLine(DBEdit3, nullptr, txtUnidade);
    quantidade->addSpacing(12);
    quantidade->addWidget(lblPrevEntrega);
    quantidade->addWidget(AdrockDBDateTimeEdit2);
    auto* familia = new QHBoxLayout();
    familia->addWidget(lblFamilia);
    familia->addWidget(txtFamilia, 1);
    familia->addWidget(lblGrupo);
    familia->addWidget(txtGrupo, 1);

    int row = 0;
    grid->addWidget(lblAlmoxarifado, row, 0);
    grid->addLayout(codeLine(DBEdit13, B_Almoxarifado, txtNomeAlmoxarifado), row++, 1);
    grid->addWidget(lblMaterial, row, 0);
    grid->addLayout(codeLine(DBEdit2, SpeedButton6, txtMaterial), row++, 1);
    grid->addLayout(familia, row++, 1);
    grid->addWidget(lblObservacao, row, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, row++, 1);
    grid->addWidget(lblMarca, row, 0);
    grid->addWidget(DBEdit5, row++, 1);
    grid->addWidget(lblQtde, row, 0);
    grid->addLayout(quantidade, row++, 1);
    grid->addWidget(lblSolicitante, row, 0);
    grid->addLayout(codeLine(DBEdit11, b_usuario, txtNomeFuncionario), row++, 1);
    grid->addWidget(lblOrdemServico, row, 0);
    grid->addLayout(codeLine(edtOrdemServico, btnOrdemServico, txtOrdemServico), row++, 1);
    grid->addWidget(lblUsoInterno, row, 0, Qt::AlignTop);
    grid->addWidget(DBMemo2, row++, 1);
    grid->addWidget(DBCheckBox1, row++, 1);
    grid->setColumnStretch(1, 1);

    auto* lower = new QVBoxLayout();
    buildClassification(page);
    lower->addWidget(GroupBox1);
    buildStockPanel(page);
    auto* panel = new QHBoxLayout();
    panel->addWidget(gbEstoque);
    panel->addWidget(gbConsumo);
    panel->addWidget(gbPendencias);
    lower->addLayout(panel);
    grid->addLayout(lower, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildClassification(QWidget* page) {
    db::DataSource* ds = &browser_.DS_MainTable;
    GroupBox1 = new QGroupBox(QStringLiteral("Classificação Consumo"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(72);
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 4, 8, 4);
    Label15 = label(QStringLiteral("Label15"), QStringLiteral("Empenho"), GroupBox1);
    DBEdit14 = codeEdit(QStringLiteral("DBEdit14"), ds, QStringLiteral("CODIGO_EMPENHO"), GroupBox1);
    SpeedButton5 = searchButton(QStringLiteral("SpeedButton5"), GroupBox1);
    txtDescricaoEmpenho =
        nameText(QStringLiteral("txtDescricaoEmpenho"), ds, QStringLiteral("DESCRICAO_EMPENHO"), GroupBox1);
    Label14 = label(QStringLiteral("Label14"), QStringLiteral("Objeto Custo"), GroupBox1);
    DBEdit12 =
        codeEdit(QStringLiteral("DBEdit12"), ds, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), GroupBox1);
    SpeedButton4 = searchButton(QStringLiteral("SpeedButton4"), GroupBox1);
    txtDescricaoObjetoCusto = nameText(QStringLiteral("txtDescricaoObjetoCusto"), ds,
                                       QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), GroupBox1);
    grid->addWidget(Label15, 0, 0);
    grid->addLayout(codeLine(DBEdit14, SpeedButton5, txtDescricaoEmpenho), 0, 1);
    grid->addWidget(Label14, 1, 0);
    grid->addLayout(codeLine(DBEdit12, SpeedButton4, txtDescricaoObjetoCusto), 1, 1);
    grid->setColumnStretch(1, 1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildStockPanel(QWidget* page) {
    auto group = [page](const QString& name, const QString& caption) {
        auto* g = new QGroupBox(caption, page);
        g->setObjectName(name);
        new QGridLayout(g);
        return g;
    };
    auto add = [this](QGroupBox* g, const QString& caption, const QString& name) {
        auto* grid = static_cast<QGridLayout*>(g->layout());
        const int row = grid->rowCount();
        grid->addWidget(label(QStringLiteral("lbl_") + name, caption, g), row, 0);
        QLabel* text = figure(name, g);
        grid->addWidget(text, row, 1);
        return text;
    };
    gbEstoque = group(QStringLiteral("gbEstoque"), QStringLiteral("Estoque"));
    stEstoqueInicial = add(gbEstoque, QStringLiteral("Atual"), QStringLiteral("stEstoqueInicial"));
    stEstoqueMinimo = add(gbEstoque, QStringLiteral("Mínimo"), QStringLiteral("stEstoqueMinimo"));
    stEstoqueMaximo = add(gbEstoque, QStringLiteral("Máximo"), QStringLiteral("stEstoqueMaximo"));
    gbEstoque->setEnabled(false);
    gbConsumo = group(QStringLiteral("gbConsumo"), QStringLiteral("Consumo"));
    stConsumoAtual = add(gbConsumo, QStringLiteral("Mês atual"), QStringLiteral("stConsumoAtual"));
    stConsumoAnterior = add(gbConsumo, QStringLiteral("Mês anterior"), QStringLiteral("stConsumoAnterior"));
    stConsumoTrimestral =
        add(gbConsumo, QStringLiteral("Consumo Médio"), QStringLiteral("stConsumoTrimestral"));
    gbConsumo->setEnabled(false);
    gbPendencias = group(QStringLiteral("gbPendencias"), QString());
    stSolicitacoesPendentes = add(gbPendencias, QStringLiteral("Solicitações Pendentes"),
                                  QStringLiteral("stSolicitacoesPendentes"));
    B_SolicitacoesPendentes = searchButton(QStringLiteral("B_SolicitacoesPendentes"), gbPendencias);
    B_SolicitacoesPendentes->setHint(QStringLiteral("Solicitações Pendentes"), true);
    static_cast<QGridLayout*>(gbPendencias->layout())->addWidget(B_SolicitacoesPendentes, 0, 2);
    B_SolicitacoesPendentes->hide();
    stOrdensPendentes =
        add(gbPendencias, QStringLiteral("Ordens Pendentes"), QStringLiteral("stOrdensPendentes"));
    stPrecoUltimaCompra =
        add(gbPendencias, QStringLiteral("Preço da última compra"), QStringLiteral("stPrecoUltimaCompra"));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildStatements() {
    Q_Numero_Solicitacao.objectName = QStringLiteral("Q_Numero_Solicitacao");
    Q_Numero_Solicitacao.sql().add(
        QStringLiteral("SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL"));

    q_validacao.objectName = QStringLiteral("q_validacao");
    q_validacao.sql().setLines({
        QStringLiteral("SELECT /*PRG #1597*/ M.codigo_familia, M.codigo_grupo, M.codigo_material, "
                       "M.codigo_almoxarifado, nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material"),
        QStringLiteral("  FROM KELMO_MAT.Material M, KELMO_MAT.GRUPO_USUARIO U, KELMO_MAT.GRUPO G"),
        QStringLiteral(" WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA"),
        QStringLiteral("   AND M.CODIGO_GRUPO = G.CODIGO_GRUPO"),
        QStringLiteral("   AND G.CODIGO_GRUPO = U.CODIGO_GRUPO"),
        QStringLiteral("   AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
        QStringLiteral("   AND U.USUARIO         = TRIM(USER)"),
        QStringLiteral("   AND G.ATIVO           = 1 "),
        QStringLiteral("   AND U.SOLICITA_COMPRA = 1 "),
        QStringLiteral("   AND M.codigo_material = :cod_material"),
    });
    q_validacao.paramByName(QStringLiteral("cod_material")).setDataType(db::FieldType::Float);

    Q_Pesquisa_Material.objectName = QStringLiteral("Q_Pesquisa_Material");
    Q_Pesquisa_Material.sql().setLines({
        QStringLiteral("SELECT /*PRG #1598*/ MATERIAL.CODIGO_MATERIAL, MATERIAL.NOME MATERIAL, "
                       "MATERIAL.CODIGO_FAMILIA, MATERIAL.CODIGO_GRUPO, MATERIAL.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       FAMILIA.NOME FAMILIA, GRUPO.NOME GRUPO, GRUPO.ATIVO GRUPO_ATIVO, "
                       "UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.COMPRA EFETUA_COMPRA"),
        QStringLiteral(
            "  FROM KELMO_MAT.MATERIAL, KELMO_MAT.FAMILIA, KELMO_MAT.GRUPO, KELMO_MAT.UNIDADE_MEDIDA, "
            "KELMO_MAT.IDENTIFICACAO"),
        QStringLiteral(" WHERE (MATERIAL.CODIGO_FAMILIA = GRUPO.CODIGO_FAMILIA)"),
        QStringLiteral("   AND (MATERIAL.CODIGO_GRUPO = GRUPO.CODIGO_GRUPO)"),
        QStringLiteral("   AND (GRUPO.CODIGO_FAMILIA = FAMILIA.CODIGO_FAMILIA)"),
        QStringLiteral("   AND (MATERIAL.CODIGO_UNIDADE_MEDIDA = UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA)"),
        QStringLiteral("   AND (IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO)"),
        QStringLiteral("   AND (MATERIAL.CODIGO_MATERIAL=:material)"),
    });
    Q_Pesquisa_Material.paramByName(QStringLiteral("material")).setDataType(db::FieldType::Float);

    Q_Lead_Time.objectName = QStringLiteral("Q_Lead_Time");
    Q_Lead_Time.sql().setLines({
        QStringLiteral("SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME"),
        QStringLiteral("  FROM KELMO_MAT.MATERIAL"),
        QStringLiteral(" WHERE CODIGO_MATERIAL=:material"),
    });
    Q_Lead_Time.paramByName(QStringLiteral("material")).setDataType(db::FieldType::Float);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::bindHandlers() {
    AdrockDBRadioGroup1->onClick = [this] { AdrockDBRadioGroup1Click(); };
    setExitHandler(DBEdit1, [this] { DBEdit1Exit(); });
    setExitHandler(DBEdit13, [this] { DBEdit13Exit(); });
    setExitHandler(DBEdit2, [this] { DBEdit2Exit(); });
    setExitHandler(DBEdit11, [this] { DBEdit11Exit(); });
    setExitHandler(edtOrdemServico, [this] { edtOrdemServicoExit(); });
    setExitHandler(DBEdit14, [this] { DBEdit14Exit(); });
    setExitHandler(DBEdit12, [this] { DBEdit12Exit(); });
    SpeedButton5->onClick = [this] { SpeedButton5Click(); };
    SpeedButton4->onClick = [this] { SpeedButton4Click(); };
    b_Empresa->onClick = [this] { b_EmpresaClick(); };
    B_Almoxarifado->onClick = [this] { B_AlmoxarifadoClick(); };
    SpeedButton6->onClick = [this] { SpeedButton6Click(); };
    b_usuario->onClick = [this] { b_usuarioClick(); };
    btnOrdemServico->onClick = [this] { btnOrdemServicoClick(); };
    B_SolicitacoesPendentes->onClick = [this] { B_SolicitacoesPendentesClick(); };
    keyHandlers_ = {
        {DBEdit1, [this](int& k, Qt::KeyboardModifiers s) { DBEdit1KeyDown(k, s); }},
        {DBEdit13, [this](int& k, Qt::KeyboardModifiers s) { DBEdit13KeyDown(k, s); }},
        {DBEdit2, [this](int& k, Qt::KeyboardModifiers s) { DBEdit2KeyDown(k, s); }},
        {DBEdit11, [this](int& k, Qt::KeyboardModifiers s) { DBEdit11KeyDown(k, s); }},
        {DBEdit14, [this](int& k, Qt::KeyboardModifiers s) { DBEdit14KeyDown(k, s); }},
        {DBEdit12, [this](int& k, Qt::KeyboardModifiers s) { DBEdit12KeyDown(k, s); }},
        {edtOrdemServico, [this](int& k, Qt::KeyboardModifiers s) { edtOrdemServicoKeyDown(k, s); }},
    };
}

// ---------------------------------------------------------------- helpers

db::Query& TF_Detalhe_Solicitacao_Compra_Usuario::tabela() const {
    return browser_.MainTable;
}

db::Field& TF_Detalhe_Solicitacao_Compra_Usuario::campo(const QString& name) const {
    return tabela().fieldByName(name);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::focar(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    // The exit of the control being left may refuse and keep the focus.
    if (isVisible() && focusWidget() && controlOf(focusWidget()) != control) ui::abort();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::recusar(QWidget* control) {
    if (control->isEnabled() && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
    ui::abort();
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::pesquisar(const QString& sql, int defaultField) {
    return lookup::F_PesquisaGlobal5->Open(sql, 1, defaultField, 3, lookup::pgWordSearch, QString());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::searchKey(int& key, ui::ToolButton* button) {
    if (key != Qt::Key_F3 || !button->isEnabled()) return;
    key = 0;  // served: the search may have moved the focus, and the key must not reach the window again
    button->click();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::onKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = focusWidget() ? controlOf(focusWidget()) : nullptr;
    const auto handler = keyHandlers_.value(focused);
    if (handler) handler(key, modifiers);
}

// ---------------------------------------------------------------- showing

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow() {
    showRecord();
    TF_DetailGrid2::FormShow();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::showRecord() {
    // The fields are enabled for every record and some disabled again for this one: each control
    // takes its state once, at the end.
    const ui::StateBatch states;
    PageControl1->setCurrentWidget(TabSheet1);
    plano_contas_unificado = configInt(QStringLiteral("plano_contas_unificado"));
    Utiliza_Baixa_Solicit_Compra = configInt(QStringLiteral("Utiliza_Baixa_Solicit_Compra"));
    enableFields();
    // Shown as the type and the chart leave it (see classificationByType) rather than shown and
    // hidden again a few steps on, which lays the window out twice: no step between looks at it.
    GroupBox1->setVisible(classificationShown());
    verifica_permissao_empenho();
    atualiza_painel_estoque(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    if (campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asFloat() != 0)
        txtOrdemServico->setText(campo(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString());
    else
        clearText(txtOrdemServico);
    prepareForRecord();
    dateEntryByConfig();
    classificationByType();
    serviceOrderByType();
    abreAnexos();
}

// Every field as a record starts: enabled, writable, in the window's colour.
void TF_Detalhe_Solicitacao_Compra_Usuario::enableFields() {
    session::HabilitaCampos(Panel1, true);
    session::HabilitaCampos(PageControl1, true);
    for (QWidget* control :
         std::initializer_list<QWidget*>{B_Grava, DBEdit2, DBEdit3, SpeedButton6, DBEdit1, b_Empresa})
        ui::setEnabled(control, true);
    for (QWidget* edit : std::initializer_list<QWidget*>{DBEdit2, DBEdit3, DBEdit1}) paint(edit, clWindow);
}

// The request's date is typed only where the configuration allows it.
void TF_Detalhe_Solicitacao_Compra_Usuario::dateEntryByConfig() {
    const bool digitaData = !configIs(session::BuscaConfig(QStringLiteral("DATA_SOLICITACAO_COMPRA")), 0);
    AdrockDBDateTimeEdit1->setReadOnly(!digitaData);
    paint(AdrockDBDateTimeEdit1, digitaData ? clWindow : clSilver);
}

// What a new request, a request being changed and an approved one allow.
void TF_Detalhe_Solicitacao_Compra_Usuario::prepareForRecord() {
    if (tabela().state() == db::DatasetState::Insert) {
        FirstTabField = AdrockDBRadioGroup1;
        ui::StateBatch::applyOpen();  // the exits look at the controls
        DBEdit1Exit();
        DBEdit11Exit();
        return;
    }
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    ui::setEnabled(AdrockDBRadioGroup1, false);
    FirstTabField = AdrockDBDateTimeEdit1;
    if (tabela().state() != db::DatasetState::Edit) return;
    ui::setReadOnly(DBEdit8, true);
    ui::setReadOnly(DBEdit7, true);
    if (campo(QStringLiteral("NUMERO_PROCESSO")).asFloat() != 0) {
        ui::setEnabled(DBEdit2, false);
        ui::setEnabled(DBEdit3, false);
        paint(DBEdit2, clMenu);
        paint(DBEdit3, clMenu);
        ui::setEnabled(SpeedButton6, false);
    }
    if (configIs(session::BuscaConfig(QStringLiteral("utiliza_replicacao_dados")), 1)) {
        ui::setEnabled(DBEdit1, false);
        ui::setEnabled(b_Empresa, false);
        paint(DBEdit1, clMenu);
    }
    if (campo(QStringLiteral("APROVADO")).asString() == QLatin1String("S")) {
        session::HabilitaCampos(Panel1, false);
        session::HabilitaCampos(PageControl1, false);
        ui::setEnabled(B_Grava, false);
    }
}

// The classification group shows unless the unified chart leaves stock requests without one; the
// window is shorter by the group's height when it is hidden.
bool TF_Detalhe_Solicitacao_Compra_Usuario::classificationShown() const {
    return plano_contas_unificado != 1 || campo(QStringLiteral("TIPO")).asString() != kEstoque;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::classificationByType() {
    const bool mostra = classificationShown();
    Label15->setText(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil")
                                                 : QStringLiteral("Empenho"));
    GroupBox1->setVisible(mostra);
    resize(width(), mostra ? kAltura : kAltura - GroupBox1->height());
}

// A service order belongs to requests of direct application only.
void TF_Detalhe_Solicitacao_Compra_Usuario::serviceOrderByType() {
    const bool estoque = AdrockDBRadioGroup1->itemIndex() == 0;
    ui::setEnabled(edtOrdemServico, !estoque);
    ui::setEnabled(btnOrdemServico, !estoque);
    paint(edtOrdemServico, estoque ? clBtnFace : clWindow);
    if (estoque && tabela().editing()) {
        campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).clear();
        clearText(txtOrdemServico);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick() {
    TF_DetailGrid2::B_NovoClick();
    PageControl1->setCurrentWidget(TabSheet1);
}

// ---------------------------------------------------------------- request type

void TF_Detalhe_Solicitacao_Compra_Usuario::AdrockDBRadioGroup1Click() {
    verifica_tipo_aplicacao();
    classificationByType();
    if (GroupBox1->isVisible()) DBEdit14Exit();
    DBEdit2Exit();
    if (campo(QStringLiteral("CODIGO_EMPENHO")).isNull() && GroupBox1->isVisible())
        campo(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).clear();
    serviceOrderByType();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_tipo_aplicacao() {
    db::Query q(db::kDataBase);
    q.sql().add(
        QStringLiteral("SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL "
                       "FROM KELMO_MAT.Material  WHERE codigo_material = :cod_material"));
    q.paramByName(QStringLiteral("cod_material")).setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    q.open();
    if (q.isEmpty() || q.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString() == QLatin1String("S") ||
        q.fieldByName(QStringLiteral("APLICACAO_DIRETA")).asInteger() != 1 ||
        campo(QStringLiteral("TIPO")).asString() != kEstoque)
        return;
    campo(QStringLiteral("TIPO")).setAsString(kAplicacaoDireta);
    ui::messageDlg(QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                   ui::MsgKind::Warning, ui::mbOK);
    recusar(AdrockDBRadioGroup1);
}

// ---------------------------------------------------------------- company

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit() {
    if (DBEdit1->text().isEmpty()) return;
    db::Query q(QStringLiteral("data_base"));
    q.sql().add(QStringLiteral(
        "select 1 from kelmo_fis.empresa e where kelmo.permissao_empresa(e.codigo_empresa) = 1 "
        "and e.codigo_empresa = :p_codigo_empresa"));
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
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick() {
    focar(DBEdit1);
    const QVariant codigo = pesquisar(
        QStringLiteral("select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from "
                       "kelmo_fis.empresa  where kelmo.permissao_empresa(empresa.codigo_empresa) = 1"));
    if (db::isNull(codigo)) return;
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
        recusar(DBEdit13);
    }
    campo(QStringLiteral("NOME_ALMOXARIFADO")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick() {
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
    if (edtOrdemServico->text().isEmpty()) {
        clearText(txtOrdemServico);
        return;
    }
    db::Query q(db::kDataBase);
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
    edtOrdemServico->setFocus(Qt::OtherFocusReason);
    clearText(txtOrdemServico);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick() {
    focar(edtOrdemServico);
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

// ---------------------------------------------------------------- material

namespace {

// Refuses the material with an error message.
[[noreturn]] void refuseMaterial(TF_Detalhe_Solicitacao_Compra_Usuario& editor, const QString& message) {
    ui::messageDlg(message, ui::MsgKind::Error, ui::mbOK);
    if (editor.DBEdit2->isEnabled() && editor.DBEdit2->isVisible())
        editor.DBEdit2->setFocus(Qt::OtherFocusReason);
    ui::abort();
}

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit() {
    db::Field& material = campo(QStringLiteral("CODIGO_MATERIAL"));
    if (DBEdit2->text().isEmpty()) {
        campo(QStringLiteral("MATERIAL")).clear();
        if (tabela().state() == db::DatasetState::Insert) campo(QStringLiteral("PREVISAO_ENTREGA")).clear();
        return;
    }
    if (browser_.Material_Bloqueado(material.asFloat()))
        refuseMaterial(*this,
                       QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
    checkMaterialInStock();
    const QVariantList familiaGrupo = checkMaterialAllowed();
    defaultCommitment(familiaGrupo[0], familiaGrupo[1]);
    DBEdit12Exit();
    copyMaterialNames();
    atualiza_painel_estoque(material.asFloat());
    forecastDelivery();
}

// The material has a stock record (in the warehouse typed, when one is) of an active group, and a
// stock request takes no material of direct application.
void TF_Detalhe_Solicitacao_Compra_Usuario::checkMaterialInStock() {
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
    q_validacao.close();
    q_validacao.paramByName(QStringLiteral("cod_material")).setAsFloat(db::variantToFloat(DBEdit2->text()));
    q_validacao.open();
    const auto closeQuery = qScopeGuard([this] { q_validacao.close(); });
    if (!q_validacao.isEmpty())
        return {q_validacao.fieldByName(QStringLiteral("codigo_familia")).value(),
                q_validacao.fieldByName(QStringLiteral("codigo_grupo")).value()};
    refuseMaterial(
        *this, QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. "
                              "Verificar permissão \"Solicitar Compra\" no cadastro de grupos de Família!"));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::copyMaterialNames() {
    Q_Pesquisa_Material.close();
    Q_Pesquisa_Material.paramByName(QStringLiteral("material"))
        .setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Pesquisa_Material.open();
    const auto closeQuery = qScopeGuard([this] { Q_Pesquisa_Material.close(); });
    for (const char* name : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
        campo(QString::fromLatin1(name))
            .setValue(Q_Pesquisa_Material.fieldByName(QString::fromLatin1(name)).value());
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
    if (!configIs(config.fieldByName(QStringLiteral("UTILIZA_LEAD_TIME")).value(), 1)) {
        AdrockDBDateTimeEdit2->setEnabled(true);
        previsao.clear();
        return;
    }
    Q_Lead_Time.close();
    Q_Lead_Time.paramByName(QStringLiteral("material"))
        .setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Lead_Time.open();
    const double dias =
        Q_Lead_Time.isEmpty() ? 0 : Q_Lead_Time.fieldByName(QStringLiteral("LEAD_TIME")).asFloat();
    Q_Lead_Time.close();
    previsao.setAsDateTime(
        db::daysToDateTime(db::dateTimeToDays(campo(QStringLiteral("DATA")).asDateTime()) + dias));
    AdrockDBDateTimeEdit2->setEnabled(false);
}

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
    if (Utiliza_Baixa_Solicit_Compra == 1)
        sql << QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = ") + db::sql::quoteString(DBEdit13->text());
    if (campo(QStringLiteral("TIPO")).asString() == kEstoque)
        sql << QStringLiteral("   AND nvl(M.APLICACAO_DIRETA,0) = 0");
    sql << QStringLiteral(" ORDER BY M.NOME");
    return sql.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- stock panel

void TF_Detalhe_Solicitacao_Compra_Usuario::atualiza_painel_estoque(double codigo_material) {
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
        for (const char* name : {"codigo_empresa", "ano_solicitacao", "numero_solicitacao"}) {
            db::Param& p = q.paramByName(QString::fromLatin1(name));
            p.setDataType(db::FieldType::Float);
            p.setValue(campo(QString::fromLatin1(name)).value());
        }
        q.open();
        for (int i = 0; i < textos.size(); ++i) {
            const double valor = q.isEmpty() ? 0 : q.field(i).asFloat();
            textos[i]->setText(db::formatFloat(QStringLiteral("###,##0.00"), valor));
        }
    }
    const QString pendentes = stSolicitacoesPendentes->text();
    B_SolicitacoesPendentes->setVisible(pendentes != QLatin1String("0,00") &&
                                        pendentes != QLatin1String("0.00"));
}

QStringList TF_Detalhe_Solicitacao_Compra_Usuario::stockPanelStatement() {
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

void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick() {
    const auto pendentes = ui::Form::create<TF_SolicitacoesPendentes>(this);
    pendentes->atualiza_Grid(
        campo(QStringLiteral("CODIGO_MATERIAL")).asFloat(), campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
        campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(), campo(QStringLiteral("DATA")).asDateTime(),
        campo(QStringLiteral("ANO_SOLICITACAO")).asFloat(),
        campo(QStringLiteral("NUMERO_SOLICITACAO")).asFloat());
    pendentes->showModal();
}

// ---------------------------------------------------------------- commitment, account and cost object

namespace {

// The accounts a family and group may use in a company: the commitments configured for the family
// and group that have a valid account of the company, or, when none has, every active financial
// commitment with a valid account of the company. A code has a valid account of the company when an
// account of that number with no child accounts belongs to the company or to the company it is a
// branch of. The company, family and group are the given texts (parameter names or numbers).
QStringList accountParts(const QString& empresa, const QString& familia, const QString& grupo,
                         const QString& firstColumns, const QString& partColumns) {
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
    lines << QStringLiteral(")") << QStringLiteral("WHERE CÓDIGO = :CODIGO_EMPENHO");
    return lines;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAccountStatements() {
    Q_Verifica_conta_contabil.objectName = QStringLiteral("Q_Verifica_conta_contabil");
    Q_Verifica_conta_contabil.sql().setLines(accountListStatement());
    Q_ContaContabil.objectName = QStringLiteral("Q_ContaContabil");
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
    sql.set(sql.count() - 1, testsCode ? QStringLiteral("WHERE CÓDIGO = :CODIGO_EMPENHO") : QString());
    auto bind = [&q](const char* name, const QVariant& value) {
        db::Param& p = q.paramByName(QString::fromLatin1(name));
        p.setDataType(db::FieldType::Integer);
        p.setValue(db::isNull(value) ? QVariant() : QVariant(db::variantToInteger(value)));
    };
    bind("CODIGO_EMPRESA", campo(QStringLiteral("CODIGO_EMPRESA")).value());
    bind("CODIGO_FAMILIA", familia);
    bind("CODIGO_GRUPO", grupo);
    if (testsCode) bind("CODIGO_EMPENHO", db::variantToInteger(DBEdit14->text()));
    q.open();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_permissao_empenho() {
    db::Query q(db::kDataBase);
    q.sql().setLines({QStringLiteral("SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" "),
                      QStringLiteral("  FROM kelmo_rh.funcionario f "),
                      QStringLiteral(" WHERE UPPER(f.Username) = UPPER(:username)")});
    q.paramByName(QStringLiteral("USERNAME")).setAsString(session::RetornaUsuarioBanco());
    q.open();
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
    const qint64 configurados = Q_Checagem.fieldByName(QStringLiteral("CONTADOR")).asInteger();
    Q_Checagem.close();
    const bool estoque = campo(QStringLiteral("TIPO")).asString() == kEstoque;
    if (configurados != 0 && !estoque) return;
    openAccountList(familia, grupo, false);
    db::Query& contas = Q_Verifica_conta_contabil;
    if (contas.recordCount() != 1 && !estoque) return;
    contas.first();
    campo(kCodigoEmpenho)
        .setAsInteger(contas.isEmpty() ? 0 : contas.fieldByName(QStringLiteral("CÓDIGO")).asInteger());
    DBEdit14Exit();
}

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
    return {q.field(0).value(), q.field(1).value()};
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit() {
    if (DBEdit14->text().isEmpty() || AdrockDBRadioGroup1->itemIndex() == 0) return;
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
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    if (plano_contas_unificado == 0 && GroupBox1->isVisible()) {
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
        if (db::isNull(objeto)) return;
        campo(kObjetoCusto).setValue(objeto);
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
    openAccountList(familiaGrupo[0], familiaGrupo[1], true);
    if (!Q_Verifica_conta_contabil.isEmpty()) return;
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
    campo(QStringLiteral("DESCRICAO_EMPENHO")).clear();
    refuseAccount(DBEdit14, aviso, ui::MsgKind::Warning);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_conta_contabil(double codigo_empenho) {
    db::Query& conta = Q_ContaContabil;
    conta.close();
    conta.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    db::Param& empresa = conta.paramByName(QStringLiteral("codigo_empresa"));
    empresa.setDataType(db::FieldType::Float);
    empresa.setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
    conta.open();
    if (!tabela().editing()) tabela().edit();
    const double centroCusto = conta.fieldByName(QStringLiteral("possui_centro_custo")).asFloat();
    auto lock = [this](bool locked) {
        ui::setReadOnly(DBEdit12, locked);
        ui::setEnabled(SpeedButton4, !locked);
    };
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
    if (DBEdit12->text().isEmpty() || !GroupBox1->isVisible()) return;
    db::Query q(db::kDataBase);
    q.sql().setLines(
        {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM KELMO_GER.Objeto_Custo"),
         QStringLiteral("WHERE Codigo_Objeto_Custo = :objeto")});
    q.paramByName(QStringLiteral("objeto")).setAsInteger(db::variantToInteger(DBEdit12->text()));
    q.open();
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
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    const QString usuario = db::sql::quoteString(session::RetornaUsuarioBanco());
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
    if (plano_contas_unificado == 1 &&
        Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() > 1)
        sql << QStringLiteral(
                   " WHERE \"Código\" IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM "
                   "kelmo_fis.conta_contabil_objeto_custo CO WHERE CO.CODIGO_CONTA_CONTABIL = ") +
                   sqlNumber(Q_ContaContabil.fieldByName(QStringLiteral("codigo_conta_contabil")).value()) +
                   QStringLiteral(")");
    const QVariant codigo = pesquisar(sql.join(QStringLiteral("\r\n")));
    if (db::isNull(codigo)) return;
    campo(kObjetoCusto).setValue(codigo);
    DBEdit12Exit();
}

// ---------------------------------------------------------------- keys

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, b_Empresa);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, B_Almoxarifado);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, SpeedButton6);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, b_usuario);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, SpeedButton5);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, SpeedButton4);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoKeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, btnOrdemServico);
}

// ---------------------------------------------------------------- attachments

namespace {

const QString kSequenciaAnexos = QStringLiteral("KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS");

// Names that the desktop reads as devices, with any extension after them.
bool nomeDeDispositivo(const QString& nome) {
    static const QStringList fixos{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString raiz = nome.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (fixos.contains(raiz)) return true;
    const bool porta = raiz.startsWith(QLatin1String("COM")) || raiz.startsWith(QLatin1String("LPT"));
    return porta && raiz.size() == 4 &&
           (raiz[3].isDigit() || raiz[3] == QChar(0xB9) || raiz[3] == QChar(0xB2) || raiz[3] == QChar(0xB3));
}

// A stored file name as the plain name of one entry of a folder: without folder parts, without the
// characters that the desktop reads as a path, a stream or a wildcard, without invisible ones, not
// a device, never empty.
QString nomeArquivoSeguro(const QString& nome) {
    QString simples =
        nome.mid(std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\'))) + 1);
    for (QChar& c : simples) {
        const QChar::Category categoria = c.category();
        if (categoria == QChar::Other_Control || categoria == QChar::Other_Format ||
            categoria == QChar::Other_Surrogate || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    }
    // The desktop drops dots and blanks at the end of a name: ".." would name the folder above.
    while (simples.endsWith(QLatin1Char('.')) || simples.endsWith(QLatin1Char(' '))) simples.chop(1);
    simples = simples.trimmed();
    if (simples.isEmpty()) return QStringLiteral("anexo");
    return nomeDeDispositivo(simples) ? QLatin1Char('_') + simples : simples;
}

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAttachments() {
    Q_Anexos.objectName = QStringLiteral("Q_Anexos");
    Q_Anexos.sql().setLines({
        QStringLiteral("SELECT a.id_solicitacao_compra_anexos, a.ano_solicitacao, a.numero_solicitacao, "
                       "a.nome_arquivo, a.observacao,"),
        QStringLiteral("       a.enviar_fornecedor, a.usuario, a.data"),
        QStringLiteral("  FROM kelmo_mat.solicitacao_compra_anexos a"),
        QStringLiteral(" WHERE a.ano_solicitacao    = :ano_solicitacao"),
        QStringLiteral("   AND a.numero_solicitacao = :numero_solicitacao"),
    });
    for (const char* name : {"ano_solicitacao", "numero_solicitacao"})
        Q_Anexos.paramByName(QString::fromLatin1(name)).setDataType(db::FieldType::Float);
    UPD_Anexos.modifySql.setLines({
        QStringLiteral("update kelmo_mat.solicitacao_compra_anexos"),
        QStringLiteral("   set OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("       ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR"),
        QStringLiteral(" where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    });
    UPD_Anexos.deleteSql.setLines({
        QStringLiteral("delete from kelmo_mat.solicitacao_compra_anexos"),
        QStringLiteral(" where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    });
    Q_Anexos.setCachedUpdates(true);
    Q_Anexos.setUpdateObject(&UPD_Anexos);
    Q_Anexos.afterPost = [this](db::Dataset&) { Q_AnexosAfterPost(); };
    Q_Anexos.afterDelete = [this](db::Dataset&) { Q_AnexosAfterDelete(); };
    DS_Anexos.objectName = QStringLiteral("DS_Anexos");

    auto* page = new QHBoxLayout(Anexos);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildAttachmentsGrid();
    page->addWidget(cxGrid5, 1);
    pnlCteCad = new QFrame(Anexos);
    pnlCteCad->setObjectName(QStringLiteral("pnlCteCad"));
    pnlCteCad->setFixedWidth(29);
    auto* buttons = new QVBoxLayout(pnlCteCad);
    buttons->setContentsMargins(2, 2, 2, 2);
    auto button = [&](const QString& name, const QString& caption, const QString& hint,
                      std::function<void()> handler) {
        auto* b = new ui::ToolButton(name, caption, pnlCteCad);
        b->setFixedSize(25, 25);
        b->setHint(hint, true);
        b->onClick = std::move(handler);
        buttons->addWidget(b);
        return b;
    };
    B_AdicionaAnexo = button(QStringLiteral("B_AdicionaAnexo"), QStringLiteral("+"),
                             QStringLiteral("Adiciona Anexo"), [this] { B_AdicionaAnexoClick(); });
    B_ExcluiAnexo = button(QStringLiteral("B_ExcluiAnexo"), QStringLiteral("-"),
                           QStringLiteral("Exclui Anexo"), [this] { B_ExcluiAnexoClick(); });
    B_VisualizaAnexo = button(QStringLiteral("B_VisualizaAnexo"), QStringLiteral("..."),
                              QStringLiteral("Visualizar Anexo"), [this] { B_VisualizaAnexoClick(); });
    buttons->addStretch(1);
    page->addWidget(pnlCteCad);

    Adiciona1->onClick = [this] { B_AdicionaAnexoClick(); };
    Modifica1->setVisible(false);
    Exclui1->onClick = [this] { B_ExcluiAnexoClick(); };
    Visualiza1 = PopupMenu2->addItem(QStringLiteral("Visualiza1"), QStringLiteral("Visualiza Anexo"),
                                     QKeySequence(), [this] { B_VisualizaAnexoClick(); });
    OD_Anexos = [this] { return QFileDialog::getOpenFileName(this); };
    abreArquivo = [](const QString& caminho) { QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); };
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAttachmentsGrid() {
    cxGrid5 = new ui::GridControl(Anexos);
    cxGrid5->setObjectName(QStringLiteral("cxGrid5"));
    cxGrid5DBTableView1 = new ui::GridTableView(cxGrid5);
    cxGrid5DBTableView1->setObjectName(QStringLiteral("cxGrid5DBTableView1"));
    cxGrid5DBTableView1->setReadOnly(false);
    cxGrid5DBTableView1->setGroupByBox(false);
    cxGrid5DBTableView1->setHeadersCentred(true);
    cxGrid5DBTableView1->setTabKeyNavigation(true);
    struct Coluna {
        ui::GridColumn** column;
        const char* name;
        const char* caption;
        const char* field;
        int width;
        bool readOnly;
    };
    const Coluna colunas[] = {
        {&cxGrid5DBTableView1Descricao, "Descricao", "Descrição", "OBSERVACAO", 290, false},
        {&cxGrid5DBTableView1NomeArquivo, "NomeArquivo", "Nome Arquivo", "NOME_ARQUIVO", 146, true},
        {&cxGrid5DBTableView1EnviaFornecedor, "EnviaFornecedor", "Envia p/ Fornecedor", "ENVIAR_FORNECEDOR",
         124, false},
        {&cxGrid5DBTableView1Usuario, "Usuario", "Usuário", "USUARIO", 101, true},
        {&cxGrid5DBTableView1Data, "Data", "Data", "DATA", 79, true},
    };
    for (const Coluna& c : colunas) {
        ui::GridColumn& column = cxGrid5DBTableView1->addColumn(QString::fromLatin1(c.field),
                                                                QString::fromUtf8(c.caption), c.width);
        column.setName(QStringLiteral("cxGrid5DBTableView1") + QString::fromLatin1(c.name));
        column.setReadOnly(c.readOnly);
        *c.column = &column;
    }
    cxGrid5DBTableView1EnviaFornecedor->setKind(ui::ColumnKind::CheckBox);
    cxGrid5DBTableView1EnviaFornecedor->setCheckValues(1, 0);
    cxGrid5DBTableView1EnviaFornecedor->setImmediatePost(true);
    cxGrid5DBTableView1->setDataSource(&DS_Anexos);
    ui::setPopupMenu(cxGrid5DBTableView1, PopupMenu2);
}

db::Field& TF_Detalhe_Solicitacao_Compra_Usuario::anexo(const QString& name) const {
    return Q_Anexos.fieldByName(name);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::abreAnexos() {
    gravaEdicaoAnexos();
    Q_Anexos.close();
    Q_Anexos.paramByName(QStringLiteral("ano_solicitacao"))
        .setValue(campo(QStringLiteral("ANO_SOLICITACAO")).value());
    Q_Anexos.paramByName(QStringLiteral("numero_solicitacao"))
        .setValue(campo(QStringLiteral("NUMERO_SOLICITACAO")).value());
    Q_Anexos.open();
    // Each change of the list is written at once: a window about to be locked for viewing keeps it
    // as it is.
    cxGrid5DBTableView1->setReadOnly(SaveObjectsNow);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick() {
    // The attachment refers to the request: a new or changed one is saved first.
    if (tabela().editing()) {
        Grava();
        Altera();
    }
    const QString caminho = OD_Anexos();
    if (!caminho.isEmpty()) adicionaArquivo(caminho);
    abreAnexos();
    if (!Q_Anexos.isEmpty()) Q_Anexos.edit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::adicionaArquivo(const QString& caminho) {
    const QFileInfo info(caminho);
    if (!info.isFile() || info.fileName().trimmed().isEmpty()) return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (!arquivo.exists()) return;  // gone since it was picked
        throw ui::Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                            .arg(caminho, arquivo.errorString()));
    }
    const ui::WaitCursor ampulheta;
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral(
            "  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo, anexo,"),
        QStringLiteral("   enviar_fornecedor, usuario, data)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:id_solicitacao_compra_anexos, :ano_solicitacao, :numero_solicitacao, :nome_arquivo, "
            ":anexo,"),
        QStringLiteral("   :enviar_fornecedor, :usuario, :data)"),
    });
    q.paramByName(QStringLiteral("id_solicitacao_compra_anexos"))
        .setAsFloat(session::ProximaSequencia(kSequenciaAnexos));
    q.paramByName(QStringLiteral("ano_solicitacao"))
        .setAsFloat(campo(QStringLiteral("ANO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("numero_solicitacao"))
        .setAsFloat(campo(QStringLiteral("NUMERO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("nome_arquivo")).setAsString(info.fileName());
    q.paramByName(QStringLiteral("anexo")).setAsBlobStream(arquivo);
    q.paramByName(QStringLiteral("enviar_fornecedor")).setAsInteger(1);
    q.paramByName(QStringLiteral("usuario")).setAsString(session::RetornaUsuarioBanco());
    q.paramByName(QStringLiteral("data")).setAsDateTime(db::makeDateTime(session::DataHoraServidor().date()));
    q.execSQL();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick() {
    if (!Q_Anexos.active() || Q_Anexos.isEmpty() ||
        anexo(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).isNull())
        return;
    if (ui::messageDlg(QStringLiteral("Deseja excluir o arquivo?"), ui::MsgKind::Confirmation,
                       ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
        return;
    Q_Anexos.deleteRecord();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_VisualizaAnexoClick() {
    if (!Q_Anexos.active() || Q_Anexos.isEmpty()) return;
    const ui::WaitCursor ampulheta;
    // A new folder of its own for every file viewed: two files of one name never meet, and no name
    // stored in the database reaches outside it. It goes again unless the file is written whole.
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/anexo-XXXXXX"));
    if (!pasta.isValid())
        throw ui::Error(QStringLiteral("Não foi possível criar uma pasta em \"%1\": %2")
                            .arg(QDir::tempPath(), pasta.errorString()));
    const QString caminho =
        pasta.filePath(nomeArquivoSeguro(anexo(QStringLiteral("NOME_ARQUIVO")).asString()));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ui::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(caminho, arquivo.errorString()));
    const db::BlobCell celula{QStringLiteral("KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"), QStringLiteral("ANEXO"),
                              QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS"),
                              anexo(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).value()};
    if (!Q_Anexos.database().saveBlobTo(celula, arquivo)) return;  // deleted meanwhile
    if (!arquivo.flush())
        throw ui::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(caminho, arquivo.errorString()));
    arquivo.close();
    pasta.setAutoRemove(false);
    abreArquivo(caminho);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterPost() {
    Q_Anexos.applyUpdates();
    Q_Anexos.commitUpdates();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterDelete() {
    Q_Anexos.applyUpdates();
    Q_Anexos.commitUpdates();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::FormClose(ui::CloseAction& Action) {
    TF_DetailGrid2::FormClose(Action);
    gravaEdicaoAnexos();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::gravaEdicaoAnexos() {
    if (!Q_Anexos.active()) return;
    // Text typed into a cell and not left yet reaches the list first.
    Q_Anexos.notify(db::DataEvent::UpdateRecord);
    Q_Anexos.checkBrowseMode();
}

}  // namespace purchase_requests
