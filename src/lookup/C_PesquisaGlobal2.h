#pragma once

#include "lookup/SearchDialog.h"

#include <QPushButton>
#include <QVariant>

namespace lookup {

// The second-generation search dialog: the caller's statement in a grid, a word search on a
// chosen column and a sort by a clicked title, handing back one value of the row accepted.
class TF_PesquisaGlobal2 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    ui::ToolButton* B_Pesquisa;
    ui::DBGrid* DBGrid1;

    // Shows the rows of `SQL` modally and returns the value of column `ResultField` (1-based) of the
    // row accepted, or Null. `DefaultField` and `DefaultOperator` (1-based) preselect the search
    // column and operator (1 = "Contendo").
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The value bound to the parameter of the predicate (see Predicado).
    static QString ValorPredicado(const QString& operador, const QString& valor);

    void FormShow() override;
    virtual void B_PesquisaClick();
    void Localizar1Click() override;
    void Pesquisar1Click() override;
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(ui::GridColumn& column);
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

}  // namespace lookup
