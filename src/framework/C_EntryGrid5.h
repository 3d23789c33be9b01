#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/ExportCommand.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Translator.h"

#include <QFrame>

#include <functional>
#include <memory>

namespace ui {
class DBGrid;
class GridColumn;
class GridTableView;
class GridBandedTableView;
}  // namespace ui

namespace framework {

class TF_FiltroGlobal2;
class TF_Listagem5;

// Base of the list screens: browses the rows of MainTable and offers new, change, delete, find,
// filter, print and close, with their menu shortcuts, the current user's permissions and
// re-sorting by a column title. A descendant gives MainTable its statement and update
// statements, places a grid on DS_MainTable and supplies the new, change and delete actions.
class TF_EntryGrid5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // --- tool bar
    QFrame* Template_Panel1;
    ui::ToolPanel* Panel_ToolBar;
    QWidget* ToolBar1;
    ui::ToolButton* B_Novo;
    ui::ToolButton* B_Altera;
    ui::ToolButton* B_Exclui;
    ui::ToolButton* B_Localiza;
    ui::ToolButton* B_Pesquisa_Principal;
    ui::ToolButton* B_Filtro;
    ui::ToolButton* B_Print;
    ui::ToolButton* B_Sair;

    // --- popup menu: its shortcuts act anywhere in the window
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    QAction* N1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* Exportar1;
    QAction* N2;
    ui::MenuItem* Sair1;

    // --- data
    db::UpdateSql UPD_MainTable;
    db::Query MainTable{db::kDataBase};
    db::DataSource DS_MainTable{&MainTable};
    // The criteria of the last filter applied while the window is open, kept in memory only.
    db::UpdateSql Upd_Criterio;
    db::Query Q_Criterio_Filtro2{db::kDataBase};

    std::unique_ptr<ui::Translator> siLang_F_EntryGrid5;

    // The filter dialog while a filter action runs.
    ui::FormPtr<TF_FiltroGlobal2> F_FiltroGlobal2;
    // The current user's permissions on the screen, read when the window is shown.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid that the print command lists: the first one set.
    ui::DBGrid* Grid = nullptr;
    ui::GridTableView* cxGridTV = nullptr;
    ui::GridBandedTableView* cxGridBandTV = nullptr;

    // Shows the built listing and returns when the user is done with it: the preview window by
    // default (tests write a PDF instead).
    std::function<void(TF_Listagem5&)> showListing;
    // The save and progress dialogs of the export command (tests answer them instead).
    ui::ExportDialogs exportDialogs = ui::standardExportDialogs();

    // Enables the commands from the permissions and whether MainTable has rows; a descendant with
    // commands of its own sets theirs after this.
    virtual void Ativa_Desativa_Botoes();
    // Re-sorts the query behind a data grid by the column, ascending (bound to its title click).
    void CliqueTitulo(ui::GridColumn* Column);
    // Re-sorts the query behind a view by the column, in the column's sort order (bound to the
    // view's title click, which has toggled the order by then: ascending first, then descending).
    void CliqueTituloCxGrid(ui::GridTableView* pGrid, ui::GridColumn* Column);

    // --- handlers; a descendant's handler of the same name calls these first
    virtual void FormCreate() {}
    virtual void FormShow();
    virtual void FormClose(ui::CloseAction& Action);
    virtual void FormDestroy();
    virtual void FormKeyPress(QChar& Key);
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    // Exports the list to a workbook or CSV file: the print command's grid when one is set, else
    // the window's grid on DS_MainTable.
    virtual void Exportar1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    void onCreate() override { FormCreate(); }
    void onShow() override { FormShow(); }
    void onClose(ui::CloseAction& action) override { FormClose(action); }
    void onDestroy() override { FormDestroy(); }
    void onKeyPress(QChar& key) override { FormKeyPress(key); }

private:
    void sortBy(db::Query& query, const QString& orderBy);
};

}  // namespace framework
