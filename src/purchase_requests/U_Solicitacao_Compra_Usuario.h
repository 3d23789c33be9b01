#pragma once

#include "framework/C_EntryGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QVariant>

namespace purchase_requests {

class TF_Detalhe_Solicitacao_Compra_Usuario;

// What a repeated request takes from the request it repeats, by column: type, company, warehouse,
// material, quantity, brand, observation, commitment, cost object and service order, with the names
// the list shows beside those codes.
using Repeticao = QVariantMap;

// "Solicitação de Compra Usuário": the purchase requests of a company (or of every company the
// user may see) over a period, by status, each row drawn in the colour of its status.
class TF_Solicitacao_Compra_Usuario : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Solicitacao_Compra_Usuario(QWidget* parent = nullptr);
    ~TF_Solicitacao_Compra_Usuario() override;

    // --- companies the user may choose, "<Todos>" (0) among them
    db::Query Q_Empresa{db::kDataBase};
    db::DataSource DS_Empresa{&Q_Empresa};
    // The employee of a database user: his cost object and code.
    db::Query Q_Funcionario{db::kDataBase};

    // --- parameter panel
    QFrame* PnlParametros;
    QLabel* lblEmpresa;
    ui::DBLookupComboBox* DBComboBoxEmpresa;
    QLabel* lblPeriodo;
    ui::DBDateEdit* edtDataInicial;
    QLabel* lblA;
    ui::DBDateEdit* edtDataFinal;
    QGroupBox* gbSituacao;
    QCheckBox* ckbAguardandoAprovacao;
    QCheckBox* ckbAprovadas;
    QCheckBox* ckbNaoAprovado;
    QCheckBox* ckbEmCompra;
    QCheckBox* ckbCompradas;
    QCheckBox* ckbBaixadas;

    // --- tool bar and menu additions
    ui::ToolButton* B_Repete;
    ui::MenuItem* Repete1;
    ui::ToolButton* b_legenda;
    ui::MenuItem* ExecutarConsulta1;
    ui::MenuItem* Legenda1;

    // --- grid
    ui::GridControl* cxGridPrincipal;
    ui::GridTableView* cxGridPrincipalDBTV;

    // Configuration "Utiliza_Baixa_Solicit_Compra", read when the window is shown.
    QVariant utiliza_baixa;

    // The font colour of a status check box, which is also the colour of that status's rows.
    static QColor corDaSituacao(const QCheckBox* box);

    // The editor of this browser's requests, made when the window is created.
    TF_Detalhe_Solicitacao_Compra_Usuario* editor() const { return editor_.get(); }

    // True when the material is blocked: its latest blocking entry, or without entries its own
    // situation, says "B".
    bool Material_Bloqueado(double codigo_material);

    // "&Repete" may run: new requests are allowed (as for "&Novo") and a request is current.
    bool repeteHabilitado();
    // What a new request repeats of a record with the list's columns.
    static Repeticao repeticao(db::Dataset& solicitacao);
    // What a new request repeats of a stored request; empty when there is no such request.
    Repeticao repeticao(double ano_solicitacao, double numero_solicitacao);

    // --- handlers
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    virtual void B_NovoClick();
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    // Opens the editor on a new request that repeats the current one.
    virtual void B_RepeteClick();
    virtual void Repete1Click();
    void Ativa_Desativa_Botoes() override;
    virtual void cxGridPrincipalDBTVDblClick();
    virtual void MainTableAfterInsert();
    // The rules a request must pass to be saved, in order; the first that fails shows its message,
    // focuses the editor's control that holds the value and stops the save silently. The values the
    // rules fill in (unit, approval, cost object, account) are part of the saved record.
    virtual void MainTableBeforePost();
    virtual void MainTableBeforeDelete();
    void B_LocalizaClick() override;
    void B_PrintClick() override;
    virtual void DBComboBoxEmpresaCloseUp();
    virtual void cxGridPrincipalDBTVCustomDrawCell(ui::GridDrawCell& cell);
    virtual void cxGridPrincipalDBTVTitleClick(ui::GridColumn& column);
    virtual void ExecutarConsulta1Click();
    virtual void b_legendaClick();
    virtual void Legenda1Click();

private:
    // A request as the list shows it: the view's columns and the names beside its codes, without a
    // WHERE part.
    static QStringList requestRow();
    // One request as the list shows it, by its year and number.
    static QStringList requestByKey();
    void buildMainStatement();
    void buildUpdateStatements();
    void buildCompanyList();
    void buildToolBarAndMenu();
    void buildParameterPanel();
    void buildGrid();

    // Steps of the save rules.
    struct Liberacao {
        int confirmaCompra = 0;
        QDateTime dataAprovacao;
    };
    void checkMaterialInWarehouse(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkWarehouseOfCompany();
    void checkMaterialOfUser(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkMaterialKind(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void fillDefaultUnit(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    Liberacao checkReleaseForPurchase(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkActiveGroup(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void fillApproval(const Liberacao& liberacao);
    void fillCostObjectOfEmployee(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkCostObjectOfUser(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkAccount(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void fillStockAccount();
    void checkDates(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkRequired(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void checkStockRecord(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    void askAboutPending(TF_Detalhe_Solicitacao_Compra_Usuario& editor);
    db::Field& campo(const char* name) const;

    // Released with the browser (FormDestroy).
    ui::FormPtr<TF_Detalhe_Solicitacao_Compra_Usuario> editor_;
    ui::GridColumn* colunaTitulo_ = nullptr;
    bool tituloDescendente_ = false;
};

// The browser opened by the latest call of the screen's export.
extern TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario;

}  // namespace purchase_requests
