#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ToolBar.h"

#include <QLabel>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace framework {

class FilterComboBox;
class FilterControlGrid;
class FilterNavigator;
struct FilterWhere;

// The filter dialog of the browse frames: edits a list of criteria (connector, column, operator,
// values), turns it into a WHERE part with bound values, tries it and then rewrites and reopens
// the browse query. One instance per use.
class TF_FiltroGlobal2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    ui::ToolPanel* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    QWidget* Panel_Header;
    QLabel* Label_Criterio;
    QLabel* Label_Campo;
    QLabel* Label_Operador;
    QLabel* Label_Valor;
    FilterNavigator* DBNavigator1;
    FilterControlGrid* DBCtrlGrid1;
    FilterComboBox* DBComboBox3;  // connector
    FilterComboBox* DBComboBox1;  // column
    FilterComboBox* DBComboBox2;  // operator
    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;

    // The criteria: in memory only (cached updates, update statements of comments only).
    db::UpdateSql Upd_Criterio;
    db::Query Q_Criterio;
    db::DataSource DS_Criterio;
    // Tries the new statement before it replaces the browse query's.
    db::Query QryTeste;

    // True once Filtro applied a filter.
    bool OK = false;
    // The browse query's parameter values while Filtro runs.
    QVariantList ParametersValues;
    // Name of the browse query's first column, the column of a new criterion.
    QString CampoDefault;

    // Shows the dialog for the browse query MTable and, on "&OK", applies the criteria to it.
    void Filtro(db::Query* MTable);

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void Q_CriterioAfterInsert(db::Dataset& DataSet);
    virtual void DBComboBox2Change();
    virtual void DBEdit1Click();
    virtual void DBEdit2Click();
    virtual void DBEdit2DblClick();
    virtual void DBEdit2Enter();

private:
    void setValueEditable(ui::DBEdit* edit, bool editable);
    QString criterionText(const char* fieldName) const;

    // The steps of Filtro. The browse query's columns and parameter values, before the dialog shows.
    void takeBrowseQuery(db::Query& MTable);
    // The WHERE part of the criteria, every value a bound parameter typed by its column; a date
    // that does not read shows its message and aborts.
    FilterWhere buildWhere(const db::Query& MTable);
    // Whether the filtered statement runs (tried without fetching a row).
    bool tryStatement(const QStringList& lines, const FilterWhere& where);
    // Binds the browse query's own parameter values, then the filter's.
    void bindValues(db::Query& query, const FilterWhere& where) const;

    std::vector<db::FieldType> parameterTypes_;
};

}  // namespace framework
