#pragma once

#include "lookup/SearchBar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QCheckBox>
#include <QHash>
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
class TF_PesquisaGlobal5Report : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    ui::ToolPanel* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    ui::ToolButton* B_Localiza;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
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
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
    db::Query Query;
    db::DataSource DataSource1{&Query};
    int Tag = 0;

    // Shows the rows of parametrosPesquisa.Sql modally. Returns the values chosen as text, or null
    // when the user cancelled or the dialog could not be prepared; the parameters go back to their
    // defaults in every case.
    std::unique_ptr<QStringList> Open();

    // The predicate after the column expression of the search's WHERE line; it names the parameter
    // that carries `valor`, trimmed.
    QString Predicado(const QString& operador, const QString& valor) const;

    virtual void FormShow();
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_LocalizaClick();
    virtual void Word_SearchChange();
    virtual void Localizar1Click();
    virtual void Pesquisar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void chkAtivosClick();
    virtual void chkInativosClick();
    virtual void cxGrid1DBTableView1DblClick();
    virtual void cxGrid1DBTableView1CustomDrawCell(ui::GridDrawCell& cell);
    virtual void btnSelecionarTodosClick();
    virtual void btnDesmarcarTodosClick();
    virtual void btnInverterSelecaoClick();

protected:
    void onShow() override { FormShow(); }

private:
    enum class Marca { Todos, Nenhum, Inverte };
    void openBase();
    std::unique_ptr<QStringList> prepareAndShow();
    std::unique_ptr<QStringList> results();
    void marca(Marca how);
    void searchOnShow();
    bool ativoShown() const;

    QHash<QString, db::FieldType> tipos_;
    QString campoAtivo_;
    std::exception_ptr showFailure_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

}  // namespace lookup
