#pragma once

#include "lookup/SearchDialog.h"

#include <QVariant>

namespace lookup {

// The search dialog of the screens: runs the caller's statement, narrows its rows by a word typed
// against a chosen column, sorts them by a clicked title and hands back one value of the row the
// user accepts. A search that finds exactly one row accepts it at once.
class TF_PesquisaGlobal5 : public LocatingSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    ui::DBGrid* DBGrid1;

    // Shows the rows of `SQL` modally and returns the value of column `ResultField` (1-based) of the
    // row accepted, or Null. `DefaultField` and `DefaultOperator` (1-based) preselect the search
    // column and operator; `OrderField` names a column for the initial order. A statement the
    // database refuses raises its error before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // The value bound to the parameter of the predicate (see Predicado).
    static QString ValorPredicado(const QString& operador, const QString& valor);

    void FormShow() override;
    void B_LocalizaClick() override;
    void Localizar1Click() override;
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(ui::GridColumn& column);
    virtual void QueryAfterOpen();
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

}  // namespace lookup
