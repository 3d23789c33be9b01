#pragma once

// The window parts the search dialogs share. SearchDialog holds what every dialog has: the tool bar
// with OK and Cancela, the popup menus, the query and the handlers that only press a button.
// WordSearchDialog adds the search bar of field list, operator list, word box and case modes;
// LocatingSearchDialog adds the Localizar button of the tool bar and the quick acceptance of a
// search that finds a single row.

#include "lookup/SearchBar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QHash>
#include <QVBoxLayout>

namespace lookup {

class SearchDialog : public ui::Form {
    Q_OBJECT
public:
    ui::ToolPanel* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
    db::Query Query;
    db::DataSource DataSource1{&Query};

    virtual void FormShow() = 0;
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void Localizar1Click() = 0;
    virtual void Pesquisar1Click() = 0;
    virtual void OK1Click();
    virtual void Cancela1Click();

protected:
    // Names the window `name`, titles and sizes it, and lays out the tool bar with OK and Cancela at
    // the top of its column.
    SearchDialog(QWidget* parent, const QString& name, int width, int height);

    void onShow() override { FormShow(); }

    // The "&Pesquisar" button of a search panel, in navy bold.
    static ui::ToolButton* makeSearchButton(QWidget* panel);
    // DBGrid1 with bold titles over DataSource1, taking the rest of the column.
    ui::DBGrid* addGrid();
    // PopupMenu1 (Pesquisar1 captioned `searchCaption` on F3, OK1 on Return, Cancela1 on Escape) on
    // the window and on `grid`; PopupMenu2 (Localizar1 on Return) on `word`.
    void addMenus(const QString& searchCaption, QWidget* grid, QWidget* word);

    QVBoxLayout* column_;
};

class WordSearchDialog : public SearchDialog {
    Q_OBJECT
public:
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    // The predicate after the column expression of the search's WHERE line. It names the parameter
    // that carries `valor`, trimmed.
    QString Predicado(const QString& operador, const QString& valor) const;

protected:
    using SearchDialog::SearchDialog;

    // Builds the search bar (see makeSearchBar) with `operators` in ComboBox2; the caller places it.
    void makeBar(const QStringList& operators);
    // The search the bar describes, on the column chosen with its type in the statement.
    SearchCondition barCondition() const;

    // Column types of the caller's statement, by column name.
    QHash<QString, db::FieldType> tipos_;
};

class LocatingSearchDialog : public WordSearchDialog {
    Q_OBJECT
public:
    ui::ToolButton* B_Localiza;
    // The style of the current Open: 1 with the search bar, 0 without.
    int Tag = 0;

    virtual void B_LocalizaClick() = 0;
    virtual void Word_SearchChange();
    void Pesquisar1Click() override;

protected:
    using WordSearchDialog::WordSearchDialog;

    // Adds B_Localiza ("&Localizar", disabled until a word is typed) to the tool bar and builds the
    // search bar with the operators starting with "Iniciado"; the caller places the bar.
    void makeLocalizaAndBar();
    // Shows B_Localiza and the search bar and enables Pesquisar1.
    void showSearchBar();
    // Quick acceptance after a search: a single row is taken at once; with more rows the action ends
    // here (ui::abort); with none nothing happens.
    void acceptSingleRow();
};

}  // namespace lookup
