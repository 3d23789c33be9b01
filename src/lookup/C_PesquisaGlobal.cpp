/*
 * Runs a modal search over a statement the caller has loaded into the query. Open binds the word,
 * opens the query, shows the dialog and, on OK, copies the current row before the query closes
 * again. The search button and the menu entries lead to the same click handler, which binds the
 * word again and reopens the query. A click on a column title rewrites the statement's order
 * clause and falls back to the former text if the database refuses it. The dialog is a shared
 * instance, so the search mode and the last accepted row outlive a single Open.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/SearchBar.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <tuple>
#include <vector>

namespace lookup {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : SearchDialog(parent, QStringLiteral("F_PesquisaGlobal"), 426, 336) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QVBoxLayout(Panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(Label1);
    auto* modes = new QHBoxLayout();
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    // The mode set here is only the starting one: Open clears the word but leaves the radio
    // buttons as the user last had them.
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
    for (QRadioButton* r : {RadioConteudo, RadioIniciado, RadioFinalizado}) modes->addWidget(r);
    modes->addStretch(1);
    bar->addLayout(modes);
    auto* wordRow = new QHBoxLayout();
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = makeSearchButton(Panel1);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    wordRow->addWidget(Word_Search, 1);
    wordRow->addWidget(B_Pesquisa);
    bar->addLayout(wordRow);
    column_->addWidget(Panel1);

    DBGrid1 = addGrid();
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };

    addMenus(QStringLiteral("&Pesquisar"), DBGrid1, Word_Search);
}

// Cancelling returns Null and keeps the values of the earlier accepted row, since the list is
// cleared only after OK. OK on an empty result clears the list and also returns Null. ResultField
// counts from 1, so 1 reads field 0, and it must lie within the query's columns.
QVariant TF_PesquisaGlobal::Open() {
    const auto closeQuery = qScopeGuard([this] { Query.close(); });  // however Open leaves

    // What the window does when it shows, done before it shows so that a refused statement reaches
    // the caller.
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before bindWord, so the first rows come from an empty word: the pattern is "%%" in
    // the Conteúdo mode and "%" in the other two.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) bindWord();
    Query.close();
    Query.open();

    centreOnScreen(this);
    if (showModal() != ui::ModalResult::Ok) return QVariant();
    resultados_.clear();
    if (Query.isEmpty()) return QVariant();
    // Copied while the query is still open, because closeQuery closes it on return and GetResults
    // may be called long after.
    for (int i = 0; i < Query.fieldCount(); ++i) resultados_ << Query.field(i).value();
    return Query.field(ResultField - 1).value();
}

// An index below 1 or past the last column gives Null, and so does any index before a row has been
// accepted.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    return index >= 1 && index <= resultados_.size() ? resultados_.at(index - 1) : QVariant();
}

// A typed " abc " becomes "ABC" and is bound as "%ABC%", "ABC%" or "%ABC" according to the mode.
// The statement must contain the parameter WordSearch, so Open calls this only when the search bar
// is in use.
void TF_PesquisaGlobal::bindWord() {
    const QString word = Word_Search->text().toUpper().trimmed();
    QString pattern = word;
    if (RadioConteudo->isChecked())
        pattern = QLatin1Char('%') + word + QLatin1Char('%');
    else if (RadioIniciado->isChecked())
        pattern = word + QLatin1Char('%');
    else if (RadioFinalizado->isChecked())
        pattern = QLatin1Char('%') + word;
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::FormShow() {
    if (WordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    const ui::WaitCursor wait;
    bindWord();
    // A new parameter value takes effect only when the query is opened again, hence the close
    // first.
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::Localizar1Click() {
    B_Pesquisa->click();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal::Pesquisar1Click() {
    B_Pesquisa->click();
}

void TF_PesquisaGlobal::DBGrid1DblClick() {
    B_OK->click();
}

// Cuts the statement into head, condition and order text, then joins them again with the clicked
// column as the sort. With "select * from T where A = 1 order by B", the head is "select * from T
// ", the condition "A = 1", and the old sort on B is dropped. The direction is read back from the
// text itself: the first click writes ASC with its marker comment, the second finds that marker
// and writes DESC, the third finds no ASC marker and writes ASC again.
void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn& column) {
    auto* query = dynamic_cast<db::Query*>(DBGrid1->dataSet());
    // A grid on another kind of data set has no statement to rewrite, so the click does nothing.
    if (!query) return;
    const ui::WaitCursor wait;
    const QString lineBreak = QStringLiteral("\r\n");
    const QStringList original = query->sql().lines();
    QString s;
    for (const QString& line : original) s += line + lineBreak;
    // Copies rather than references, because the parameters are looked up again by name once the
    // text has changed.
    std::vector<std::tuple<QString, db::FieldType, QVariant>> kept;
    for (int i = 0; i < query->params().count(); ++i) {
        const db::Param& p = query->params().at(i);
        kept.emplace_back(p.name(), p.dataType(), p.value());
    }
    const auto putParamsBack = [&] {
        for (const auto& [name, type, value] : kept) {
            if (db::Param* p = query->params().find(name)) {
                p->setValue(value);
                // Set after the value, so that the kept type is the one that stands.
                p->setDataType(type);
            }
        }
    };
    // A part of the text, empty where Copy would give nothing.
    const auto part = [&s](int from, int to) { return to > from ? s.mid(from, to - from) : QString(); };
    // Leaves out the line break added after the last line, so it does not end up in the condition
    // or the order text.
    const int end = int(s.size()) - int(lineBreak.size());

    const int where = int(s.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive));
    const int orderBy = int(s.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive));
    const QString head = where >= 0 ? s.left(where) : orderBy >= 0 ? s.left(orderBy) : s;
    // 6 skips "where" and the character after it; the 9 below does the same for "order by".
    const QString whereText = where >= 0 ? part(where + 6, orderBy >= 0 ? orderBy : end) : QString();
    const QString orderText = orderBy >= 0 ? part(orderBy + 9, end) : QString();

    QString statement = head;
    if (!whereText.isEmpty()) statement += QStringLiteral(" where ") + whereText.trimmed();
    const QString quoted = db::sql::quoteIdentifier(column.fieldName());
    const QString direction =
        s.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (orderText != quoted) statement += QStringLiteral(" order by ") + quoted + direction;

    try {
        query->sql().setText(statement);
        putParamsBack();
        query->close();
        query->open();
    } catch (const std::exception&) {
        ui::messageDlg(QStringLiteral("Erro no filtro!"), ui::MsgKind::Error, ui::mbOK);
        // Text first, then parameters, then reopening: the grid shows the former rows again before
        // the abort ends the click.
        query->sql().setLines(original);
        putParamsBack();
        query->close();
        query->open();
        ui::abort();
    }
}

}  // namespace lookup
