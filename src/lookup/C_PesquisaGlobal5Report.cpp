/*
 * Shows a caller's statement in a table view with an optional check box column and an optional
 * active flag filter, and returns the chosen values as text. Open hands over to prepareAndShow,
 * which binds the statement's columns to a fixed set of grid columns, runs the modal loop and
 * collects the answer through results. FormShow queues a first search, and each search rebuilds
 * the statement from parametrosPesquisa. Those parameters must therefore be filled before Open and
 * stay unchanged until it returns, when they are reset.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

constexpr int kDataColumns = 10;  // grid columns 0 to 9 take statement columns; 10 is the active flag

const QString kSel = QStringLiteral("SEL");

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : LocatingSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5Report"), 526, 380) {
    makeLocalizaAndBar();

    // The active and inactive check boxes under the field list.
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* flags = new QHBoxLayout(pnlAtivo);
    flags->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    flags->addWidget(chkAtivos);
    flags->addWidget(chkInativos);
    connect(chkAtivos, &QCheckBox::clicked, this,
            [this] { ui::Application::instance().guard([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::clicked, this,
            [this] { ui::Application::instance().guard([this] { chkInativosClick(); }); });
    // The cast relies on makeSearchBar having given the panel a horizontal layout. The field list
    // is taken out and put back at position 0 inside a column of its own, so it stays leftmost
    // with the check boxes below it.
    auto* row = static_cast<QHBoxLayout*>(Panel1->layout());
    row->removeWidget(ComboBox1);
    auto* fieldColumn = new QVBoxLayout();
    fieldColumn->setSpacing(2);
    fieldColumn->addWidget(ComboBox1);
    fieldColumn->addWidget(pnlAtivo);
    row->insertLayout(0, fieldColumn);
    column_->addWidget(Panel1);

    cxGrid1 = new ui::GridControl(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new ui::GridTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setGroupByBox(false);
    cxGrid1DBTableView1->setReadOnly(false);
    grdColunSelecionado = &cxGrid1DBTableView1->addColumn(QString(), QString(), 41);
    grdColunSelecionado->setName(QStringLiteral("grdColunSelecionado"));
    grdColunSelecionado->setKind(ui::ColumnKind::CheckBox);
    // These two texts are the stored form of a tick: results and marca compare with and write the
    // same "1" and "0".
    grdColunSelecionado->setCheckValues(QStringLiteral("1"), QStringLiteral("0"));
    grdColunSelecionado->setImmediatePost(true);
    // Together with the check box at index 0 these make columns 0 to 9. They are created without
    // fields, because prepareAndShow binds them anew for each statement.
    for (int i = 1; i < kDataColumns; ++i) {
        ui::GridColumn& c = cxGrid1DBTableView1->addColumn();
        c.setName(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i));
        c.setReadOnly(true);
    }
    // Added last, so it gets index 10, outside the loops that bind and show the data columns. It
    // stays hidden and is bound to the flag field.
    grdAtivo = &cxGrid1DBTableView1->addColumn();
    grdAtivo->setName(QStringLiteral("grdAtivo"));
    grdAtivo->setReadOnly(true);
    grdAtivo->setVisible(false);
    cxGrid1DBTableView1->setDataSource(&DataSource1);
    cxGrid1DBTableView1->onDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1DBTableView1->onDrawCell = [this](ui::GridDrawCell& cell) {
        cxGrid1DBTableView1CustomDrawCell(cell);
    };
    column_->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* buttons = new QHBoxLayout(pnlMultiplasSelecao);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(2);
    const auto smallButton = [&](const QString& name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new ui::ToolButton(name, QString(), pnlMultiplasSelecao);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIcon(style()->standardIcon(icon));
        b->setFixedSize(23, 22);
        b->setHint(hint, true);
        buttons->addWidget(b);
        return b;
    };
    btnSelecionarTodos = smallButton(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                     QStyle::SP_DialogYesButton);
    btnDesmarcarTodos = smallButton(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                    QStyle::SP_DialogNoButton);
    btnInverterSelecao = smallButton(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"),
                                     QStyle::SP_BrowserReload);
    btnSelecionarTodos->onClick = [this] { btnSelecionarTodosClick(); };
    btnDesmarcarTodos->onClick = [this] { btnDesmarcarTodosClick(); };
    btnInverterSelecao->onClick = [this] { btnInverterSelecaoClick(); };
    buttons->addStretch(1);
    column_->addWidget(pnlMultiplasSelecao);

    addMenus(QStringLiteral("&Localizar"), cxGrid1DBTableView1, Word_Search);

    // Ticks change the rows in memory only.
    Query.setCachedUpdates(true);
}

// A null result covers both a cancelled dialog and a failure, including one raised by the first
// search. The query can be closed here because the values have already been copied out as text.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> result;
    try {
        result = prepareAndShow();
    } catch (...) {
        result.reset();  // a dialog that cannot be prepared returns nothing and shows nothing
    }
    Query.close();
    parametrosPesquisa = TParametrosPesquisa();
    return result;
}

// Writes the statement text only; the caller opens the query, after adding its conditions if it
// has some. The alias T stands for the caller's whole statement, so later lines can filter on its
// result columns.
void TF_PesquisaGlobal5Report::openBase() {
    putStatement(Query, QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "));
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::prepareAndShow() {
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi);
    grdColunSelecionado->setVisible(multi);

    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    // The visibility of this panel is also the state that ativoShown reads, so it decides whether
    // searches filter by the flag and whether rows are painted red.
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    campoAtivo_ = p.nomeCampoAtivo;
    grdAtivo->setFieldName(p.nomeCampoAtivo);

    // The same dialog can be opened again with another statement, so sorting left from the
    // previous one is dropped first.
    cxGrid1DBTableView1->clearSorting();
    openBase();
    Query.open();
    tipos_ = columnTypes(Query);

    showSearchBar();

    ComboBox1->clear();
    int ativo = -1;
    for (int i = 0; i < Query.fieldCount(); ++i) {
        const QString name = Query.field(i).fieldName();
        ComboBox1->addItem(name);
        // The field name is put in upper case but the parameter is not, so the parameter must
        // already be upper case to match. campoAtivo_ then takes the dataset's own spelling for
        // the lookups made while drawing.
        if (!p.nomeCampoAtivo.isEmpty() && name.toUpper() == p.nomeCampoAtivo) {
            ativo = i;
            campoAtivo_ = name;
        }
        // With multiple selection field 0, "SEL", falls on the check box column. Otherwise the
        // fields move one to the right, past the hidden check box: COD and NOME go to columns 1
        // and 2. Fields beyond column 9 are not shown but can still be searched.
        const int g = multi ? i : i + 1;
        if (g < kDataColumns) cxGrid1DBTableView1->column(g).setFieldName(name);
    }
    // Unbinds the columns this statement does not reach, which may still name fields of an earlier
    // one. Four fields without multiple selection fill columns 1 to 4, so 5 to 9 are cleared.
    for (int g = (multi ? Query.fieldCount() : Query.fieldCount() + 1); g < kDataColumns; ++g)
        cxGrid1DBTableView1->column(g).setFieldName(QString());

    if (ativo >= 0) ComboBox1->removeItem(ativo);
    // Counted after the flag has left the list but while "SEL" is still in it. For SEL, COD, NOME,
    // ATIVO the count is 3, so columns 1 and 2 show. For COD, NOME, ATIVO it is 2 plus 1 for the
    // unused check box column, with the same outcome.
    const int shown = ComboBox1->count() + (multi ? 0 : 1);
    for (int g = 1; g < kDataColumns; ++g) cxGrid1DBTableView1->column(g).setVisible(g < shown);
    if (multi) grdColunSelecionado->setCaption(QString());

    if (ComboBox1->count() > 3) {
        cxGrid1DBTableView1->setColumnAutoWidth(false);
        cxGrid1DBTableView1->applyBestFit();
        if (cxGrid1DBTableView1->column(1).width() < 50) cxGrid1DBTableView1->column(1).setWidth(50);
    } else {
        cxGrid1DBTableView1->setColumnAutoWidth(true);
    }

    // "SEL" leaves the list before the default is applied, so DefaultField counts only the
    // searchable columns. In a list of COD and NOME the value 2 selects index 1, NOME; a value of
    // 0 gives -1, no selection.
    if (multi) {
        for (int i = 0; i < ComboBox1->count(); ++i) {
            if (ComboBox1->itemText(i).toUpper() == kSel) {
                ComboBox1->removeItem(i);
                break;
            }
        }
    }
    ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
    Tag = 1;

    showFailure_ = nullptr;
    const ui::ModalResult answer = showModal();
    // searchOnShow runs inside the modal loop and leaves its exception here. It is rethrown before
    // the answer is looked at, since that answer is then just the Cancel used to end the loop.
    if (showFailure_) std::rethrow_exception(std::exchange(showFailure_, nullptr));
    if (answer != ui::ModalResult::Ok) return nullptr;
    return results();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::results() {
    Query.checkBrowseMode();
    auto list = std::make_unique<QStringList>();
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    // ResultField is 1-based over the data columns. With multiple selection "SEL" occupies field
    // 0, so 1 is already field 1; without it 1 becomes field 0.
    const int resultField = parametrosPesquisa.ResultField.toInt() - (multi ? 0 : 1);
    if (resultField < 0 || resultField >= Query.fieldCount())
        throw db::DatabaseError(QStringLiteral("Field index out of range"));
    // An accepted empty list still yields one entry, an empty string, which keeps it apart from
    // the null of a cancelled dialog.
    if (!multi) {
        *list << (Query.isEmpty() ? QString() : Query.field(resultField).asString());
        return list;
    }
    const int rows = Query.recordCount();
    const db::Field* sel = Query.findField(kSel);
    for (int r = 0; r < rows; ++r) {
        // Rows are read by index, leaving the current row where it is. A lone row counts as chosen
        // even without a tick; with several rows and no tick the list comes back empty, not null.
        const bool ticked = sel && db::variantToString(Query.rowValue(r, sel->index())) == QLatin1String("1");
        if (rows == 1 || ticked) *list << db::variantToString(Query.rowValue(r, resultField));
    }
    return list;
}

void TF_PesquisaGlobal5Report::FormShow() {
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    // setChecked does not emit clicked, so restoring active only starts no search of its own; the
    // queued one below finds both boxes already set.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The first search runs once the modal loop turns: its quick acceptance may close the window.
    QMetaObject::invokeMethod(
        this, [this] { searchOnShow(); }, Qt::QueuedConnection);
}

void TF_PesquisaGlobal5Report::searchOnShow() {
    // The queued call may arrive when the window has already closed, and then there is nothing to
    // search for.
    if (!isVisible() || !inModalLoop()) return;
    // An Abort is the normal end of a search that finds several rows, so the dialog stays open.
    // Other exceptions are held back, as they must not travel through Qt's event loop.
    try {
        // The dialog's own search, whatever the state of the button that stands for it.
        B_Localiza->clickEvenWhenDisabled();
    } catch (const ui::Abort&) {
    } catch (...) {
        // Open reports the failure to its caller.
        showFailure_ = std::current_exception();
        setModalResult(ui::ModalResult::Cancel);
    }
}

bool TF_PesquisaGlobal5Report::ativoShown() const {
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window is not yet on screen.
    return !pnlAtivo->isHidden();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    // Leaves before the statement is touched, so the rows of the last search stay listed.
    if (ativoShown() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::messageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::MsgKind::Information, ui::mbOK);
        return;
    }
    {
        const ui::WaitCursor wait;
        // Starting from the bare statement keeps the conditions of earlier searches from piling
        // up.
        openBase();
        const SearchCondition condition = barCondition();
        db::SqlLines& sql = Query.sql();
        putWhereLine(sql, condition.line);
        // The flag is compared only when exactly one box is ticked; with both ticked no condition
        // is needed.
        if (ativoShown() && chkAtivos->isChecked() != chkInativos->isChecked()) {
            const QString flag = chkAtivos->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            const int whereLine = sql.lastIndexOfContaining(db::SqlLines::kWhereMarker) + 1;
            sql.insert(whereLine + 1, QStringLiteral("AND ") + parametrosPesquisa.nomeCampoAtivo +
                                          QStringLiteral(" = ") + flag);
        }
        // The word is bound once the text is complete, and before the query opens.
        bindWord(Query, condition);
        Query.open();
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5Report::Localizar1Click() {
    B_Localiza->click();
    cxGrid1DBTableView1->setFocus(Qt::OtherFocusReason);
}

// A ticked or cleared status searches again, whatever the state of "&Localizar".
void TF_PesquisaGlobal5Report::chkAtivosClick() {
    B_Localiza->clickEvenWhenDisabled();
}

void TF_PesquisaGlobal5Report::chkInativosClick() {
    B_Localiza->clickEvenWhenDisabled();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    // Sets the tick instead of toggling it, so a row already ticked stays chosen. Rows ticked
    // earlier are returned along with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao && !Query.isEmpty()) {
        Query.edit();
        Query.fieldByName(kSel).setAsString(QStringLiteral("1"));
        Query.post();
    }
    B_OK->click();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(ui::GridDrawCell& cell) {
    // Selection takes precedence, so a selected inactive row is white on blue, not red. For the
    // others, a flag value other than "1" counts as inactive.
    if (cell.selected) {
        cell.textColor = Qt::white;
        cell.background = QColor(10, 36, 106);
    } else if (ativoShown() && db::variantToString(cell.value(campoAtivo_)) != QLatin1String("1")) {
        cell.textColor = Qt::red;
    } else {
        cell.textColor = Qt::black;
    }
}

void TF_PesquisaGlobal5Report::marca(Marca how) {
    if (!Query.active() || Query.isEmpty()) return;
    // The loop moves the current row, so its place is kept here and restored at the end.
    const db::Dataset::Bookmark current = Query.bookmark();
    db::Field& sel = Query.fieldByName(kSel);
    for (const int row : cxGrid1DBTableView1->rowsInViewOrder()) {
        // The view gives rows counted from 0, while record numbers start at 1.
        Query.setRecNo(row + 1);
        Query.edit();
        // When inverting, whatever is not "1", an empty value included, becomes ticked.
        const bool ticked = how == Marca::Todos    ? true
                            : how == Marca::Nenhum ? false
                                                   : sel.asString() != QLatin1String("1");
        sel.setAsString(ticked ? QStringLiteral("1") : QStringLiteral("0"));
        Query.post();
    }
    Query.gotoBookmark(current);
}

void TF_PesquisaGlobal5Report::btnSelecionarTodosClick() {
    marca(Marca::Todos);
}

void TF_PesquisaGlobal5Report::btnDesmarcarTodosClick() {
    marca(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::btnInverterSelecaoClick() {
    marca(Marca::Inverte);
}

}  // namespace lookup
