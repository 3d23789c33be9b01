#include "lookup/C_PesquisaGlobal5.h"

#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(540, 438);
    move(192, 107);  // its designed place, not centred

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel_ToolBar = new ui::ToolPanel(this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setEnabled(false);
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    column->addWidget(Panel_ToolBar);

    const SearchBar bar = makeSearchBar(this, operatorsStartingWithIniciado());
    Panel1 = bar.panel;
    ComboBox1 = bar.fields;
    ComboBox2 = bar.operators;
    Word_Search = bar.word;
    RadioMaiuscula = bar.maiuscula;
    RadioMinuscula = bar.minuscula;
    RadioIdentico = bar.identico;
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    column->addWidget(Panel1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QFont titles = DBGrid1->horizontalHeader()->font();
    titles.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titles);
    DBGrid1->setDataSource(&DataSource1);
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };
    column->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_F3), [this] { Pesquisar1Click(); });
    PopupMenu1->addSeparatorNamed(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                              [this] { OK1Click(); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                   QKeySequence(Qt::Key_Escape), [this] { Cancela1Click(); });
    ui::setPopupMenu(this, PopupMenu1);
    ui::setPopupMenu(DBGrid1, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return), [this] { Localizar1Click(); });
    ui::setPopupMenu(Word_Search, PopupMenu2);

    Query.objectName = QStringLiteral("Query");
    Query.afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    struct CloseQuery {
        db::Query& query;
        ~CloseQuery() { query.close(); }
    } closeQuery{Query};

    Query.close();
    db::SqlLines& sql = Query.sql();
    sql.clear();
    sql.add(QStringLiteral("SELECT * FROM ("));
    sql.add(SQL);
    sql.add(QStringLiteral(")"));
    sql.add(kWhereMarker);
    sql.add(kOrderByMarker);
    if (!OrderField.trimmed().isEmpty())
        sql.add(QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(OrderField.trimmed()));
    Query.open();
    tipos_ = columnTypes(Query);

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString name = Query.field(i).fieldName();
            ComboBox1->addItem(name);
            if (name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) rowid = i;
        }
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

    if (showModal() != ui::ModalResult::Ok || Query.isEmpty()) return QVariant();
    return Query.field(ResultField - 1).value();
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) const {
    (void)valor;  // bound to the parameter, never written into the statement
    return predicate(operador);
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

void TF_PesquisaGlobal5::B_OKClick() {
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobal5::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        const ui::WaitCursor wait;
        const QString column = ComboBox1->currentText();
        runSearch(Query, searchCondition(column, tipos_.value(column, db::FieldType::String),
                                         caseMode(RadioMaiuscula, RadioMinuscula), ComboBox2->currentText(),
                                         Word_Search->text()));
    }
    // Quick acceptance: a single row is taken at once; with more rows the action ends here.
    if (Query.isEmpty()) return;
    Query.first();
    Query.next();
    const bool second = !Query.eof();
    Query.first();
    if (second) ui::abort();
    B_OK->click();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->click();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::Pesquisar1Click() {
    B_Localiza->click();
}

void TF_PesquisaGlobal5::OK1Click() {
    B_OK->click();
}

void TF_PesquisaGlobal5::Cancela1Click() {
    B_Cancela->click();
}

void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OK->click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::GridColumn& column) {
    const ui::WaitCursor wait;
    const QString name = column.fieldName();
    Query.close();
    putOrderLine(Query.sql(), name);
    Query.open();
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (ui::GridColumn* c : DBGrid1->columns())
        if (c->fieldName().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) c->setVisible(false);
}

}  // namespace lookup
