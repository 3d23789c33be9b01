/*
 * Builds the window that edits one purchase request and sets its controls to suit the record and
 * the configuration. The controls are bound to the browser's data source, so what is typed goes
 * straight into the browser's current record. The constructor creates the controls first and then
 * the statements and handlers that use them. Each show runs prepareRecord(), which enables the
 * fields and then takes away what this record does not allow, and a change of request type repeats
 * the steps that depend on the type. When a request is repeated, its values wait in repeticao_
 * between the creation of the new record and the show.
 */
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The editor's window: building it, the show steps, the request type and the search keys. Its other
// concerns stand in files of their own beside this one: the code fields (_Codigos), the material and
// stock panel (_Material), the commitment, account and cost object (_Contas), the attachments
// (_Anexos).

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/ControlStates.h"
#include "platform/ui/MessageDialog.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario_Comum.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "session/U_Funcoes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <utility>

namespace purchase_requests {

TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario = nullptr;

using namespace detalhe;

namespace {

// The system colours the editor paints its code fields with.
const QColor clWindow(0xFF, 0xFF, 0xFF);
const QColor clMenu(0xF0, 0xF0, 0xF0);
const QColor clBtnFace(0xF0, 0xF0, 0xF0);
const QColor clSilver(0xC0, 0xC0, 0xC0);
const QColor clNavy(0x00, 0x00, 0x80);

// Sets the background of an edit field through its palette's Base role, which other palette
// colours do not depend on.
void paint(QWidget* control, const QColor& color) {
    // Painted so already: setting the palette again would resolve it against the parents' for nothing.
    const QPalette& current = control->palette();
    const QBrush brush(color);
    // A control that merely inherits a matching colour does not count as painted, since that
    // colour would follow its parents when they change. Its own palette must hold the colour in
    // the active, inactive and disabled groups.
    bool painted = control->testAttribute(Qt::WA_SetPalette);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        painted = painted && current.isBrushSet(group, QPalette::Base) &&
                  current.brush(group, QPalette::Base) == brush;
    if (painted) return;
    QPalette palette = current;
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

int configInt(const QString& column) {
    const QVariant value = session::BuscaConfig(column);
    // A setting without a value counts as 0, so a test for 1 treats it as switched off.
    return db::isNull(value) ? 0 : int(db::variantToInteger(value));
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
    // The button and the name are optional: the quantity line, for one, has no search button. A
    // name takes the spare width; without one a stretch does, which keeps the field at the left.
    if (button) line->addWidget(button);
    line->addSpacing(6);
    if (name) line->addWidget(name, 1);
    if (!name) line->addStretch(1);
    return line;
}

// A read-only figure in a sunken frame. It is not bound to a field and shows 0,00 until code sets
// its text.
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
    // The header comes first because it creates the tab pages that buildGeneralPage() fills.
    buildHeader();
    buildGeneralPage();
    // Each number field's label names it in the message about a text it cannot take.
    for (const auto& [caption, edit] : {std::pair<QLabel*, QWidget*>{lblEmpresa, DBEdit1},
                                        {lblAlmoxarifado, DBEdit13},
                                        {lblMaterial, DBEdit2},
                                        {lblQtde, DBEdit3},
                                        {lblSolicitante, DBEdit11},
                                        {lblOrdemServico, edtOrdemServico},
                                        {Label15, DBEdit14},
                                        {Label14, DBEdit12}})
        caption->setBuddy(edit);
    buildStatements();
    buildAccountStatements();
    // Needs the finished controls: the handlers are attached to them and keyHandlers_ uses their
    // pointers as keys.
    bindHandlers();
    buildAttachments();
    // The two messages are stored under their keys with the texts in the order Portuguese,
    // Spanish, English.
    siLang_F_DetailGrid2->addString(
        QString::fromLatin1(kRegistroAlterado),
        QStringLiteral(
            "Esta solicitação foi alterada ou excluída por outro usuário depois de aberta. Feche a "
            "janela e abra a solicitação novamente para ver a versão atual."),
        QStringLiteral(
            "Esta solicitud fue modificada o borrada por otro usuario después de abierta. Cierre la "
            "ventana y abra la solicitud nuevamente para ver la versión actual."),
        QStringLiteral("This request was changed or deleted by another user after it was opened. Close the "
                       "window and open the request again to see the current version."));
    siLang_F_DetailGrid2->addString(
        QString::fromLatin1(kRegistroEmUso),
        QStringLiteral("Esta solicitação está em uso por outro usuário. Tente gravar novamente em alguns "
                       "instantes."),
        QStringLiteral("Esta solicitud está en uso por otro usuario. Intente grabar nuevamente en unos "
                       "instantes."),
        QStringLiteral("This request is in use by another user. Try saving again in a moment."));
    // The editor sets its height itself; its layout does not hold it to a minimum.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // kAltura is the height with the classification group showing; classificationByType() takes
    // the group's height off when it hides it.
    resize(867, kAltura);
}

TF_Detalhe_Solicitacao_Compra_Usuario::~TF_Detalhe_Solicitacao_Compra_Usuario() {
    // The global pointer is cleared only if it points to this window, so destroying one window
    // does not lose another that has taken its place.
    if (F_Detalhe_Solicitacao_Compra_Usuario == this) F_Detalhe_Solicitacao_Compra_Usuario = nullptr;
}

// ---------------------------------------------------------------- building the window

void TF_Detalhe_Solicitacao_Compra_Usuario::buildHeader() {
    // The browser's own data source: the fields show and change the record the browser stands on,
    // with no copy in between.
    db::DataSource* ds = &browser_.DS_MainTable;
    // The cast relies on the base window using a vertical box layout. The loop below runs
    // backwards so that taking an item out does not shift those still to be looked at, and it
    // deletes each stretch because takeAt() hands over ownership.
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
    // The captions and the stored values pair up by position. serviceOrderByType() takes index 0
    // as a stock request, so the order must stay as it is.
    AdrockDBRadioGroup1->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")},
                                  {kEstoque, kAplicacaoDireta});
    // A widget can hold only one layout, so the group's own one has to go before the horizontal
    // one can be installed. Its buttons remain children of the group and are added to the new
    // layout below.
    delete AdrockDBRadioGroup1->layout();
    auto* items = new QHBoxLayout(AdrockDBRadioGroup1);
    // Slim margins: the items fit under the title within the panel's height whatever the font.
    items->setContentsMargins(8, 0, 8, 0);
    // Direct children only: a widget nested inside an item must stay where it is and not become an
    // entry of its own.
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
    // The header keeps its fixed height, and the pages added after it have the stretch, so they
    // take whatever height the window has left.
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
    // The controls are created first and placed afterwards. Creation order sets the default tab
    // order, so moving a field here also changes where the Tab key goes.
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
    // A plain label, not bound to a field, so code has to fill and clear it; see prepareRecord()
    // and serviceOrderByType(). It copies the look of the requester's name, which must therefore
    // exist already.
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
    // The field stores the priority as the text 1 or 0. Both values are given before the box is
    // bound.
    DBCheckBox1->valueChecked = QStringLiteral("1");
    DBCheckBox1->valueUnchecked = QStringLiteral("0");
    DBCheckBox1->bind(ds, QStringLiteral("PRIORIDADE"));

    // The quantity shares its line with the unit and the expected delivery date.
    auto* quantidade = codeLine(DBEdit3, nullptr, txtUnidade);
    quantidade->addSpacing(12);
    quantidade->addWidget(lblPrevEntrega);
    quantidade->addWidget(AdrockDBDateTimeEdit2);
    auto* familia = new QHBoxLayout();
    familia->setSpacing(6);
    familia->addWidget(lblFamilia);
    familia->addWidget(txtFamilia, 1);
    familia->addSpacing(12);
    familia->addWidget(lblGrupo);
    familia->addWidget(txtGrupo, 1);

    // `row` moves on with the last widget of each line, so a line can be added or removed without
    // renumbering the ones after it.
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
    // GroupBox1 does not exist until this call returns, and the same holds for the three groups
    // made by buildStockPanel(). Each build call has to stand before the lines that place its
    // groups.
    buildClassification(page);
    lower->addWidget(GroupBox1);
    buildStockPanel(page);
    auto* panel = new QHBoxLayout();
    panel->addWidget(gbEstoque);
    panel->addWidget(gbConsumo);
    panel->addWidget(gbPendencias);
    lower->addLayout(panel);
    grid->addLayout(lower, row++, 0, 1, 2);
    // `row` now points past the last line. Giving that empty row the stretch sends spare height to
    // the bottom and keeps the lines together.
    grid->setRowStretch(row, 1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildClassification(QWidget* page) {
    db::DataSource* ds = &browser_.DS_MainTable;
    GroupBox1 = new QGroupBox(QStringLiteral("Classificação Consumo"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The fixed height lets classificationByType() read 72 from height() even while the group is
    // hidden.
    GroupBox1->setFixedHeight(72);
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 4, 8, 4);
    // The caption is only a start: classificationByType() changes it when the unified chart of
    // accounts is in use, and the field then holds an account code.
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
    // Makes a titled group with an empty grid. The layout installs itself in the group, and `add`
    // gets it back from there.
    auto group = [page](const QString& name, const QString& caption) {
        auto* g = new QGroupBox(caption, page);
        g->setObjectName(name);
        new QGridLayout(g);
        return g;
    };
    auto add = [this](QGroupBox* g, const QString& caption, const QString& name) {
        auto* grid = static_cast<QGridLayout*>(g->layout());
        // The grid's current row count is the next free row, so the figures stand in the order of
        // the add() calls.
        const int row = grid->rowCount();
        // The caption's object name comes from the figure's, for example lbl_stEstoqueMinimo, so
        // the two can be found separately by name.
        grid->addWidget(label(QStringLiteral("lbl_") + name, caption, g), row, 0);
        QLabel* text = figure(name, g);
        grid->addWidget(text, row, 1);
        return text;
    };
    gbEstoque = group(QStringLiteral("gbEstoque"), QStringLiteral("Estoque"));
    stEstoqueInicial = add(gbEstoque, QStringLiteral("Atual"), QStringLiteral("stEstoqueInicial"));
    stEstoqueMinimo = add(gbEstoque, QStringLiteral("Mínimo"), QStringLiteral("stEstoqueMinimo"));
    stEstoqueMaximo = add(gbEstoque, QStringLiteral("Máximo"), QStringLiteral("stEstoqueMaximo"));
    // Stock and consumption only show figures, so their groups are built disabled. The pending
    // group is not, because disabling it would disable the search button inside it as well.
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

// Sets the text and parameter types of the statements once, when the window is built; only
// parameter values have to change between runs.
void TF_Detalhe_Solicitacao_Compra_Usuario::buildStatements() {
    Q_Numero_Solicitacao.objectName = QStringLiteral("Q_Numero_Solicitacao");
    // Each run draws a new number from the sequence. A number drawn for a request that is then not
    // saved is not given out again, so gaps are normal.
    Q_Numero_Solicitacao.sql().add(
        QStringLiteral("SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL"));

    q_validacao.objectName = QStringLiteral("q_validacao");
    // Finds a row only if the material's group is active and the database user may request
    // purchases for that group. An empty result therefore covers both an unknown material and one
    // this user may not request. Groups are matched by family and group code together, since the
    // joins need both to name one group.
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
    // The joins are inner ones: a material without a matching family, group, unit or
    // identification gives no row at all. The group's active flag and the purchase flag are
    // returned as columns instead of filtering, so the caller can tell these cases from an unknown
    // material.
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
    // A material without a lead time gives 0; an unknown material gives no row.
    Q_Lead_Time.sql().setLines({
        QStringLiteral("SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME"),
        QStringLiteral("  FROM KELMO_MAT.MATERIAL"),
        QStringLiteral(" WHERE CODIGO_MATERIAL=:material"),
    });
    Q_Lead_Time.paramByName(QStringLiteral("material")).setDataType(db::FieldType::Float);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::bindHandlers() {
    // Connects the controls to the methods of this class. Leaving a code field runs its check, and
    // a search button runs its search. The lambdas hold `this`, which is fine as the controls
    // belong to this window.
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
    // Keys are looked up by the control that has the focus; see onKeyDown(). The key goes by
    // reference so that a handler can set it to 0 once it has served it.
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
    // The browser's dataset, not one of the editor's own: changes made through it are changes to
    // the browser's record.
    return browser_.MainTable;
}

db::Field& TF_Detalhe_Solicitacao_Compra_Usuario::campo(const QString& name) const {
    return tabela().fieldByName(name);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::focar(QWidget* control) {
    // Moving the focus can run the exit check of the field being left. The comparison below is
    // made only in a visible window, and controlOf() turns an inner widget that holds the focus
    // into the control it belongs to.
    control->setFocus(Qt::OtherFocusReason);
    // The exit of the control being left may refuse and keep the focus.
    if (isVisible() && focusWidget() && controlOf(focusWidget()) != control) ui::abort();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::recusar(QWidget* control) {
    // The focus goes back to the control at fault before the abort, so the user can correct the
    // value at once.
    ui::focusControl(control);
    ui::abort();
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::pesquisar(const QString& sql, int defaultField) {
    return lookup::F_PesquisaGlobal5->Open(sql, 1, defaultField, 3, lookup::pgWordSearch, QString());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::searchKey(int& key, ui::ToolButton* button) {
    // A disabled button leaves the key untouched, so F3 cannot open a search that the record's
    // state has closed.
    if (key != Qt::Key_F3 || !button->isEnabled()) return;
    key = 0;  // served: the search may have moved the focus, and the key must not reach the window again
    button->click();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::onKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = focusWidget() ? controlOf(focusWidget()) : nullptr;
    // A control without an entry, or no focus at all, yields an empty function and the key passes
    // on unchanged.
    const auto handler = keyHandlers_.value(focused);
    if (handler) handler(key, modifiers);
}

// ---------------------------------------------------------------- showing

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow() {
    // Takes the repeated values out and empties the member in one step, so a later show of this
    // window is treated as an ordinary one.
    const std::optional<Repeticao> repeticao = std::exchange(repeticao_, std::nullopt);
    // Runs before the base class's show so that the control states and FirstTabField already suit
    // this record.
    showRecord();
    TF_DetailGrid2::FormShow();
    // The repeated material is checked, named and forecast as one typed now; a refusal leaves the
    // focus on it.
    if (repeticao) DBEdit2Exit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::showRecord() {
    // Goes back to the general page, because the window may still stand on the attachments of the
    // record before.
    PageControl1->setCurrentWidget(TabSheet1);
    prepareRecord();
    abreAnexos();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::prepareRecord() {
    // The fields are enabled for every record and some disabled again for this one: each control
    // takes its state once, at the end.
    const ui::StateBatch states;
    // Both settings are read before the other steps, since classificationShown() and
    // prepareForRecord() decide by the first one. Reading them at each show picks up a changed
    // configuration.
    plano_contas_unificado = configInt(QStringLiteral("plano_contas_unificado"));
    Utiliza_Baixa_Solicit_Compra = configInt(QStringLiteral("Utiliza_Baixa_Solicit_Compra"));
    // Has to come before the restrictions: the later steps mostly take rights away and rely on
    // starting from enabled fields.
    enableFields();
    // Shown as the type and the chart leave it (see classificationByType) rather than shown and
    // hidden again a few steps on, which lays the window out twice: no step between looks at it.
    GroupBox1->setVisible(classificationShown());
    verifica_permissao_empenho();
    atualiza_painel_estoque(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    // 0 means the request has no service order. The label is not bound, so without the clearing it
    // would keep the description of the record shown before.
    if (campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asFloat() != 0)
        txtOrdemServico->setText(campo(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString());
    else
        clearText(txtOrdemServico);
    prepareForRecord();
    dateEntryByConfig();
    // The type steps run after prepareForRecord() because, on a new request, its exit checks can
    // still change the record.
    classificationByType();
    serviceOrderByType();
}

// Every field as a record starts: enabled, writable, in the window's colour.
void TF_Detalhe_Solicitacao_Compra_Usuario::enableFields() {
    session::HabilitaCampos(Panel1, true);
    session::HabilitaCampos(PageControl1, true);
    // These are controls that prepareForRecord() may switch off one by one. The window is used for
    // one record after another, so a lock left by the last one has to be lifted by name here.
    for (QWidget* control :
         std::initializer_list<QWidget*>{B_Grava, DBEdit2, DBEdit3, SpeedButton6, DBEdit1, b_Empresa})
        ui::setEnabled(control, true);
    // The same three fields that prepareForRecord() may paint grey.
    for (QWidget* edit : std::initializer_list<QWidget*>{DBEdit2, DBEdit3, DBEdit1}) paint(edit, clWindow);
}

// The request's date is typed only where the configuration allows it.
void TF_Detalhe_Solicitacao_Compra_Usuario::dateEntryByConfig() {
    // A setting of 0 locks the date field and paints it silver; a setting of 1 leaves it open for
    // typing.
    const bool digitaData = !configIs(session::BuscaConfig(QStringLiteral("DATA_SOLICITACAO_COMPRA")), 0);
    AdrockDBDateTimeEdit1->setReadOnly(!digitaData);
    paint(AdrockDBDateTimeEdit1, digitaData ? clWindow : clSilver);
}

// What a new request, a request being changed and an approved one allow.
void TF_Detalhe_Solicitacao_Compra_Usuario::prepareForRecord() {
    // On a new request the company and requester checks run as if the user had just left those
    // fields, so codes already in the record are handled like typed ones. The locks further down
    // are for existing requests, hence the early return.
    if (tabela().state() == db::DatasetState::Insert) {
        FirstTabField = AdrockDBRadioGroup1;
        ui::StateBatch::applyOpen();  // the exits look at the controls
        DBEdit1Exit();
        DBEdit11Exit();
        return;
    }
    // With the unified chart the commitment field holds an accounting account, so its code is
    // checked as one. This also runs for a record that is only being viewed.
    if (plano_contas_unificado == 1) verifica_conta_contabil(campo(kCodigoEmpenho).asFloat());
    // The type is chosen when the request is created and is fixed afterwards. With the group
    // disabled, the first field to enter is the date.
    ui::setEnabled(AdrockDBRadioGroup1, false);
    FirstTabField = AdrockDBDateTimeEdit1;
    // A record that is only being viewed needs none of the locks below.
    if (tabela().state() != db::DatasetState::Edit) return;
    // Year and number identify a saved request, so they stay readable but cannot be changed.
    ui::setReadOnly(DBEdit8, true);
    ui::setReadOnly(DBEdit7, true);
    // Once the request has a process number, its material and quantity may no longer change. The
    // search button is closed too, as it would be another way to replace the material.
    if (campo(QStringLiteral("NUMERO_PROCESSO")).asFloat() != 0) {
        ui::setEnabled(DBEdit2, false);
        ui::setEnabled(DBEdit3, false);
        paint(DBEdit2, clMenu);
        paint(DBEdit3, clMenu);
        ui::setEnabled(SpeedButton6, false);
    }
    // With data replication in use, the company of an existing request is fixed, and so is the
    // search for it.
    if (configIs(session::BuscaConfig(QStringLiteral("utiliza_replicacao_dados")), 1)) {
        ui::setEnabled(DBEdit1, false);
        ui::setEnabled(b_Empresa, false);
        paint(DBEdit1, clMenu);
    }
    // An approved request is closed altogether, including the save button. This comes last so that
    // it overrides the lighter locks above.
    if (campo(QStringLiteral("APROVADO")).asString() == QLatin1String("S")) {
        session::HabilitaCampos(Panel1, false);
        session::HabilitaCampos(PageControl1, false);
        ui::setEnabled(B_Grava, false);
    }
}

// The classification group shows unless the unified chart leaves stock requests without one; the
// window is shorter by the group's height when it is hidden.
bool TF_Detalhe_Solicitacao_Compra_Usuario::classificationShown() const {
    // With the unified chart set to 1, a stock request gives false and a direct application true.
    // With any other setting the result is true for both types.
    return plano_contas_unificado != 1 || campo(QStringLiteral("TIPO")).asString() != kEstoque;
}

// Called at each show and again when the type changes, so it sets the caption, the visibility and
// the height anew each time instead of adjusting them from the last state.
void TF_Detalhe_Solicitacao_Compra_Usuario::classificationByType() {
    const bool mostra = classificationShown();
    Label15->setText(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil")
                                                 : QStringLiteral("Empenho"));
    GroupBox1->setVisible(mostra);
    // The height is worked out from kAltura, not from the present height, so repeated calls do not
    // shrink the window further: it is kAltura or kAltura less the group's 72.
    resize(width(), mostra ? kAltura : kAltura - GroupBox1->height());
}

// A service order belongs to requests of direct application only.
void TF_Detalhe_Solicitacao_Compra_Usuario::serviceOrderByType() {
    // Index 0 is the first item given to setItems() in buildHeader(), the stock type.
    const bool estoque = AdrockDBRadioGroup1->itemIndex() == 0;
    ui::setEnabled(edtOrdemServico, !estoque);
    ui::setEnabled(btnOrdemServico, !estoque);
    paint(edtOrdemServico, estoque ? clBtnFace : clWindow);
    // Only a record being edited may be changed; merely viewing a stock request must not write to
    // it. The label is cleared with the field because it is not bound. Switching to stock and back
    // therefore loses the service order.
    if (estoque && tabela().editing()) {
        campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).clear();
        clearText(txtOrdemServico);
    }
}

// ---------------------------------------------------------------- a repeated request

void TF_Detalhe_Solicitacao_Compra_Usuario::RepeteRegistro(db::Query& MTable, const Repeticao& origem) {
    // The values are stored before NovoRegistro() so that Novo() can copy them into the new record
    // and FormShow() can check the material afterwards.
    repeticao_ = origem;
    // Empties the member on every way out, also when an exception ends the creation, so the next
    // ordinary new request does not inherit these values.
    const auto esquece = qScopeGuard([this] { repeticao_.reset(); });
    NovoRegistro(MTable);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Novo() {
    // The base class creates the record first; the repeated values are then written over whatever
    // it has set. Fields not named in repeticao_ keep what they were given there.
    TF_DetailGrid2::Novo();
    if (!repeticao_) return;
    for (auto it = repeticao_->cbegin(); it != repeticao_->cend(); ++it) campo(it.key()).setValue(it.value());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::repeteNaJanela(const Repeticao& origem) {
    if (origem.isEmpty()) return;  // the request is gone
    ui::CloseAction deixa = ui::CloseAction::Hide;
    // The open record is treated as if the window were being closed, which gives the close step
    // the chance to refuse. It answers with None in that case, and the repeat is dropped with the
    // window left as it was.
    FormClose(deixa);
    if (deixa == ui::CloseAction::None) return;
    // If the record is still being edited after that, the edit is cancelled, since a new record is
    // about to take its place.
    if (tabela().editing()) Cancela();
    repeticao_ = origem;
    const auto esquece = qScopeGuard([this] { repeticao_.reset(); });
    // The window is already open, so the two steps are called here directly, the creation before
    // the show: FormShow() prepares the controls for the record that Novo() has made.
    Novo();
    FormShow();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick() {
    TF_DetailGrid2::B_NovoClick();
    // A new request starts on the general page even if the button was pressed from the
    // attachments.
    PageControl1->setCurrentWidget(TabSheet1);
}

// ---------------------------------------------------------------- request type

void TF_Detalhe_Solicitacao_Compra_Usuario::AdrockDBRadioGroup1Click() {
    // The type is checked against the material first, because this step may change it back and
    // refuse.
    verifica_tipo_aplicacao();
    // The group has to be shown or hidden for the new type before the next line asks whether it is
    // visible; a hidden commitment field is not checked.
    classificationByType();
    if (ui::isShown(GroupBox1)) DBEdit14Exit();
    // What a material may be requested for depends on the type, so it is checked again as if just
    // typed.
    DBEdit2Exit();
    // Looked at after the checks above, so it sees the commitment as they leave it. Without a
    // commitment the cost object is emptied as well, but only while the group is on screen.
    if (campo(QStringLiteral("CODIGO_EMPENHO")).isNull() && ui::isShown(GroupBox1))
        campo(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).clear();
    serviceOrderByType();
}

// Makes sure that a material marked for direct application is not requested for stock. If it is,
// the type is changed to direct application, the user is warned and the action ends with the focus
// on the type.
void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_tipo_aplicacao() {
    db::Query q(db::kDataBase);
    q.sql().add(
        QStringLiteral("SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL "
                       "FROM KELMO_MAT.Material  WHERE codigo_material = :cod_material"));
    // Without a material the comparison with null finds no row, and the method returns without a
    // complaint.
    q.paramByName(QStringLiteral("cod_material")).setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
    q.open();
    // The type is forced only if all of this holds: the material exists, its TIPO_MATERIAL is not
    // S, its flag is 1 and the request is for stock. A null flag is read as 0 and so forces
    // nothing.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString() == QLatin1String("S") ||
        q.fieldByName(QStringLiteral("APLICACAO_DIRETA")).asInteger() != 1 ||
        campo(QStringLiteral("TIPO")).asString() != kEstoque)
        return;
    // The record is corrected before the message appears, so it already holds the right type while
    // the user reads it.
    campo(QStringLiteral("TIPO")).setAsString(kAplicacaoDireta);
    ui::messageDlg(QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                   ui::MsgKind::Warning, ui::mbOK);
    recusar(AdrockDBRadioGroup1);
}

// ---------------------------------------------------------------- keys

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1KeyDown(int& Key, Qt::KeyboardModifiers) {
    // The key methods only pair a field with its search button; searchKey() does the rest. The
    // modifiers are not looked at, so Shift+F3 works like F3.
    searchKey(Key, b_Empresa);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, B_Almoxarifado);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2KeyDown(int& Key, Qt::KeyboardModifiers) {
    // For a request with a process number prepareForRecord() disables this button, and F3 in the
    // material field then does nothing.
    searchKey(Key, SpeedButton6);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, b_usuario);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14KeyDown(int& Key, Qt::KeyboardModifiers) {
    // The buttons' numbers do not follow the fields': SpeedButton5 stands beside the commitment in
    // DBEdit14 and SpeedButton4 beside the cost object in DBEdit12, as laid out in
    // buildClassification().
    searchKey(Key, SpeedButton5);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12KeyDown(int& Key, Qt::KeyboardModifiers) {
    searchKey(Key, SpeedButton4);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoKeyDown(int& Key, Qt::KeyboardModifiers) {
    // serviceOrderByType() disables this button for stock requests, which closes the F3 search
    // together with the field.
    searchKey(Key, btnOrdemServico);
}

}  // namespace purchase_requests
