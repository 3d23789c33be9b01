/*
 * Runs a dialog in which the user builds filter criteria, and rewrites a browse query from them.
 * Filtro drives it: it saves the query's columns and parameter values, shows the window, turns the
 * criteria rows into a WHERE part, tries that on QryTeste and, if it runs, puts the statement into
 * the browse query and reopens it. The controls edit the current row of Q_Criterio through
 * DS_Criterio, and the operator word in that row decides which value fields accept typing.
 * ParametersValues and parameterTypes_ are filled side by side and last for one Filtro call.
 */
#include "framework/C_FiltroGlobal2.h"

#include "framework/FilterControlGrid.h"
#include "framework/FilterWhere.h"
#include "platform/ui/Application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace framework {

namespace {

const QString kInvalidDate = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");
const QString kInvalidCriterion = QStringLiteral("Erro no Critério de Seleção!");

// Passes the clicks, double clicks and focus entries of a control to handlers (guarded).
class ControlEvents : public QObject {
public:
    ControlEvents(QWidget* control, std::function<void()> click, std::function<void()> dblClick,
                  std::function<void()> enter)
        : QObject(control),
          click_(std::move(click)),
          dblClick_(std::move(dblClick)),
          enter_(std::move(enter)) {
        // The control is also the QObject parent, so this filter is deleted with it and the bare
        // new in the dialog's constructor needs no matching delete.
        control->installEventFilter(this);
    }

protected:
    // Runs ahead of the control's own handling. Returning false lets the event go on, so the edit
    // still gets its clicks and focus.
    bool eventFilter(QObject*, QEvent* event) override {
        const std::function<void()>* handler = nullptr;
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
                handler = &click_;
                break;
            case QEvent::MouseButtonDblClick:
                handler = &dblClick_;
                break;
            case QEvent::FocusIn:
                handler = &enter_;
                break;
            default:
                break;
        }
        // The pointer stays null for other event types, and DBEdit1 passes empty functions for
        // double click and focus; both cases are skipped here.
        if (handler && *handler) ui::Application::instance().guard(*handler);
        return false;
    }

private:
    std::function<void()> click_;
    std::function<void()> dblClick_;
    std::function<void()> enter_;
};

// Takes the previous filter off a browse statement's lines (from the last WHERE marker on) and
// returns its sort part (from the last ORDER BY marker on), taken off as well.
QStringList stripFilter(QStringList& lines) {
    int whereAt = -1;
    int orderAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(db::SqlLines::kWhereMarker)) whereAt = i;
        if (lines[i].contains(db::SqlLines::kOrderByMarker)) orderAt = i;
    }
    QStringList order;
    if (orderAt >= 0) {
        order = lines.mid(orderAt);
        lines = lines.mid(0, orderAt);
    }
    // A WHERE marker at or after the ORDER BY marker has already left with the sort part; the size
    // test keeps that index from being used.
    if (whereAt >= 0 && whereAt < lines.size()) lines = lines.mid(0, whereAt);
    return order;
}

}  // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(602, 309);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // --- criteria, in memory only
    Upd_Criterio.modifySql.add(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio.insertSql.add(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio.deleteSql.add(QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio.objectName = QStringLiteral("Q_Criterio");
    // The blank literals shape the columns, 2, 30, 15, 40 and 40 characters wide, and the false
    // condition makes the list start without rows.
    Q_Criterio.sql().setLines({
        QStringLiteral("SELECT '%1' CONECTOR,").arg(QString(2, QLatin1Char(' '))),
        QStringLiteral("       '%1' CAMPO,").arg(QString(30, QLatin1Char(' '))),
        QStringLiteral("       '%1' OPERADOR,").arg(QString(15, QLatin1Char(' '))),
        QStringLiteral("       '%1' VALOR1,").arg(QString(40, QLatin1Char(' '))),
        QStringLiteral("       '%1' VALOR2").arg(QString(40, QLatin1Char(' '))),
        QStringLiteral("FROM DUAL"),
        QStringLiteral("where 1 = 0"),
    });
    Q_Criterio.setCachedUpdates(true);
    Q_Criterio.setUpdateObject(&Upd_Criterio);
    Q_Criterio.afterInsert = [this](db::Dataset& d) { Q_CriterioAfterInsert(d); };
    DS_Criterio.objectName = QStringLiteral("DS_Criterio");
    DS_Criterio.setDataSet(&Q_Criterio);
    QryTeste.objectName = QStringLiteral("QryTeste");

    // --- tool bar
    Panel_ToolBar = ui::ToolPanel::acrossTopOf(this);
    // The cast is unchecked: it relies on acrossTopOf having given the window a QVBoxLayout, so
    // the tool panel has to be created first.
    auto* column = static_cast<QVBoxLayout*>(layout());
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->onClick = [this] { B_CancelaClick(); };

    // --- header: title, column labels, navigator
    Panel_Header = new QWidget(this);
    Panel_Header->setObjectName(QStringLiteral("Panel_Header"));
    Panel_Header->setFixedHeight(44);
    column->addWidget(Panel_Header);
    const auto label = [this](const QString& name, const QString& caption, int x, int y) {
        auto* l = new QLabel(caption, Panel_Header);
        l->setObjectName(name);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label_Criterio = label(QStringLiteral("Label_Criterio"), QStringLiteral("Critério de Seleção"), 8, 6);
    QFont bold = Label_Criterio->font();
    bold.setBold(true);
    Label_Criterio->setFont(bold);
    Label_Criterio->adjustSize();
    // Column positions of the row panel (the grid stands 4 pixels in, with a 2-pixel frame).
    constexpr int kConnectorX = 4, kColumnX = 54, kOperatorX = 218, kValue1X = 332, kValue2X = 455;
    // The labels sit in the header and the controls in the grid's panel, so this offset lines them
    // up: Campo goes to 6 + 54 = 60.
    constexpr int kGridX = 4 + 2;
    Label_Campo = label(QStringLiteral("Label_Campo"), QStringLiteral("Campo"), kGridX + kColumnX, 26);
    Label_Operador =
        label(QStringLiteral("Label_Operador"), QStringLiteral("Operador"), kGridX + kOperatorX, 26);
    Label_Valor = label(QStringLiteral("Label_Valor"), QStringLiteral("Valor"), kGridX + kValue1X, 26);
    DBNavigator1 = new FilterNavigator(QStringLiteral("DBNavigator1"), Panel_Header);
    DBNavigator1->setGeometry(540, 8, 50, 25);
    DBNavigator1->setDataSource(&DS_Criterio);

    // --- the criterion rows
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(4, 0, 4, 4);
    DBCtrlGrid1 = new FilterControlGrid(QStringLiteral("DBCtrlGrid1"), this);
    DBCtrlGrid1->setRowCount(8);
    DBCtrlGrid1->setPanelHeight(28);
    gridRow->addWidget(DBCtrlGrid1);
    column->addLayout(gridRow);
    column->addStretch(1);

    QWidget* panel = DBCtrlGrid1->panel();
    DBComboBox3 = new FilterComboBox(QStringLiteral("DBComboBox3"), panel);
    DBComboBox3->setGeometry(kConnectorX, 3, 46, 21);
    DBComboBox3->setItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox3->bind(&DS_Criterio, QStringLiteral("CONECTOR"));
    DBComboBox1 = new FilterComboBox(QStringLiteral("DBComboBox1"), panel);
    DBComboBox1->setGeometry(kColumnX, 3, 160, 21);
    DBComboBox1->bind(&DS_Criterio, QStringLiteral("CAMPO"));
    DBComboBox2 = new FilterComboBox(QStringLiteral("DBComboBox2"), panel);
    DBComboBox2->setGeometry(kOperatorX, 3, 110, 21);
    DBComboBox2->setSorted(true);
    DBComboBox2->setItems(filterOperatorWords());
    DBComboBox2->bind(&DS_Criterio, QStringLiteral("OPERADOR"));
    DBComboBox2->onChange = [this] { DBComboBox2Change(); };
    DBEdit1 = new ui::DBEdit(QStringLiteral("DBEdit1"), panel);
    DBEdit1->setGeometry(kValue1X, 3, 119, 21);
    DBEdit1->bind(&DS_Criterio, QStringLiteral("VALOR1"));
    new ControlEvents(DBEdit1, [this] { DBEdit1Click(); }, {}, {});
    DBEdit2 = new ui::DBEdit(QStringLiteral("DBEdit2"), panel);
    DBEdit2->setGeometry(kValue2X, 3, 119, 21);
    DBEdit2->bind(&DS_Criterio, QStringLiteral("VALOR2"));
    // Starts as forbidden because a new criterion has the operator IGUAL, which takes one value;
    // setValueEditable changes the cursor later.
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    new ControlEvents(
        DBEdit2, [this] { DBEdit2Click(); }, [this] { DBEdit2DblClick(); }, [this] { DBEdit2Enter(); });
    DBCtrlGrid1->addControl(DBComboBox3, QStringLiteral("CONECTOR"));
    DBCtrlGrid1->addControl(DBComboBox1, QStringLiteral("CAMPO"));
    DBCtrlGrid1->addControl(DBComboBox2, QStringLiteral("OPERADOR"));
    DBCtrlGrid1->addControl(DBEdit1, QStringLiteral("VALOR1"));
    DBCtrlGrid1->addControl(DBEdit2, QStringLiteral("VALOR2"));
    DBCtrlGrid1->setDataSource(&DS_Criterio);
}

// C++ destroys the members, DS_Criterio among them, before the base class deletes the child
// widgets, so a control added to this dialog with a binding must be unbound here too.
TF_FiltroGlobal2::~TF_FiltroGlobal2() {
    // The controls go with the window after the data source; let them go first.
    DBCtrlGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    for (FilterComboBox* c : {DBComboBox3, DBComboBox1, DBComboBox2}) c->bind(nullptr, QString());
    for (ui::DBEdit* e : {DBEdit1, DBEdit2}) e->bind(nullptr, QString());
}

void TF_FiltroGlobal2::B_OKClick() {
    setModalResult(ui::ModalResult::Ok);
}

void TF_FiltroGlobal2::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

// Gives a new row a usable start: connector E, operator IGUAL and the browse query's first column.
// The column is trimmed before the test because a field of blanks counts as empty, and one already
// chosen is kept.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Dataset& DataSet) {
    DataSet.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    DataSet.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    db::Field& campo = DataSet.fieldByName(QStringLiteral("CAMPO"));
    if (campo.asString().trimmed().isEmpty() && !CampoDefault.isEmpty()) campo.setAsString(CampoDefault);
}

// Reads the current criterion row. Trimming removes blank padding, so callers can compare with
// plain words such as ENTRE; a missing field reads as empty text.
QString TF_FiltroGlobal2::criterionText(const char* fieldName) const {
    const db::Field* f = Q_Criterio.findField(QString::fromLatin1(fieldName));
    return f ? f->asString().trimmed() : QString();
}

// Drops values the new operator has no use for, so they don't linger in the row. Going from ENTRE
// with 10 and 20 to IGUAL keeps 10 and clears 20; NULO clears both. The new word must already be
// in the field when onChange fires.
void TF_FiltroGlobal2::DBComboBox2Change() {
    const QString op = criterionText("OPERADOR");
    if (op == QLatin1String("NULO")) {
        Q_Criterio.fieldByName(QStringLiteral("VALOR1")).clear();
        Q_Criterio.fieldByName(QStringLiteral("VALOR2")).clear();
    } else if (op != QLatin1String("ENTRE")) {
        Q_Criterio.fieldByName(QStringLiteral("VALOR2")).clear();
    }
}

void TF_FiltroGlobal2::setValueEditable(ui::DBEdit* edit, bool editable) {
    edit->setReadOnly(!editable);
    edit->setCursor(editable ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// Decided again at each click, since the answer depends on the operator of the row that is current
// at that moment.
void TF_FiltroGlobal2::DBEdit1Click() {
    setValueEditable(DBEdit1, criterionText("OPERADOR") != QLatin1String("NULO"));
}

void TF_FiltroGlobal2::DBEdit2Click() {
    setValueEditable(DBEdit2, criterionText("OPERADOR") == QLatin1String("ENTRE"));
}

void TF_FiltroGlobal2::DBEdit2DblClick() {
    DBEdit2Click();
}

void TF_FiltroGlobal2::DBEdit2Enter() {
    DBEdit2Click();
}

void TF_FiltroGlobal2::Filtro(db::Query* MTable) {
    // Clears the saved parameters on every way out: cancel, a rejected statement, an exception or
    // success.
    const auto clearSaved = qScopeGuard([this] {
        ParametersValues.clear();
        parameterTypes_.clear();
    });
    takeBrowseQuery(*MTable);
    // Edits are made to this copy, so MTable keeps its statement until the new one has passed the
    // trial.
    QStringList working = MTable->sql().lines();

    // Opened just when inactive, so criteria already in the dataset are shown again instead of
    // being lost.
    if (!Q_Criterio.active()) Q_Criterio.open();
    Q_Criterio.first();
    OK = false;
    if (showModal() != ui::ModalResult::Ok) return;
    // Settles a row still being edited before buildWhere starts moving through the rows.
    Q_Criterio.checkBrowseMode();

    const QStringList order = stripFilter(working);
    const FilterWhere where = buildWhere(*MTable);
    // With no criteria the marker is left out too, so pressing OK on an empty list removes the
    // previous filter.
    if (!where.lines.isEmpty()) working << db::SqlLines::kWhereMarker << where.lines;
    // The sort part is not in the trial. On failure MTable has not been touched, and OK stays
    // false for the caller.
    if (!tryStatement(working, where)) {
        ui::messageDlg(kInvalidCriterion, ui::MsgKind::Error, ui::mbOK);
        return;
    }

    ui::WaitCursor wait;
    // The sort part goes back behind the new filter. The text must be set before bindValues, which
    // looks up the filter's parameters by name in the new statement.
    MTable->sql().setLines(working + order);
    bindValues(*MTable, where);
    MTable->open();
    // Reached after open has returned, so an exception while reopening leaves OK false.
    OK = true;
}

void TF_FiltroGlobal2::takeBrowseQuery(db::Query& MTable) {
    const QStringList columns = MTable.fieldNames();
    DBComboBox1->setItems(columns);
    // Gives an empty name when the query has no columns; Q_CriterioAfterInsert then leaves the
    // column blank.
    CampoDefault = columns.value(0);
    ParametersValues.clear();
    parameterTypes_.clear();
    for (int i = 0; i < MTable.params().count(); ++i) {
        ParametersValues << MTable.params().at(i).value();
        parameterTypes_.push_back(MTable.params().at(i).dataType());
    }
}

FilterWhere TF_FiltroGlobal2::buildWhere(const db::Query& MTable) {
    std::vector<FilterCriterion> criteria;
    // Reads the rows in list order and leaves the cursor at the end of the criteria.
    for (Q_Criterio.first(); !Q_Criterio.eof(); Q_Criterio.next())
        criteria.push_back({criterionText("CONECTOR"), criterionText("CAMPO"), criterionText("OPERADOR"),
                            criterionText("VALOR1"), criterionText("VALOR2")});
    // Looks up the criterion's column in the browse query to get its name and data type; an
    // unknown column is passed on as no value.
    FilterWhere where = filterWhere(criteria, [&MTable](const QString& campo) -> std::optional<FilterColumn> {
        const db::Field* field = MTable.findField(campo);
        if (!field) return std::nullopt;
        return FilterColumn{field->fieldName(), field->dataType()};
    });
    if (where.badDate) {
        ui::messageDlg(kInvalidDate, ui::MsgKind::Error, ui::mbOK);
        // Leaves before the browse query's text is changed, so the list keeps its previous
        // statement.
        ui::abort();
    }
    return where;
}

bool TF_FiltroGlobal2::tryStatement(const QStringList& lines, const FilterWhere& where) {
    if (!where.expressible) return false;
    ui::WaitCursor wait;
    QryTeste.close();
    QStringList test = lines;
    // The constant false condition keeps rows from coming back. It continues existing filter lines
    // with AND; without criteria it has to open the WHERE itself.
    test << (where.lines.isEmpty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0"));
    QryTeste.sql().setLines(test);
    bool valid = false;
    try {
        bindValues(QryTeste, where);
        QryTeste.open();
        valid = QryTeste.active();
    } catch (const std::exception&) {
        valid = false;
    }
    try {
        // An error while closing is swallowed so that it cannot replace the result already found.
        QryTeste.close();
    } catch (const std::exception&) {
    }
    return valid;
}

void TF_FiltroGlobal2::bindValues(db::Query& query, const FilterWhere& where) const {
    // Saved values go back by position, which works because the filter's lines come after the
    // query's own. If the query was already filtered, the old filter's values are in this list
    // too: with two own and one old value, position 2 gets the old one until the loop below
    // overwrites it. The filter's values must therefore come second.
    for (int i = 0; i < ParametersValues.size() && i < query.params().count(); ++i) {
        db::Param& p = query.params().at(i);
        // A parameter whose type was unknown when saved keeps the type it has in the new
        // statement.
        if (parameterTypes_[size_t(i)] != db::FieldType::Unknown) p.setDataType(parameterTypes_[size_t(i)]);
        p.setValue(ParametersValues[i]);
    }
    for (const FilterValue& b : where.values) {
        db::Param& p = query.paramByName(b.name);
        p.setDataType(b.type);
        p.setValue(b.value);
    }
}

}  // namespace framework
