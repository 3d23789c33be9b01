/*
 * Runs a caller's SELECT in a modal grid and returns one value of the accepted row. Open wraps the
 * statement, fills the field list, records in Tag whether the search bar is offered and then
 * blocks in showModal, while searches, title clicks and double clicks act on the same Query. The
 * value comes from the row that is current when OK is given, so Query stays open until it has been
 * read.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"

#include <QScopeGuard>

namespace lookup {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : LocatingSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"), 540, 438) {
    move(192, 107);  // its designed place, not centred
    makeLocalizaAndBar();
    column_->addWidget(Panel1);

    DBGrid1 = addGrid();
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };

    addMenus(QStringLiteral("&Localizar"), DBGrid1, Word_Search);
    Query.afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    const auto closeQuery = qScopeGuard([this] { Query.close(); });  // however Open leaves

    putStatement(Query, QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    if (!OrderField.trimmed().isEmpty())
        Query.sql().add(QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(OrderField.trimmed()));
    Query.open();
    tipos_ = columnTypes(Query);

    if (Style == pgWordSearch) {
        showSearchBar();
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString name = Query.field(i).fieldName();
            ComboBox1->addItem(name);
            if (name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) rowid = i;
        }
        // DefaultField counts ROWID if the statement has it, so it is applied before that entry is
        // removed. With ROWID, COD, NOME and a DefaultField of 3, index 2 is selected, ROWID at 0
        // goes and the index becomes 1, still NOME. A default that is ROWID itself leaves nothing
        // selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0) {
            const int selected = ComboBox1->currentIndex();
            ComboBox1->removeItem(rowid);
            ComboBox1->setCurrentIndex(selected == rowid ? -1 : selected > rowid ? selected - 1 : selected);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // Cancelling and accepting an empty list both give a null QVariant. ResultField still counts
    // ROWID, which is only hidden from view.
    if (showModal() != ui::ModalResult::Ok || Query.isEmpty()) return QVariant();
    return Query.field(ResultField - 1).value();
}

QString TF_PesquisaGlobal5::ValorPredicado(const QString& operador, const QString& valor) {
    return predicateValue(operador, valor);
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        // The block ends the wait cursor before acceptSingleRow, which may close the dialog or
        // abort.
        const ui::WaitCursor wait;
        runSearch(Query, barCondition());
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->click();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OK->click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::GridColumn& column) {
    const ui::WaitCursor wait;
    runOrder(Query, column.fieldName());
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (ui::GridColumn* c : DBGrid1->columns())
        if (c->fieldName().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) c->setVisible(false);
}

}  // namespace lookup
