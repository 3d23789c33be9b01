#pragma once

#include "lookup/SearchDialog.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <memory>

namespace lookup {

// How a caller configures the multi-select search for its next Open.
struct TParametrosPesquisa {
    QString Sql;
    // 1-based position among the statement's data columns (after "SEL") of the value to return.
    QVariant ResultField = 1;
    // 1-based position of the column preselected in the field list.
    QVariant DefaultField = 2;
    // 1-based position of the preselected operator (3 = "Contendo").
    QVariant DefaultOperator = 3;
    // Upper-case name of the active flag column (1 active, 0 inactive).
    QString nomeCampoAtivo;
    // Not used: the search bar is always shown.
    pgStyle Style = pgWordSearch;
    // Rows carry a check box (the statement's first column "SEL", 0 or 1).
    bool utilizaMultiplasSelecao = false;
};

// The search dialog on the grid pack's table view, returning one value or, with multiple selection,
// the values of the rows ticked. A statement with an active flag column can list active rows,
// inactive rows or both; inactive rows are painted red.
class TF_PesquisaGlobal5Report : public LocatingSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    ui::GridControl* cxGrid1;
    ui::GridTableView* cxGrid1DBTableView1;
    ui::GridColumn* grdColunSelecionado;
    ui::GridColumn* grdAtivo;
    QFrame* pnlMultiplasSelecao;
    ui::ToolButton* btnSelecionarTodos;
    ui::ToolButton* btnDesmarcarTodos;
    ui::ToolButton* btnInverterSelecao;

    // Shows the rows of parametrosPesquisa.Sql modally. Returns the values chosen as text, or null
    // when the user cancelled or the dialog could not be prepared; the parameters go back to their
    // defaults in every case.
    std::unique_ptr<QStringList> Open();

    void FormShow() override;
    void B_LocalizaClick() override;
    void Localizar1Click() override;
    virtual void chkAtivosClick();
    virtual void chkInativosClick();
    virtual void cxGrid1DBTableView1DblClick();
    virtual void cxGrid1DBTableView1CustomDrawCell(ui::GridDrawCell& cell);
    virtual void btnSelecionarTodosClick();
    virtual void btnDesmarcarTodosClick();
    virtual void btnInverterSelecaoClick();

private:
    enum class Marca { Todos, Nenhum, Inverte };
    void openBase();
    std::unique_ptr<QStringList> prepareAndShow();
    std::unique_ptr<QStringList> results();
    void marca(Marca how);
    void searchOnShow();
    bool ativoShown() const;

    QString campoAtivo_;
    std::exception_ptr showFailure_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

}  // namespace lookup
