/*
 * Wraps a statement given by the caller in an outer select and shows its rows in a modal grid.
 * Open runs the statement first, because the search columns are filled from the fields it returns.
 * Searches and title clicks then go to the base dialog's helpers, which work on the same query. On
 * OK one value of the current row is handed back, and the query is closed however Open ends.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QScopeGuard>

namespace lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal2"), 705, 440) {
    makeBar(operatorsStartingWithContendo());
    B_Pesquisa = makeSearchButton(Panel1);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    // The cast is unchecked: makeBar has to run first and give Panel1 a horizontal layout.
    static_cast<QHBoxLayout*>(Panel1->layout())->addWidget(B_Pesquisa);
    column_->addWidget(Panel1);

    DBGrid1 = addGrid();
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };

    addMenus(QStringLiteral("&Pesquisar"), DBGrid1, Word_Search);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    const auto closeQuery = qScopeGuard([this] { Query.close(); });  // however Open leaves

    putStatement(Query, QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    // Opened before the dialog shows, so a refused statement raises its error to the caller with
    // no window on screen.
    Query.open();
    tipos_ = columnTypes(Query);

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        // The instance is reused, so columns of the previous statement would otherwise remain in
        // the list.
        ComboBox1->clear();
        for (int i = 0; i < Query.fieldCount(); ++i) ComboBox1->addItem(Query.field(i).fieldName());
        // The caller counts from 1 and the box from 0: a DefaultField of 3 selects index 2.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    centreOnScreen(this);
    if (showModal() != ui::ModalResult::Ok || Query.isEmpty()) return QVariant();
    return Query.field(ResultField - 1).value();
}

QString TF_PesquisaGlobal2::ValorPredicado(const QString& operador, const QString& valor) {
    return predicateValue(operador, valor);
}

void TF_PesquisaGlobal2::FormShow() {
    // isVisibleTo reports whether the field would show along with the dialog, so it is false when
    // Open has hidden Panel1, and the focus goes to the grid.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    const ui::WaitCursor wait;
    runSearch(Query, barCondition());
}

void TF_PesquisaGlobal2::Localizar1Click() {
    B_Pesquisa->click();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::Pesquisar1Click() {
    B_Pesquisa->click();
}

void TF_PesquisaGlobal2::DBGrid1DblClick() {
    B_OK->click();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(ui::GridColumn& column) {
    const ui::WaitCursor wait;
    runOrder(Query, column.fieldName());
}

}  // namespace lookup
