#pragma once

#include "lookup/SearchBar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QHash>
#include <QPushButton>
#include <QVariant>

namespace lookup {

// The second-generation search dialog: the caller's statement in a grid, a word search on a
// chosen column and a sort by a clicked title, handing back one value of the row accepted.
class TF_PesquisaGlobal2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    ui::ToolPanel* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::ToolButton* B_Pesquisa;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
    db::Query Query;
    db::DataSource DataSource1{&Query};

    // Shows the rows of `SQL` modally and returns the value of column `ResultField` (1-based) of the
    // row accepted, or Null. `DefaultField` and `DefaultOperator` (1-based) preselect the search
    // column and operator (1 = "Contendo").
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The predicate after the column expression of the search's WHERE line; it names the parameter
    // that carries `valor`, trimmed (see ValorPredicado).
    QString Predicado(const QString& operador, const QString& valor) const;
    static QString ValorPredicado(const QString& operador, const QString& valor);

    virtual void FormShow();
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_PesquisaClick();
    virtual void Localizar1Click();
    virtual void Pesquisar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(ui::GridColumn& column);

protected:
    void onShow() override { FormShow(); }

private:
    QHash<QString, db::FieldType> tipos_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

}  // namespace lookup
