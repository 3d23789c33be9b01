/*
 * Lets a user filter, sort, colour and print a list of purchase requests, and hands inserting,
 * changing, deleting and repeating to a separate editor form. The constructor assembles the SQL,
 * tool bar, parameter panel and grid; FormCreate makes the editor, and FormShow sets the starting
 * filters and runs the first search. A search closes MainTable, binds the panel's values to the
 * statement's parameters and opens it again. The status check boxes serve both as filters and as
 * the source of the row colours. utiliza_baixa has to be read before a search, because it is bound
 * as a parameter too.
 */
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_Solicitacao_Compra2_Novo_Legenda.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Funcoes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace purchase_requests {

TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario = nullptr;

namespace {

// Delphi's named colours used by the status check boxes.
const QColor clPurple(0x80, 0x00, 0x80);
const QColor clGreen(0x00, 0x80, 0x00);
const QColor clRed(0xFF, 0x00, 0x00);
const QColor clBlue(0x00, 0x00, 0xFF);
const QColor clGray(0x80, 0x80, 0x80);

// Shared tail of the status conditions. With UTILIZA_BAIXA = 1 a request that has a DATA_BAIXA
// drops out of the ordinary statuses and is listed only through the BAIXADA branch; with 0 the
// date is ignored. The parameter has to be 0 or 1, since any other number makes both halves false
// and the list comes back empty.
const QString kBaixa =
    QStringLiteral("((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))");

// Makes one status check box, owned by the group box. The colour goes into both text roles, and
// corDaSituacao later reads it back from WindowText, so a change here also changes the colour of
// the rows in that status.
QCheckBox* situacao(QGroupBox* group, const char* name, const char* caption, const QColor& color,
                    bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), group);
    box->setObjectName(QString::fromUtf8(name));
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    box->setPalette(palette);
    box->setChecked(checked);
    return box;
}

// The letters must stay as they are, because the statement compares its status parameters with the
// literal 'S'.
QString flag(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
}

}  // namespace

// The panel has to be built before the grid: both append themselves to the form's vertical layout,
// so the call order is the order on screen. The table events are attached last and call virtual
// handlers, which run once the user starts inserting, saving or deleting.
TF_Solicitacao_Compra_Usuario::TF_Solicitacao_Compra_Usuario(QWidget* parent)
    : framework::TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Solicitação de Compra Usuário"));
    resize(1000, 560);
    buildMainStatement();
    buildUpdateStatements();
    buildCompanyList();
    buildToolBarAndMenu();
    buildParameterPanel();
    buildGrid();
    MainTable.afterInsert = [this](db::Dataset&) { MainTableAfterInsert(); };
    MainTable.beforePost = [this](db::Dataset&) { MainTableBeforePost(); };
    MainTable.beforeDelete = [this](db::Dataset&) { MainTableBeforeDelete(); };
}

// Left joins keep a request in the list when it has no commitment, cost object, employee or
// warehouse; the name is then null. The text stops before WHERE so that callers can add their own
// condition. A column added here needs a name the view does not already have, because
// buildMainStatement wraps the select as T and duplicate names would make T.* ambiguous.
QStringList TF_Solicitacao_Compra_Usuario::requestRow() {
    return {
        QStringLiteral("SELECT /*PRG# 2076*/ S.*,"),
        QStringLiteral("       EMP.RAZAO_SOCIAL,"),
        QStringLiteral("       OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,"),
        QStringLiteral("       E.DESCRICAO DESCRICAO_EMPENHO,"),
        QStringLiteral("       FUNC.NOME NOME_FUNCIONARIO,"),
        QStringLiteral("       ALM.NOME NOME_ALMOXARIFADO"),
        QStringLiteral("  FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S"),
        QStringLiteral("  LEFT JOIN KELMO_FIS.EMPRESA EMP ON S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN KELMO_GER.OBJETO_CUSTO OC ON S.CODIGO_OBJETO_CUSTO_ORCAMENTO = "
                       "OC.codigo_objeto_custo"),
        QStringLiteral("  LEFT JOIN KELMO_GER.EMPENHO E ON S.codigo_empenho = E.codigo_empenho"),
        QStringLiteral(
            "  LEFT JOIN KELMO_RH.FUNCIONARIO FUNC ON S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO"),
        QStringLiteral(
            "  LEFT JOIN KELMO_MAT.ALMOXARIFADO ALM ON S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO"),
    };
}

// Used both to read a row again after it is written and to fetch a request for repeating. Since it
// shares requestRow with the list, the columns are the same in all three places.
QStringList TF_Solicitacao_Compra_Usuario::requestByKey() {
    QStringList sql = requestRow();
    sql << QStringLiteral(" WHERE S.ANO_SOLICITACAO = :ANO_SOLICITACAO")
        << QStringLiteral("   AND S.NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO");
    return sql;
}

// The requests of the chosen company (0: every company) over the period, in the statuses ticked.
// Filters and sorts go after the outer level; the inner statement carries no markers.
void TF_Solicitacao_Compra_Usuario::buildMainStatement() {
    // With company 3 the DECODE yields S.CODIGO_EMPRESA = 3; with 0 it compares the column with
    // itself and so lets through every request that has a company. The status branches are joined
    // by OR, so a request matching several of them is still listed once, and ticking none gives an
    // empty list. The period includes the whole last day: 0.99999 of a day is 86399.136 seconds,
    // which reaches 23:59:59.
    QStringList lines{QStringLiteral("SELECT T.*"), QStringLiteral("FROM (")};
    lines << requestRow();
    lines << QStringList{
        QStringLiteral(
            " WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)"),
        QStringLiteral("/* filtro situacao */"),
        QStringLiteral("   AND ((:AGUARDANDO = 'S' AND S.APROVADO = 'P' AND ") + kBaixa + QStringLiteral(")"),
        QStringLiteral("     OR (:APROVADA = 'S' AND S.APROVADO = 'S' AND (S.NUMERO_PROCESSO IS NULL OR "
                       "S.NUMERO_PROCESSO = 0) AND ") +
            kBaixa + QStringLiteral(")"),
        QStringLiteral("     OR (:NAO_APROVADA = 'S' AND S.APROVADO = 'N' AND ") + kBaixa +
            QStringLiteral(")"),
        QStringLiteral(
            "     OR (:EM_COMPRA = 'S' AND (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) "
            "AND S.ORDEM_COMPRA = 0 AND S.APROVADO <> 'N' AND ") +
            kBaixa + QStringLiteral(")"),
        QStringLiteral("     OR (:COMPRADA = 'S' AND S.ORDEM_COMPRA > 0 AND ") + kBaixa + QStringLiteral(")"),
        QStringLiteral("     OR (:UTILIZA_BAIXA = 1 AND :BAIXADA = 'S' AND S.DATA_BAIXA IS NOT NULL))"),
        QStringLiteral("   AND S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999"),
        QStringLiteral(")T"),
    };
    // The parameters exist by name once the text is set, so their types are declared after it.
    // B_LocalizaClick binds the same names, so renaming one in the SQL means renaming it there as
    // well.
    MainTable.sql().setLines(lines);
    MainTable.paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(db::FieldType::Float);
    for (const char* name : {"AGUARDANDO", "APROVADA", "NAO_APROVADA", "EM_COMPRA", "COMPRADA", "BAIXADA"})
        MainTable.paramByName(QString::fromLatin1(name)).setDataType(db::FieldType::String);
    MainTable.paramByName(QStringLiteral("UTILIZA_BAIXA")).setDataType(db::FieldType::Integer);
    MainTable.paramByName(QStringLiteral("DATA_INICIAL")).setDataType(db::FieldType::DateTime);
    MainTable.paramByName(QStringLiteral("DATA_FINAL")).setDataType(db::FieldType::DateTime);
}

// The list offers only companies that the database permission function accepts, plus the row with
// code 0 that buildMainStatement treats as no company filter. to_char with '09' leaves a blank for
// the sign, so company 1 reads "( 01) name". The sort is on the second column, the text shown.
void TF_Solicitacao_Compra_Usuario::buildCompanyList() {
    Q_Empresa.objectName = QStringLiteral("Q_Empresa");
    Q_Empresa.sql().setLines({
        QStringLiteral("SELECT /*PRG# 2076*/ codigo_empresa,"),
        QStringLiteral("       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social"),
        QStringLiteral("  FROM KELMO_FIS.EMPRESA"),
        QStringLiteral(" WHERE kelmo.permissao_empresa(empresa.codigo_empresa) = 1"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 0 codigo_empresa, '<Todos>' razao_social FROM DUAL"),
        QStringLiteral("ORDER BY 2"),
    });
    DS_Empresa.objectName = QStringLiteral("DS_Empresa");

    Q_Funcionario.objectName = QStringLiteral("Q_Funcionario");
    Q_Funcionario.sql().setLines(
        {QStringLiteral("SELECT /*PRG# 2073*/ codigo_objeto_custo, codigo_funcionario"),
         QStringLiteral("  FROM KELMO_RH.Funcionario"),
         QStringLiteral(" WHERE UPPER(username) = UPPER(:username)")});
}

void TF_Solicitacao_Compra_Usuario::buildToolBarAndMenu() {
    B_Novo->setHint(B_Novo->hint(), true);
    B_Pesquisa_Principal->hide();
    B_Pesquisa_Principal->setEnabled(false);
    // The button and the menu item Repete1 are separate controls for one command.
    // Ativa_Desativa_Botoes keeps their enabled states equal, and the menu item works by clicking
    // the button.
    B_Repete =
        Panel_ToolBar->insertButtonAfter(B_Exclui, QStringLiteral("B_Repete"), QStringLiteral("&Repete"));
    B_Repete->setHint(QStringLiteral("Cria uma nova solicitação igual à corrente"), true);
    B_Repete->onClick = [this] { B_RepeteClick(); };
    b_legenda = Panel_ToolBar->addButton(QStringLiteral("b_legenda"), QStringLiteral("&Legenda"), 75, 26);
    b_legenda->setHint(QStringLiteral("Legenda das cores"), true);
    b_legenda->onClick = [this] { b_legendaClick(); };

    Repete1 = PopupMenu1->insertItem(N1, QStringLiteral("Repete1"), QStringLiteral("&Repete"),
                                     QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Repete1Click(); });
    // One loop serves both controls, registering the Spanish and English captions under their
    // object names, so these strings must match the names given above.
    for (const char* name : {"B_Repete", "Repete1"})
        siLang_F_EntryGrid5->addCaption(QString::fromLatin1(name), QStringLiteral("&Repite"),
                                        QStringLiteral("&Repeat"));
    ExecutarConsulta1 =
        PopupMenu1->insertItem(N2, QStringLiteral("ExecutarConsulta1"), QStringLiteral("Executar Consulta"),
                               QKeySequence(Qt::Key_F9), [this] { ExecutarConsulta1Click(); });
    Legenda1 = PopupMenu1->addItem(QStringLiteral("Legenda1"), QStringLiteral("Legenda"),
                                   QKeySequence(Qt::CTRL | Qt::Key_L), [this] { Legenda1Click(); });

    // B_NovoClick is a new virtual of this class and overrides nothing, so the button reaches it
    // only through this assignment.
    B_Novo->onClick = [this] { B_NovoClick(); };
}

void TF_Solicitacao_Compra_Usuario::buildParameterPanel() {
    // The cast relies on the framework giving the form a vertical box layout. The loop below runs
    // from the last item to the first because takeAt shifts the later indexes down, and it deletes
    // what takeAt returns because ownership passes to the caller.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The frame leaves a stretch under its tool bar; the grid takes that space here.
    for (int i = column->count() - 1; i >= 0; --i)
        if (column->itemAt(i)->spacerItem()) delete column->takeAt(i);

    PnlParametros = new QFrame(this);
    PnlParametros->setObjectName(QStringLiteral("PnlParametros"));
    PnlParametros->setFixedHeight(104);
    auto* panel = new QGridLayout(PnlParametros);
    panel->setContentsMargins(8, 6, 8, 6);

    lblEmpresa = new QLabel(QStringLiteral("Empresa"), PnlParametros);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    DBComboBoxEmpresa = new ui::DBLookupComboBox(QStringLiteral("DBComboBoxEmpresa"), PnlParametros);
    DBComboBoxEmpresa->setFixedWidth(285);
    // CODIGO_EMPRESA is the key that the search binds and RAZAO_SOCIAL the text displayed. The
    // list itself is empty until FormShow opens Q_Empresa.
    DBComboBoxEmpresa->setListSource(&DS_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                     QStringLiteral("RAZAO_SOCIAL"));
    DBComboBoxEmpresa->onCloseUp = [this] { DBComboBoxEmpresaCloseUp(); };
    lblEmpresa->setBuddy(DBComboBoxEmpresa);

    lblPeriodo = new QLabel(QStringLiteral("Período"), PnlParametros);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    auto* periodo = new QHBoxLayout();
    edtDataInicial = new ui::DBDateEdit(QStringLiteral("edtDataInicial"), PnlParametros);
    lblA = new QLabel(QStringLiteral("à"), PnlParametros);
    lblA->setObjectName(QStringLiteral("lblA"));
    edtDataFinal = new ui::DBDateEdit(QStringLiteral("edtDataFinal"), PnlParametros);
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(lblA);
    periodo->addWidget(edtDataFinal);
    periodo->addStretch(1);

    gbSituacao = new QGroupBox(QStringLiteral("Situação"), PnlParametros);
    gbSituacao->setObjectName(QStringLiteral("gbSituacao"));
    auto* situacoes = new QGridLayout(gbSituacao);
    // The ticks set here decide what the first search shows: requests waiting, approved and in
    // purchase. Rejected and purchased ones have to be asked for.
    ckbAguardandoAprovacao =
        situacao(gbSituacao, "ckbAguardandoAprovacao", "Aguardando Aprovação", clPurple, true);
    ckbAprovadas = situacao(gbSituacao, "ckbAprovadas", "Aprovadas", clGreen, true);
    ckbNaoAprovado = situacao(gbSituacao, "ckbNaoAprovado", "Não Aprovadas", clRed, false);
    ckbEmCompra = situacao(gbSituacao, "ckbEmCompra", "Em Compra", clBlue, true);
    // Purchased requests use the form's ordinary text colour instead of a fixed black, so their
    // rows follow the palette in use.
    ckbCompradas =
        situacao(gbSituacao, "ckbCompradas", "Compradas", palette().color(QPalette::WindowText), false);
    ckbBaixadas = situacao(gbSituacao, "ckbBaixadas", "Baixadas", clGray, false);
    // Starts hidden and disabled; FormShow reveals it when the configuration is 1. Search and row
    // colouring both test whether the box is hidden, so its visibility carries meaning beyond the
    // layout.
    ckbBaixadas->setVisible(false);
    ckbBaixadas->setEnabled(false);
    situacoes->addWidget(ckbAguardandoAprovacao, 0, 0);
    situacoes->addWidget(ckbAprovadas, 0, 1);
    situacoes->addWidget(ckbNaoAprovado, 0, 2);
    situacoes->addWidget(ckbEmCompra, 1, 0);
    situacoes->addWidget(ckbCompradas, 1, 1);
    situacoes->addWidget(ckbBaixadas, 1, 2);

    panel->addWidget(lblEmpresa, 0, 0);
    panel->addWidget(DBComboBoxEmpresa, 1, 0);
    panel->addWidget(lblPeriodo, 2, 0);
    panel->addLayout(periodo, 3, 0);
    // The group spans the four rows that hold the company and period controls, which keeps it
    // beside them in the second column.
    panel->addWidget(gbSituacao, 0, 1, 4, 1);
    panel->setColumnStretch(2, 1);
    column->addWidget(PnlParametros);
}

// Expects buildParameterPanel to have run, so that the panel is already above the grid. The view
// is read-only because changes go through the editor, and it reads its rows from DS_MainTable.
void TF_Solicitacao_Compra_Usuario::buildGrid() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    cxGridPrincipal = new ui::GridControl(this);
    cxGridPrincipal->setObjectName(QStringLiteral("cxGridPrincipal"));
    cxGridPrincipalDBTV = new ui::GridTableView(cxGridPrincipal);
    cxGridPrincipalDBTV->setObjectName(QStringLiteral("cxGridPrincipalDBTV"));
    cxGridPrincipalDBTV->setReadOnly(true);
    cxGridPrincipalDBTV->setMultiSelect(true);
    cxGridPrincipalDBTV->setGroupByBox(false);
    cxGridPrincipalDBTV->setHeadersCentred(true);
    // A title click sorts through the statement, so the rows keep being read as needed.
    cxGridPrincipalDBTV->setColumnSorting(false);
    // Without the shared data module the grid keeps its default look, so the window can still be
    // built.
    if (session::DataModule_Library)
        cxGridPrincipalDBTV->setGridStyleSheet(session::DataModule_Library->Default);
    struct Coluna {
        const char* caption;
        const char* field;
        int width;
    };
    // Field names are plain ASCII and are read as Latin-1, while captions contain accents and must
    // be read as UTF-8. CODIGO_EMPENHO must stay among the columns, since FormShow looks it up to
    // set its caption and uses the result unchecked.
    const Coluna colunasGrid[] = {
        {"Empresa", "CODIGO_EMPRESA", ui::GridColumn::kDefaultWidth},
        {"Origem", "DESCRICAO_ORIGIEM", ui::GridColumn::kDefaultWidth},
        {"Tipo", "TIPO", 27},
        {"Data", "DATA", ui::GridColumn::kDefaultWidth},
        {"Chave", "ID_SOLICITACAO_COMPRA", 46},
        {"Ano", "ANO_SOLICITACAO", 35},
        {"Nº Solicitação", "NUMERO_SOLICITACAO", 94},
        {"Código", "CODIGO_MATERIAL", 57},
        {"Material", "MATERIAL", 306},
        {"Quantidade", "QUANTIDADE", 76},
        {"Família", "FAMILIA", 177},
        {"Grupo", "GRUPO", 175},
        {"Und.", "UNIDADE_MEDIDA", 80},
        {"Obj. de Custo", "CODIGO_OBJETO_CUSTO_ORCAMENTO", 100},
        {"Empenho", "CODIGO_EMPENHO", 100},
        {"Data Aprovação", "DATA_APROVACAO", ui::GridColumn::kDefaultWidth},
        {"Usuário Aprovação", "AUTORIZANTE", ui::GridColumn::kDefaultWidth},
    };
    for (const Coluna& c : colunasGrid) {
        ui::GridColumn& col = cxGridPrincipalDBTV->addColumn(QString::fromLatin1(c.field),
                                                             QString::fromUtf8(c.caption), c.width);
        col.setName(QStringLiteral("cxGridPrincipalDBTV") + QString::fromLatin1(c.field));
        col.setHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // These hidden columns carry exactly the four fields that cxGridPrincipalDBTVCustomDrawCell
    // reads to pick a row's colour. The user never needs to see them, but removing one takes away
    // a value the colouring asks the cell for.
    for (const char* field : {"DATA_BAIXA", "APROVADO", "ORDEM_COMPRA", "NUMERO_PROCESSO"}) {
        ui::GridColumn& col = cxGridPrincipalDBTV->addColumn(QString::fromLatin1(field));
        col.setName(QStringLiteral("cxGridPrincipalDBTV") + QString::fromLatin1(field));
        col.setVisible(false);
    }
    cxGridPrincipalDBTV->setDataSource(&DS_MainTable);
    cxGridPrincipalDBTV->onDrawCell = [this](ui::GridDrawCell& cell) {
        cxGridPrincipalDBTVCustomDrawCell(cell);
    };
    cxGridPrincipalDBTV->onTitleClick = [this](ui::GridColumn& col) { cxGridPrincipalDBTVTitleClick(col); };
    ui::setPopupMenu(cxGridPrincipalDBTV, PopupMenu1);
    column->addWidget(cxGridPrincipal, 1);
    cxGridPrincipalDBTV->onDblClick = [this] { cxGridPrincipalDBTVDblClick(); };
}

TF_Solicitacao_Compra_Usuario::~TF_Solicitacao_Compra_Usuario() {
    // Another browser may have been opened since and taken the global pointer, so it is cleared
    // only when it still refers to this window.
    if (F_Solicitacao_Compra_Usuario == this) F_Solicitacao_Compra_Usuario = nullptr;
}

QColor TF_Solicitacao_Compra_Usuario::corDaSituacao(const QCheckBox* box) {
    // Must read the same palette role that situacao writes.
    return box->palette().color(QPalette::WindowText);
}

// ---------------------------------------------------------------- life cycle and the editor

void TF_Solicitacao_Compra_Usuario::FormCreate() {
    TF_EntryGrid5::FormCreate();
    // The editor has to exist before a command or an insert runs, because the button handlers,
    // MainTableAfterInsert and MainTableBeforePost use editor_ without testing it.
    editor_ = ui::Form::create<TF_Detalhe_Solicitacao_Compra_Usuario>(*this);
    ui::Application::instance().adopt(editor_.get());
    F_Detalhe_Solicitacao_Compra_Usuario = editor_.get();
}

void TF_Solicitacao_Compra_Usuario::FormDestroy() {
    // The base handler runs first, while the editor still exists; the editor is released only
    // afterwards.
    TF_EntryGrid5::FormDestroy();
    editor_.reset();
}

void TF_Solicitacao_Compra_Usuario::B_NovoClick() {
    editor_->NovoRegistro(MainTable);
}

void TF_Solicitacao_Compra_Usuario::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    editor_->AlteraRegistro(MainTable);
}

void TF_Solicitacao_Compra_Usuario::B_ExcluiClick() {
    // The base handler comes first and may throw, in which case the editor is not called. The try
    // block covers only the editor's own delete.
    TF_EntryGrid5::B_ExcluiClick();
    try {
        editor_->ExcluiRegistro(MainTable);
    } catch (...) {
        // A delete that failed or was refused put the request back: the commands follow the list.
        Ativa_Desativa_Botoes();
        throw;
    }
}

// A repeat needs a current row to copy and a table that is merely browsing; during an insert or
// edit the current row would be the unfinished one.
bool TF_Solicitacao_Compra_Usuario::repeteHabilitado() {
    return !NO_Insert && MainTable.active() && !MainTable.isEmpty() &&
           MainTable.state() == db::DatasetState::Browse;
}

void TF_Solicitacao_Compra_Usuario::Ativa_Desativa_Botoes() {
    TF_EntryGrid5::Ativa_Desativa_Botoes();
    B_Repete->setEnabled(repeteHabilitado());
    // isEnabledTo ignores whether the tool bar or the window above it is disabled, so the menu
    // item follows the button's own state and is not switched off just because a parent is
    // disabled for a while.
    Repete1->setEnabled(B_Repete->isEnabledTo(B_Repete->parentWidget()));
}

void TF_Solicitacao_Compra_Usuario::B_RepeteClick() {
    // Whichever path calls it, a repeat runs only while the command is allowed.
    if (!repeteHabilitado()) return;
    // The values are copied into a map before RepeteRegistro is entered, so they do not depend on
    // the row that is current once a new record is started.
    editor_->RepeteRegistro(MainTable, repeticao(MainTable));
}

void TF_Solicitacao_Compra_Usuario::Repete1Click() {
    B_Repete->click();
}

void TF_Solicitacao_Compra_Usuario::cxGridPrincipalDBTVDblClick() {
    // An empty list has no request to open: editing it would insert one.
    if (!MainTable.active() || MainTable.isEmpty()) return;
    // The one action that stands for "&Altera" even while it is disabled: without the right to
    // change, the editor opens view-only.
    B_Altera->clickEvenWhenDisabled();
}

// ---------------------------------------------------------------- showing and querying

void TF_Solicitacao_Compra_Usuario::FormShow() {
    TF_EntryGrid5::FormShow();
    // Closing before opening makes each showing read the companies again, and the key set next can
    // then be matched against a loaded list.
    Q_Empresa.close();
    Q_Empresa.open();
    DBComboBoxEmpresa->setKeyValue(session::EmpresaAtual());
    // The period comes from the server's date, so a wrong workstation clock does not shift it.
    // Going back 365 days gives 366 calendar days, counting both ends.
    const QDate hoje = session::DataHoraServidor().date();
    edtDataInicial->setDate(hoje.addDays(-365));
    edtDataFinal->setDate(hoje);
    // Has to come before B_LocalizaClick below, which binds this value and also looks at whether
    // ckbBaixadas is hidden. A missing configuration counts as off for the check box.
    utiliza_baixa = session::BuscaConfig(QStringLiteral("Utiliza_Baixa_Solicit_Compra"));
    const bool baixa = !db::isNull(utiliza_baixa) && db::variantToFloat(utiliza_baixa) == 1;
    ckbBaixadas->setVisible(baixa);
    ckbBaixadas->setEnabled(baixa);
    B_LocalizaClick();
    // With the unified chart of accounts the same CODIGO_EMPENHO column holds an accounting
    // account, so only its caption changes.
    const QVariant unificado = session::BuscaConfig(QStringLiteral("plano_contas_unificado"));
    const bool contaContabil = !db::isNull(unificado) && db::variantToFloat(unificado) == 1;
    cxGridPrincipalDBTV->columnByFieldName(QStringLiteral("CODIGO_EMPENHO"))
        ->setCaption(contaContabil ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

void TF_Solicitacao_Compra_Usuario::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    ui::WaitCursor hourglass;
    // The table is closed while its parameters change, and open then runs the statement with the
    // new values. The wait cursor is a local object, so it also ends if opening throws.
    MainTable.close();
    MainTable.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(DBComboBoxEmpresa->keyValue());
    MainTable.paramByName(QStringLiteral("AGUARDANDO")).setAsString(flag(ckbAguardandoAprovacao));
    MainTable.paramByName(QStringLiteral("APROVADA")).setAsString(flag(ckbAprovadas));
    MainTable.paramByName(QStringLiteral("NAO_APROVADA")).setAsString(flag(ckbNaoAprovado));
    MainTable.paramByName(QStringLiteral("EM_COMPRA")).setAsString(flag(ckbEmCompra));
    MainTable.paramByName(QStringLiteral("COMPRADA")).setAsString(flag(ckbCompradas));
    // isHidden tests whether the box itself was hidden, not whether the window is on screen yet.
    // FormShow searches during showing, when isVisible could still be false for a box that is in
    // use.
    MainTable.paramByName(QStringLiteral("BAIXADA"))
        .setAsString(!ckbBaixadas->isHidden() && ckbBaixadas->isChecked() ? QStringLiteral("S")
                                                                          : QStringLiteral("N"));
    MainTable.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(db::variantToInteger(utiliza_baixa));
    // The dates are bound without a time of day; the statement extends the last one to the end of
    // its day.
    MainTable.paramByName(QStringLiteral("DATA_INICIAL"))
        .setAsDateTime(db::makeDateTime(edtDataInicial->date()));
    MainTable.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(db::makeDateTime(edtDataFinal->date()));
    MainTable.open();
}

// Rebinds only the company. The ticks and dates keep the values of the last search, so changes
// made to them since then take effect only when B_LocalizaClick runs.
void TF_Solicitacao_Compra_Usuario::DBComboBoxEmpresaCloseUp() {
    ui::WaitCursor hourglass;
    MainTable.close();
    MainTable.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(DBComboBoxEmpresa->keyValue());
    MainTable.open();
}

void TF_Solicitacao_Compra_Usuario::ExecutarConsulta1Click() {
    B_Localiza->click();
}

void TF_Solicitacao_Compra_Usuario::cxGridPrincipalDBTVTitleClick(ui::GridColumn& column) {
    ui::WaitCursor hourglass;
    // Clicking a column for the first time sorts ascending, a second click on the same one
    // descending, and a third ascending again; another column starts over at ascending. The stored
    // pointer serves only for this comparison.
    tituloDescendente_ = colunaTitulo_ == &column && !tituloDescendente_;
    colunaTitulo_ = &column;
    db::SqlLines& sql = MainTable.sql();
    // The sort names a column of the outer select, which is why buildMainStatement wraps its
    // query. Oracle treats quoted names as case-sensitive, so the grid's field names have to be in
    // upper case like the columns they sort. Replacing the clause keeps one sort at a time.
    sql.replaceOrderBy(QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(column.fieldName()) +
                       (tituloDescendente_ ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    MainTable.open();
}

// ---------------------------------------------------------------- print and legend

void TF_Solicitacao_Compra_Usuario::B_PrintClick() {
    // The inherited view pointer has to name this grid before the base handler runs.
    cxGridTV = cxGridPrincipalDBTV;
    TF_EntryGrid5::B_PrintClick();
}

void TF_Solicitacao_Compra_Usuario::b_legendaClick() {
    // A new window is made for each click and released when the handler ends, after the modal call
    // has returned.
    const auto legenda = ui::Form::create<TF_Solicitacao_Compra2_Novo_Legenda>();
    ui::Application::instance().adopt(legenda.get());
    legenda->showModal();
}

void TF_Solicitacao_Compra_Usuario::Legenda1Click() {
    b_legenda->click();
}

// ---------------------------------------------------------------- row colours

void TF_Solicitacao_Compra_Usuario::cxGridPrincipalDBTVCustomDrawCell(ui::GridDrawCell& cell) {
    // A selected cell keeps its text colour, so the status colour does not compete with the
    // selection.
    if (cell.selected) return;
    auto texto = [&](const char* field) {
        return db::variantToString(cell.value(QString::fromLatin1(field)));
    };
    // Null counts as 0, so a request without a process or order fails the greater-than-zero tests
    // below.
    auto numero = [&](const char* field) {
        const QVariant v = cell.value(QString::fromLatin1(field));
        return db::isNull(v) ? 0.0 : db::variantToFloat(v);
    };
    // The first match wins, so the order is the rule: a written-off request takes that colour
    // whatever its approval says, and a rejected or waiting one is not coloured by its process. An
    // approved request with process 15 and order 0 gets the colour of ckbEmCompra; with order 7 it
    // gets that of ckbCompradas. The written-off test counts only while its check box is in use.
    const QString aprovado = texto("APROVADO");
    if (!ckbBaixadas->isHidden() && !texto("DATA_BAIXA").isEmpty())
        cell.textColor = corDaSituacao(ckbBaixadas);
    else if (aprovado == QLatin1String("N"))
        cell.textColor = corDaSituacao(ckbNaoAprovado);
    else if (aprovado == QLatin1String("S") && texto("NUMERO_PROCESSO").isEmpty())
        cell.textColor = corDaSituacao(ckbAprovadas);
    else if (aprovado == QLatin1String("P"))
        cell.textColor = corDaSituacao(ckbAguardandoAprovacao);
    else if (numero("NUMERO_PROCESSO") > 0)
        cell.textColor = corDaSituacao(numero("ORDEM_COMPRA") > 0 ? ckbCompradas : ckbEmCompra);
}

}  // namespace purchase_requests
