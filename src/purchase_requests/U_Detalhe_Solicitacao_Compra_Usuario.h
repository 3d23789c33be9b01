#pragma once

#include "framework/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridView.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"

#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QTabWidget>

#include <functional>
#include <optional>

namespace purchase_requests {

// "Detalhe Solicitação de Compra": the editor of one purchase request of a browser's list. Its
// controls are bound to the browser's DS_MainTable, so it always edits the browser's current row;
// the browser's rules run when it saves or deletes.
class TF_Detalhe_Solicitacao_Compra_Usuario : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Detalhe_Solicitacao_Compra_Usuario(TF_Solicitacao_Compra_Usuario& browser,
                                                   QWidget* parent = nullptr);
    ~TF_Detalhe_Solicitacao_Compra_Usuario() override;

    // The browser whose list this editor edits.
    TF_Solicitacao_Compra_Usuario& browser() const { return browser_; }

    // --- configuration, read on every show
    int plano_contas_unificado = 0;
    int Utiliza_Baixa_Solicit_Compra = 0;

    // --- queries
    db::Query Q_Numero_Solicitacao{db::kDataBase};
    db::Query q_validacao{db::kDataBase};
    db::Query Q_Pesquisa_Material{db::kDataBase};
    db::Query Q_Lead_Time{db::kDataBase};
    // The accounts (commitments) a material's family and group may use in the request's company;
    // its last line tests one code and is switched off to list them all.
    db::Query Q_Verifica_conta_contabil{db::kDataBase};
    // The ledger account of a commitment code in the request's company, with its cost objects.
    db::Query Q_ContaContabil{db::kDataBase};
    db::Query Q_Checagem{db::kDataBase};
    db::Query Q_Checagem3{db::kDataBase};

    // --- header
    QFrame* Panel1;
    ui::DBRadioGroup* AdrockDBRadioGroup1;
    QLabel* lblEmpresa;
    ui::DBEdit* DBEdit1;
    ui::ToolButton* b_Empresa;
    ui::DBText* txtRazaoSocial;
    QLabel* lblSolicitacao;
    ui::DBEdit* DBEdit8;
    ui::DBEdit* DBEdit7;
    QLabel* lblData;
    ui::DBDateEdit* AdrockDBDateTimeEdit1;

    // --- pages
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* Anexos;

    // --- page "Geral"
    QLabel* lblAlmoxarifado;
    ui::DBEdit* DBEdit13;
    ui::ToolButton* B_Almoxarifado;
    ui::DBText* txtNomeAlmoxarifado;
    QLabel* lblMaterial;
    ui::DBEdit* DBEdit2;
    ui::ToolButton* SpeedButton6;
    ui::DBText* txtMaterial;
    QLabel* lblFamilia;
    ui::DBText* txtFamilia;
    QLabel* lblGrupo;
    ui::DBText* txtGrupo;
    QLabel* lblObservacao;
    ui::DBMemo* DBMemo1;
    QLabel* lblMarca;
    ui::DBEdit* DBEdit5;
    QLabel* lblQtde;
    ui::DBEdit* DBEdit3;
    ui::DBText* txtUnidade;
    QLabel* lblPrevEntrega;
    ui::DBDateEdit* AdrockDBDateTimeEdit2;
    QLabel* lblSolicitante;
    ui::DBEdit* DBEdit11;
    ui::ToolButton* b_usuario;
    ui::DBText* txtNomeFuncionario;
    QLabel* lblOrdemServico;
    ui::DBEdit* edtOrdemServico;
    ui::ToolButton* btnOrdemServico;
    QLabel* txtOrdemServico;
    QLabel* lblUsoInterno;
    ui::DBMemo* DBMemo2;
    ui::DBCheckBox* DBCheckBox1;

    // Classification: commitment (or ledger account) and cost object.
    QGroupBox* GroupBox1;
    QLabel* Label15;
    ui::DBEdit* DBEdit14;
    ui::ToolButton* SpeedButton5;
    ui::DBText* txtDescricaoEmpenho;
    QLabel* Label14;
    ui::DBEdit* DBEdit12;
    ui::ToolButton* SpeedButton4;
    ui::DBText* txtDescricaoObjetoCusto;

    // Stock panel.
    QGroupBox* gbEstoque;
    QLabel* stEstoqueInicial;
    QLabel* stEstoqueMinimo;
    QLabel* stEstoqueMaximo;
    QGroupBox* gbConsumo;
    QLabel* stConsumoAtual;
    QLabel* stConsumoAnterior;
    QLabel* stConsumoTrimestral;
    QGroupBox* gbPendencias;
    QLabel* stSolicitacoesPendentes;
    ui::ToolButton* B_SolicitacoesPendentes;
    QLabel* stOrdensPendentes;
    QLabel* stPrecoUltimaCompra;

    // Opens the window on a new request that repeats `origem`: the defaults of every new request, then
    // the values of `origem`, then the material's exit, as if the user had typed the material.
    void RepeteRegistro(db::Query& MTable, const Repeticao& origem);
    // A new record; while a repeat is being opened, with the values of the request it repeats.
    void Novo() override;

    // --- handlers
    void FormShow() override;
    void B_NovoClick() override;
    virtual void AdrockDBRadioGroup1Click();
    virtual void DBEdit1Exit();
    virtual void b_EmpresaClick();
    virtual void DBEdit13Exit();
    virtual void B_AlmoxarifadoClick();
    virtual void DBEdit11Exit();
    virtual void b_usuarioClick();
    virtual void edtOrdemServicoExit();
    virtual void btnOrdemServicoClick();
    virtual void DBEdit2Exit();
    virtual void SpeedButton6Click();
    virtual void B_SolicitacoesPendentesClick();
    virtual void DBEdit14Exit();
    virtual void SpeedButton5Click();
    virtual void DBEdit12Exit();
    virtual void SpeedButton4Click();
    // F3 in a code field clicks its search button when that button is enabled.
    virtual void DBEdit1KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DBEdit13KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DBEdit2KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DBEdit11KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DBEdit14KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DBEdit12KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void edtOrdemServicoKeyDown(int& Key, Qt::KeyboardModifiers Shift);

    // Refuses (with the warning, the focus on the type and a silent abort) a request of type
    // "Estoque" for a material of direct application, switching it to "Aplicação Direta".
    void verifica_tipo_aplicacao();
    // Fills the stock panel for a material of the request's warehouse ("0.00" everywhere for none).
    void atualiza_painel_estoque(double codigo_material);
    // Whether the user may choose the commitment: enables or disables its field and search.
    void verifica_permissao_empenho();
    // Applies the rules of the commitment's ledger account to the cost object; leaves the account in
    // Q_ContaContabil.
    void verifica_conta_contabil(double codigo_empenho);

    // The height of the window with the classification group shown.
    static constexpr int kAltura = 660;

    // ---------------------------------------------------------------- attachments (page "Anexos")
    // The list of the request's files, without their bytes; each change is written at once.
    db::Query Q_Anexos{db::kDataBase};
    db::UpdateSql UPD_Anexos;
    db::DataSource DS_Anexos{&Q_Anexos};
    ui::GridControl* cxGrid5;
    ui::GridTableView* cxGrid5DBTableView1;
    ui::GridColumn* cxGrid5DBTableView1Descricao;
    ui::GridColumn* cxGrid5DBTableView1NomeArquivo;
    ui::GridColumn* cxGrid5DBTableView1EnviaFornecedor;
    ui::GridColumn* cxGrid5DBTableView1Usuario;
    ui::GridColumn* cxGrid5DBTableView1Data;
    QFrame* pnlCteCad;
    ui::ToolButton* B_AdicionaAnexo;
    ui::ToolButton* B_ExcluiAnexo;
    ui::ToolButton* B_VisualizaAnexo;
    ui::MenuItem* Visualiza1;
    // The open-file dialog: the file the user picked, empty when cancelled.
    std::function<QString()> OD_Anexos;
    // Opens a file with the program the desktop associates with its type.
    std::function<void(const QString&)> abreArquivo;

    virtual void B_AdicionaAnexoClick();
    virtual void B_ExcluiAnexoClick();
    virtual void B_VisualizaAnexoClick();
    virtual void Q_AnexosAfterPost();
    virtual void Q_AnexosAfterDelete();
    // The question on close, then a pending edit of the attachment list is written.
    void FormClose(ui::CloseAction& Action) override;
    // Opens the attachment list of the request shown.
    void abreAnexos();

protected:
    void onKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;

private:
    void buildHeader();
    void buildGeneralPage();
    void buildClassification(QWidget* page);
    void buildStockPanel(QWidget* page);
    void buildStatements();
    void buildAccountStatements();
    void bindHandlers();

    // The show handler's part before the framework's: the page "Geral", the record's panels and the
    // controls' states, the attachments.
    void showRecord();
    // Leaves the request shown as closing the window would (asking whether to save its changes) and
    // shows a new one that repeats `origem`, on the page "Geral".
    void repeteNaJanela(const Repeticao& origem);
    // The record's panels and the controls' states for what the record is (new, changed, approved).
    void prepareRecord();
    void enableFields();
    void prepareForRecord();
    void dateEntryByConfig();
    void classificationByType();
    // Whether the classification group shows for the record's type and the chart configured.
    bool classificationShown() const;
    void serviceOrderByType();
    void checkMaterialInStock();
    QVariantList checkMaterialAllowed();
    void copyMaterialNames();
    void forecastDelivery();
    void defaultCommitment(const QVariant& familia, const QVariant& grupo);
    void checkAccountOfGroup();
    [[noreturn]] void refuseAccount(QWidget* focus, const QString& message, ui::MsgKind kind);
    QVariantList materialFamilyAndGroup() const;
    void openAccountList(const QVariant& familia, const QVariant& grupo, bool testsCode);
    // The accounts a family and group may use in a company, as one statement: with `literals` the
    // company, family and group are written into it as numbers (for the search dialog).
    static QStringList accountListStatement(const QVariantList& literals = {});
    QString materialSearchStatement() const;
    static QStringList stockPanelStatement();

    db::Query& tabela() const;
    db::Field& campo(const QString& name) const;
    // Gives a control the focus; a silent abort when the control being left refused to let it go.
    void focar(QWidget* control);
    // Puts the focus back on the field and ends the handler silently.
    [[noreturn]] void recusar(QWidget* control);
    // A search of the shared search dialog; Null when the user chose nothing.
    QVariant pesquisar(const QString& sql, int defaultField = 2);
    void searchKey(int& key, ui::ToolButton* button);

    TF_Solicitacao_Compra_Usuario& browser_;
    // The request being repeated, from the repeat's start until the window has shown the new request
    // (its first show runs the material's exit); empty otherwise.
    std::optional<Repeticao> repeticao_;
    QHash<QWidget*, std::function<void(int&, Qt::KeyboardModifiers)>> keyHandlers_;

    // ---------------------------------------------------------------- attachments
    void buildAttachments();
    void buildAttachmentsGrid();
    // Stores a file the user picked as an attachment of the request.
    void adicionaArquivo(const QString& caminho);
    // Reads the list again and puts its current row into edit state, as after an add.
    void mostraAnexosGravados();
    // Writes a description or flag being edited in the list, so that reading it again loses nothing.
    void gravaEdicaoAnexos();
    db::Field& anexo(const QString& name) const;
};

// The editor of the newest browser.
extern TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario;

}  // namespace purchase_requests
