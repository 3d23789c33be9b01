#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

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
class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    ui::ToolPanel* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    QFrame* Panel1;
    QLabel* Label1;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;
    QLineEdit* Word_Search;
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

    // 1-based column whose value Open returns.
    int ResultField = 1;
    // Shows the search bar and binds :WordSearch.
    bool WordSearch = false;

    // Shows the rows of Query modally and returns the value of column ResultField of the row
    // accepted, or Null. A statement the database refuses raises its error before the dialog shows.
    QVariant Open();
    // Value of column `index` (1-based) of the row accepted by the last Open that ended with OK.
    QVariant GetResults(int index) const;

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
    void bindWord();

    QVariantList resultados_;
};

// The single instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

}  // namespace lookup
