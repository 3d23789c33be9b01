#pragma once

#include "framework/C_Form5.h"
#include "platform/ui/ExportCommand.h"
#include "platform/ui/Translator.h"

#include <QString>

#include <memory>

class QPrintDialog;
class QPrinter;

namespace db {
class Query;
}

namespace ui {
class GridColumn;
}

namespace framework {

// Base of the read-only query windows: "&Sair", then locate, detail, print and chart buttons that
// descendants show and give actions; a title click sorts the grid's query by the column.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QWidget* ToolButton1;
    ui::ToolButton* B_Localiza;
    ui::ToolButton* b_detalhe;
    ui::ToolButton* b_imprime;
    ui::ToolButton* b_grafico;
    QPrintDialog* PrintDialog1;
    ui::MenuItem* Exportar1;
    std::unique_ptr<ui::Translator> siLang_F_Consult_Form5;
    // The save and progress dialogs of the export command (tests answer them instead).
    ui::ExportDialogs exportDialogs = ui::standardExportDialogs();

    virtual void B_LocalizaClick();
    virtual void b_detalheClick() {}
    virtual void b_imprimeClick() {}
    virtual void b_graficoClick() {}
    // Exports the window's list (its focused grid, else its first) to a workbook or CSV file.
    virtual void Exportar1Click();

    // Sorts the query behind the column's grid by the column, ascending, keeping its WHERE part.
    void CliqueTitulo(ui::GridColumn* Column);

    // Rewrites the statement's ORDER BY part (adding the markers when missing) and opens the query.
    static void sortStatement(db::Query& query, const QString& fieldName);

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace framework
