/*
 * Assembles the shared window of the search dialogs and routes its keys, menus and buttons. Menu
 * items press the matching button instead of doing the work, so button and shortcut follow one
 * path. OK and Cancela only set the modal result, which ends the showModal running in the derived
 * dialog. Construction goes from the tool bar to the bar and grid and lastly to the menus, which
 * attach to widgets that must exist by then.
 */
#include "lookup/SearchDialog.h"

#include "platform/ui/Application.h"

#include <QHeaderView>

namespace lookup {

SearchDialog::SearchDialog(QWidget* parent, const QString& name, int width, int height) : ui::Form(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(width, height);

    Panel_ToolBar = ui::ToolPanel::acrossTopOf(this);
    // The tool panel must come first: the cast takes the window's layout to be the vertical one it
    // installed.
    column_ = static_cast<QVBoxLayout*>(layout());
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };

    Query.objectName = QStringLiteral("Query");
}

// The caller places the button and sets its onClick.
ui::ToolButton* SearchDialog::makeSearchButton(QWidget* panel) {
    auto* button = new ui::ToolButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), panel);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setNavyBold();
    button->setFixedSize(75, 25);
    return button;
}

ui::DBGrid* SearchDialog::addGrid() {
    auto* grid = new ui::DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    QFont titles = grid->horizontalHeader()->font();
    titles.setBold(true);
    grid->horizontalHeader()->setFont(titles);
    grid->setDataSource(&DataSource1);
    // The stretch of 1 gives the grid the height the other parts leave over.
    column_->addWidget(grid, 1);
    return grid;
}

void SearchDialog::addMenus(const QString& searchCaption, QWidget* grid, QWidget* word) {
    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), searchCaption, QKeySequence(Qt::Key_F3),
                                     [this] { Pesquisar1Click(); });
    PopupMenu1->addSeparatorNamed(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                              [this] { OK1Click(); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                   QKeySequence(Qt::Key_Escape), [this] { Cancela1Click(); });
    // Return means OK on the window and the grid, but Localizar in the word box, which gets its
    // own menu below.
    ui::setPopupMenu(this, PopupMenu1);
    ui::setPopupMenu(grid, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return), [this] { Localizar1Click(); });
    ui::setPopupMenu(word, PopupMenu2);
}

void SearchDialog::B_OKClick() {
    setModalResult(ui::ModalResult::Ok);
}

void SearchDialog::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

void SearchDialog::OK1Click() {
    B_OK->click();
}

void SearchDialog::Cancela1Click() {
    B_Cancela->click();
}

void WordSearchDialog::makeBar(const QStringList& operators) {
    const SearchBar bar = makeSearchBar(this, operators);
    Panel1 = bar.panel;
    ComboBox1 = bar.fields;
    ComboBox2 = bar.operators;
    Word_Search = bar.word;
    RadioMaiuscula = bar.maiuscula;
    RadioMinuscula = bar.minuscula;
    RadioIdentico = bar.identico;
}

SearchCondition WordSearchDialog::barCondition() const {
    const QString column = ComboBox1->currentText();
    // A column missing from tipos_, such as the empty text when nothing is selected, is searched
    // as a string. tipos_ must be filled from the opened statement before the first search.
    return searchCondition(column, tipos_.value(column, db::FieldType::String),
                           caseMode(RadioMaiuscula, RadioMinuscula), ComboBox2->currentText(),
                           Word_Search->text());
}

QString WordSearchDialog::Predicado(const QString& operador, const QString& valor) const {
    (void)valor;  // bound to the parameter, never written into the statement
    return predicate(operador);
}

void LocatingSearchDialog::makeLocalizaAndBar() {
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    // Matches the word box, which starts empty; from here on Word_SearchChange keeps the two in
    // step, also when the text is set by code.
    B_Localiza->setEnabled(false);
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    makeBar(operatorsStartingWithIniciado());
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
}

// Undoes what an earlier opening without the bar had hidden. B_Localiza keeps its enabled state,
// which depends on the word alone.
void LocatingSearchDialog::showSearchBar() {
    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
}

void LocatingSearchDialog::acceptSingleRow() {
    if (Query.isEmpty()) return;
    // Stepping once past the first row tells one row from several without counting them. With one
    // row next reaches the end and OK is pressed; with two it does not, and the action aborts. The
    // second first() puts the cursor back, so the accepted value comes from a real row.
    Query.first();
    Query.next();
    const bool second = !Query.eof();
    Query.first();
    if (second) ui::abort();
    B_OK->click();
}

void LocatingSearchDialog::Word_SearchChange() {
    // The text is not trimmed, so a single blank already enables the button.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void LocatingSearchDialog::Pesquisar1Click() {
    // A disabled button ignores click, so F3 does nothing until a word is typed.
    B_Localiza->click();
}

}  // namespace lookup
