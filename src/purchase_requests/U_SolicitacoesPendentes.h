#pragma once

#include "framework/C_Consult_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"

#include <QDateTime>

#include <optional>
#include <utility>

namespace purchase_requests {

// "Solicitações Pendentes": the other open requests for a material, company and warehouse, with
// their pending quantities up to a base date.
class TF_SolicitacoesPendentes : public framework::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_SolicitacoesPendentes(QWidget* parent = nullptr);

    db::Query Q_SolicitacoesPendentes{db::kDataBase};
    db::DataSource DS_SolicitacoesPendentes{&Q_SolicitacoesPendentes};
    ui::GridControl* cxGrid1;
    ui::GridTableView* cxGrid1DBTableView1;
    // "&Repete" (Ctrl+R): closes the window for its opener to start a new request that repeats the
    // current row's request.
    ui::ToolButton* B_Repete;
    ui::MenuItem* Repete1;

    // Whether the opener may start a new request now; set before the list is loaded.
    bool PodeInserir = false;
    // The year and number of the request the user chose to repeat; empty until then.
    std::optional<std::pair<double, double>> solicitacaoRepetida;
    // "&Repete" may run: the opener may start a new request and a request is current.
    bool repeteHabilitado();

    // Loads the list; the base date counts by its date part only.
    void atualiza_Grid(double p_codigo_material, double p_codigo_empresa, double p_codigo_almoxarifado,
                       const QDateTime& p_data_base, double p_ano_solicitacao, double p_numero_solicitacao);
    virtual void Q_SolicitacoesPendentesAfterOpen();
    virtual void B_RepeteClick();
    virtual void Repete1Click();
};

}  // namespace purchase_requests
