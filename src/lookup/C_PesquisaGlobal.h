#pragma once

#include "lookup/SearchDialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVariant>
#include <QVariantList>

namespace lookup {

// The first-generation search dialog. The caller loads `Query` with its own statement, which uses
// the parameter :WordSearch where the typed word applies, and sets ResultField and WordSearch; the
// dialog binds the word in upper case as a pattern and keeps every value of the row accepted.
// A click on a title re-sorts the rows by rewriting the statement, alternating the direction.
class TF_PesquisaGlobal : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Label1;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;
    QLineEdit* Word_Search;
    ui::ToolButton* B_Pesquisa;
    ui::DBGrid* DBGrid1;

    // 1-based column whose value Open returns.
    int ResultField = 1;
    // Shows the search bar and binds :WordSearch.
    bool WordSearch = false;

    // Shows the rows of Query modally and returns the value of column ResultField of the row
    // accepted, or Null. A statement the database refuses raises its error before the dialog shows.
    QVariant Open();
    // Value of column `index` (1-based) of the row accepted by the last Open that ended with OK.
    QVariant GetResults(int index) const;

    void FormShow() override;
    virtual void B_PesquisaClick();
    void Localizar1Click() override;
    void Pesquisar1Click() override;
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(ui::GridColumn& column);

private:
    void bindWord();

    QVariantList resultados_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

}  // namespace lookup
