#pragma once

#include "lookup/SearchBar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QHash>
#include <QVariant>

namespace lookup {

// The search dialog of the screens: runs the caller's statement, narrows its rows by a word typed
// against a chosen column, sorts them by a clicked title and hands back one value of the row the
// user accepts. A search that finds exactly one row accepts it at once.
class TF_PesquisaGlobal5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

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
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
    db::Query Query;
    db::DataSource DataSource1{&Query};
    // The style of the current Open: 1 with the search bar, 0 without.
    int Tag = 0;

    // Shows the rows of `SQL` modally and returns the value of column `ResultField` (1-based) of the
    // row accepted, or Null. `DefaultField` and `DefaultOperator` (1-based) preselect the search
    // column and operator; `OrderField` names a column for the initial order. A statement the
    // database refuses raises its error before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // The predicate after the column expression of the search's WHERE line. It names the parameter
    // that carries `valor`, trimmed (see ValorPredicado).
    QString Predicado(const QString& operador, const QString& valor) const;
    // The value bound to the predicate's parameter.
    static QString ValorPredicado(const QString& operador, const QString& valor);

    virtual void FormShow();
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_LocalizaClick();
    virtual void Word_SearchChange();
    virtual void Localizar1Click();
    virtual void Pesquisar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(ui::GridColumn& column);
    virtual void QueryAfterOpen();

protected:
    void onShow() override { FormShow(); }

private:
    // Column types of the caller's statement, by column name.
    QHash<QString, db::FieldType> tipos_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

}  // namespace lookup
