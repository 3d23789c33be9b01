#include "lookup/C_PesquisaGlobal2.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(705, 440);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel_ToolBar = new ui::ToolPanel(this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };
    column->addWidget(Panel_ToolBar);

    const SearchBar bar = makeSearchBar(this, operatorsStartingWithContendo());
    Panel1 = bar.panel;
    ComboBox1 = bar.fields;
    ComboBox2 = bar.operators;
    Word_Search = bar.word;
    RadioMaiuscula = bar.maiuscula;
    RadioMinuscula = bar.minuscula;
    RadioIdentico = bar.identico;
    B_Pesquisa = new ui::ToolButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setNavyBold();
    B_Pesquisa->setFixedSize(75, 25);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    static_cast<QHBoxLayout*>(Panel1->layout())->addWidget(B_Pesquisa);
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
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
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
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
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
    Query.open();
    tipos_ = columnTypes(Query);

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        for (int i = 0; i < Query.fieldCount(); ++i) ComboBox1->addItem(Query.field(i).fieldName());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    centreOnScreen(this);
    if (showModal() != ui::ModalResult::Ok || Query.isEmpty()) return QVariant();
    return Query.field(ResultField - 1).value();
}

QString TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) const {
    (void)valor;  // bound to the parameter, never written into the statement
    return predicate(operador);
}

QString TF_PesquisaGlobal2::ValorPredicado(const QString& operador, const QString& valor) {
    return predicateValue(operador, valor);
}

void TF_PesquisaGlobal2::FormShow() {
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal2::B_OKClick() {
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobal2::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    const ui::WaitCursor wait;
    const QString column = ComboBox1->currentText();
    runSearch(Query, searchCondition(column, tipos_.value(column, db::FieldType::String),
                                     caseMode(RadioMaiuscula, RadioMinuscula), ComboBox2->currentText(),
                                     Word_Search->text()));
}

void TF_PesquisaGlobal2::Localizar1Click() {
    B_Pesquisa->click();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::Pesquisar1Click() {
    B_Pesquisa->click();
}

void TF_PesquisaGlobal2::OK1Click() {
    B_OK->click();
}

void TF_PesquisaGlobal2::Cancela1Click() {
    B_Cancela->click();
}

void TF_PesquisaGlobal2::DBGrid1DblClick() {
    B_OK->click();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(ui::GridColumn& column) {
    const ui::WaitCursor wait;
    const QString name = column.fieldName();
    Query.close();
    putOrderLine(Query.sql(), name);
    Query.open();
}

}  // namespace lookup
