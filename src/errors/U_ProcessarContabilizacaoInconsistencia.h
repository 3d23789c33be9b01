#pragma once

#include "framework/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/GridView.h"

#include <functional>
#include <memory>

namespace errors {

// Lists the accounting inconsistencies of the session's last failed posting and prints them.
class TF_ProcessarContabilizacaoInconsistencia : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    ui::ToolButton* B_Imprime;
    db::Query Q_Inconsistencia{db::kDataBase};
    db::DataSource DS_Inconsistencia{&Q_Inconsistencia};
    ui::GridControl* cxGrid1;
    ui::GridTableView* cxGrid1DBTableView1;
    report::Report Relatorio;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    // Where B_ImprimeClick sends the report: the printer unless replaced (tests write a PDF).
    std::function<void(report::Report&)> printReport;

private:
    void buildReport();
};

}  // namespace errors
