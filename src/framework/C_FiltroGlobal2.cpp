#include "framework/C_FiltroGlobal2.h"

#include "framework/FilterControlGrid.h"
#include "platform/db/SqlLexer.h"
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

// What an operator word becomes: the SQL operator and the shape of its right-hand side.
enum class RightSide { Value, Contains, EndsWith, StartsWith, List, Between, None };
struct Operator {
    QString word;
    QString sql;
    RightSide side;
};

const std::vector<Operator>& operators() {
    static const std::vector<Operator> list = {
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE"), RightSide::Contains},
        {QStringLiteral("DENTRO"), QStringLiteral("IN"), RightSide::List},
        {QStringLiteral("DIFERENTE"), QStringLiteral("<>"), RightSide::Value},
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN"), RightSide::Between},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE"), RightSide::EndsWith},
        {QStringLiteral("IGUAL"), QStringLiteral("="), RightSide::Value},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE"), RightSide::StartsWith},
        {QStringLiteral("MAIOR"), QStringLiteral(">"), RightSide::Value},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">="), RightSide::Value},
        {QStringLiteral("MENOR"), QStringLiteral("<"), RightSide::Value},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<="), RightSide::Value},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL"), RightSide::None},
    };
    return list;
}

const Operator* findOperator(const QString& word) {
    for (const Operator& op : operators())
        if (op.word == word) return &op;
    return nullptr;
}

// A value of a criterion as bound to its placeholder.
struct Bound {
    QString name;
    db::FieldType type;
    QVariant value;
};

enum class Conversion { Ok, BadDate, BadNumber };

// Converts a criterion's text by the type of its column: strings as they are, dates in the
// short date format at midnight, anything else as an SQL number.
Conversion convert(const QString& text, db::FieldType columnType, Bound& out) {
    switch (columnType) {
        case db::FieldType::String:
            out.type = db::FieldType::String;
            out.value = text;
            return Conversion::Ok;
        case db::FieldType::DateTime: {
            // A date alone: a time of day after it is no date.
            if (text.contains(QRegularExpression(QStringLiteral("\\s")))) return Conversion::BadDate;
            const QDateTime read = db::textToDateTime(text);
            if (!read.isValid()) return Conversion::BadDate;
            out.type = db::FieldType::DateTime;
            out.value = db::makeDateTime(read.date());
            return Conversion::Ok;
        }
        default: {
            static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
            if (!number.match(text).hasMatch()) return Conversion::BadNumber;
            bool ok = false;
            const qlonglong whole = text.contains(QLatin1Char('.')) ? 0 : text.toLongLong(&ok);
            if (ok) {
                out.type = db::FieldType::Integer;
                out.value = whole;
            } else {
                out.type = db::FieldType::Float;
                out.value = text.toDouble();
            }
            return Conversion::Ok;
        }
    }
}

// The items of a "DENTRO" list: trimmed, one pair of enclosing single quotes removed.
QStringList listItems(const QString& text) {
    QStringList items;
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2);
        items << item;
    }
    return items;
}

// Passes the clicks, double clicks and focus entries of a control to handlers (guarded).
class ControlEvents : public QObject {
public:
    ControlEvents(QWidget* control, std::function<void()> click, std::function<void()> dblClick,
                  std::function<void()> enter)
        : QObject(control),
          click_(std::move(click)),
          dblClick_(std::move(dblClick)),
          enter_(std::move(enter)) {
        control->installEventFilter(this);
    }

protected:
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
        if (handler && *handler) ui::Application::instance().guard(*handler);
        return false;
    }

private:
    std::function<void()> click_;
    std::function<void()> dblClick_;
    std::function<void()> enter_;
};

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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel_ToolBar = new ui::ToolPanel(this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->onClick = [this] { B_CancelaClick(); };
    column->addWidget(Panel_ToolBar);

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
    QStringList words;
    for (const Operator& op : operators()) words << op.word;
    DBComboBox2->setItems(words);
    DBComboBox2->bind(&DS_Criterio, QStringLiteral("OPERADOR"));
    DBComboBox2->onChange = [this] { DBComboBox2Change(); };
    DBEdit1 = new ui::DBEdit(QStringLiteral("DBEdit1"), panel);
    DBEdit1->setGeometry(kValue1X, 3, 119, 21);
    DBEdit1->bind(&DS_Criterio, QStringLiteral("VALOR1"));
    new ControlEvents(DBEdit1, [this] { DBEdit1Click(); }, {}, {});
    DBEdit2 = new ui::DBEdit(QStringLiteral("DBEdit2"), panel);
    DBEdit2->setGeometry(kValue2X, 3, 119, 21);
    DBEdit2->bind(&DS_Criterio, QStringLiteral("VALOR2"));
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

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Dataset& DataSet) {
    DataSet.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    DataSet.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    db::Field& campo = DataSet.fieldByName(QStringLiteral("CAMPO"));
    if (campo.asString().trimmed().isEmpty() && !CampoDefault.isEmpty()) campo.setAsString(CampoDefault);
}

QString TF_FiltroGlobal2::criterionText(const char* fieldName) const {
    const db::Field* f = Q_Criterio.findField(QString::fromLatin1(fieldName));
    return f ? f->asString().trimmed() : QString();
}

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
    const auto clearSaved = qScopeGuard([this] {
        ParametersValues.clear();
        parameterTypes_.clear();
    });

    // Columns, parameter values and statement of the browse query.
    const QStringList columns = MTable->fieldNames();
    DBComboBox1->setItems(columns);
    CampoDefault = columns.value(0);
    ParametersValues.clear();
    parameterTypes_.clear();
    for (int i = 0; i < MTable->params().count(); ++i) {
        ParametersValues << MTable->params().at(i).value();
        parameterTypes_.push_back(MTable->params().at(i).dataType());
    }
    QStringList working = MTable->sql().lines();

    if (!Q_Criterio.active()) Q_Criterio.open();
    Q_Criterio.first();
    OK = false;
    if (showModal() != ui::ModalResult::Ok) return;
    Q_Criterio.checkBrowseMode();

    // Drop the previous filter; keep the sort part aside.
    int whereAt = -1;
    int orderAt = -1;
    for (int i = 0; i < working.size(); ++i) {
        if (working[i].contains(db::SqlLines::kWhereMarker)) whereAt = i;
        if (working[i].contains(db::SqlLines::kOrderByMarker)) orderAt = i;
    }
    QStringList order;
    if (orderAt >= 0) {
        order = working.mid(orderAt);
        working = working.mid(0, orderAt);
    }
    if (whereAt >= 0 && whereAt < working.size()) working = working.mid(0, whereAt);

    // One line per criterion, every value a bound parameter typed by its column.
    std::vector<Bound> bound;
    bool expressible = true;
    int criteria = 0;
    const auto placeholder = [&bound](const QString& text, db::FieldType columnType) {
        Bound b{QStringLiteral("FILTRO_%1").arg(bound.size() + 1), db::FieldType::String, QVariant()};
        switch (convert(text, columnType, b)) {
            case Conversion::BadDate:
                ui::messageDlg(kInvalidDate, ui::MsgKind::Error, ui::mbOK);
                ui::abort();
            case Conversion::BadNumber:
                return QString();
            case Conversion::Ok:
                break;
        }
        bound.push_back(b);
        return QLatin1Char(':') + b.name;
    };
    for (Q_Criterio.first(); !Q_Criterio.eof(); Q_Criterio.next()) {
        const QString conector = criterionText("CONECTOR");
        const QString campo = criterionText("CAMPO");
        const QString valor1 = criterionText("VALOR1");
        const QString valor2 = criterionText("VALOR2");
        const Operator* op = findOperator(criterionText("OPERADOR"));
        const db::Field* field = campo.isEmpty() ? nullptr : MTable->findField(campo);
        if (criteria == 0) working << db::SqlLines::kWhereMarker << QStringLiteral("WHERE ");
        QString line;
        if (criteria > 0) {
            if (conector == QLatin1String("E"))
                line = QStringLiteral("AND");
            else if (conector == QLatin1String("OU"))
                line = QStringLiteral("OR");
            else
                expressible = false;
        }
        ++criteria;
        if (!field || !op) {
            expressible = false;
            continue;
        }
        const db::FieldType type = field->dataType();
        QString side;
        bool complete = true;
        const auto one = [&](const QString& text) {
            const QString p = placeholder(text, type);
            if (p.isEmpty()) complete = false;
            return p;
        };
        switch (op->side) {
            case RightSide::Value:
                side = one(valor1);
                break;
            case RightSide::Contains:
                side = one(QLatin1Char('%') + valor1 + QLatin1Char('%'));
                break;
            case RightSide::EndsWith:
                side = one(QLatin1Char('%') + valor1);
                break;
            case RightSide::StartsWith:
                side = one(valor1 + QLatin1Char('%'));
                break;
            case RightSide::Between: {
                const QString low = one(valor1);
                side = low + QStringLiteral(" AND ") + one(valor2);
                break;
            }
            case RightSide::List: {
                QStringList items;
                for (const QString& item : listItems(valor1)) items << one(item);
                side = QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
                break;
            }
            case RightSide::None:
                break;
        }
        if (!complete) expressible = false;
        line +=
            QStringLiteral("  ") + db::sql::quoteIdentifier(field->fieldName()) + QLatin1Char(' ') + op->sql;
        if (!side.isEmpty()) line += QLatin1Char(' ') + side;
        working << line;
    }

    const auto bindValues = [&](db::Query& query) {
        for (int i = 0; i < ParametersValues.size() && i < query.params().count(); ++i) {
            db::Param& p = query.params().at(i);
            if (parameterTypes_[size_t(i)] != db::FieldType::Unknown)
                p.setDataType(parameterTypes_[size_t(i)]);
            p.setValue(ParametersValues[i]);
        }
        for (const Bound& b : bound) {
            db::Param& p = query.paramByName(b.name);
            p.setDataType(b.type);
            p.setValue(b.value);
        }
    };

    // Try the statement without fetching a row.
    bool valid = expressible;
    if (valid) {
        ui::WaitCursor wait;
        QryTeste.close();
        QStringList test = working;
        test << (criteria > 0 ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0"));
        QryTeste.sql().setLines(test);
        try {
            bindValues(QryTeste);
            QryTeste.open();
            valid = QryTeste.active();
        } catch (const std::exception&) {
            valid = false;
        }
        try {
            QryTeste.close();
        } catch (const std::exception&) {
        }
    }
    if (!valid) {
        ui::messageDlg(kInvalidCriterion, ui::MsgKind::Error, ui::mbOK);
        return;
    }

    ui::WaitCursor wait;
    MTable->sql().setLines(working + order);
    bindValues(*MTable);
    MTable->open();
    OK = true;
}

}  // namespace framework
