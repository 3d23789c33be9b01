#include "platform/ui/GridModel.h"

#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridBase.h"

#include <QCollator>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>

namespace ui {

using db::Dataset;
using db::DatasetState;
using db::FieldType;

QVariant GridDrawCell::value(const QString& fieldName) const {
    if (!dataset || !dataset->active()) return QVariant();
    const db::Field* f = dataset->findField(fieldName);
    return f ? dataset->rowValue(row, f->index()) : QVariant();
}

GridModel::GridModel(GridBase* grid) : QAbstractTableModel(grid), grid_(grid) {}

GridModel::~GridModel() {
    if (source_) source_->removeLink(this);
}

void GridModel::setDataSource(db::DataSource* source) {
    if (source == source_) return;
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    dataEvent(db::DataEvent::LayoutChanged, nullptr, -1);
}

void GridModel::detach() {
    if (source_) source_->removeLink(this);
    source_ = nullptr;
}

Dataset* GridModel::dataSet() const {
    if (!source_ || !source_->enabled()) return nullptr;
    Dataset* ds = source_->dataSet();
    return ds && ds->active() ? ds : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->columnCount();
}

// As the table model answers, without asking the row and column counts through virtual calls.
QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= count_ || column >= grid_->columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int GridModel::fieldIndex(int column) const {
    return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[size_t(column)] : -1;
}

void GridModel::resolveFields() {
    Dataset* ds = dataSet();
    fieldIndex_.assign(size_t(grid_->columnCount()), -1);
    if (!ds) return;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        // The dataset's first field of the column's name, as its own search finds it, comparing only
        // names of the same length (names of other lengths never match without regard to case).
        const QString& name = grid_->column(c).fieldName();
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const QString& fieldName = ds->field(i).fieldName();
            if (fieldName.size() == name.size() && fieldName.compare(name, Qt::CaseInsensitive) == 0) {
                fieldIndex_[size_t(c)] = ds->field(i).index();
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- rows

int GridModel::rowsAvailable(Dataset* ds) {
    return ds ? ds->rowsRead() + (ds->state() == DatasetState::Insert ? 1 : 0) : 0;
}

int GridModel::dataRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= count_) return -1;
    return order_.empty() ? viewRow : order_[size_t(viewRow)];
}

int GridModel::viewRow(int dataRow) const {
    if (dataRow < 0) return -1;
    if (order_.empty()) return dataRow < count_ ? dataRow : -1;
    return dataRow < int(inverse_.size()) ? inverse_[size_t(dataRow)] : -1;
}

int GridModel::currentViewRow() const {
    Dataset* ds = dataSet();
    if (!ds || ds->recNo() <= 0) return -1;
    return viewRow(ds->recNo() - 1);
}

// Makes the view show the dataset's first `wanted` rows (as far as they exist), adding them at its end.
void GridModel::showRows(int wanted) {
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    Dataset* ds = dataSet();
    if (!ds || sorted()) return;
    if (wanted > rowsAvailable(ds) && !ds->allRowsRead()) ds->rowStatus(wanted - 1);  // reads up to that row
    wanted = std::min(wanted, rowsAvailable(ds));
    if (wanted <= count_) return;
    beginInsertRows(QModelIndex(), count_, wanted - 1);
    count_ = wanted;
    endInsertRows();
}

// Sets the number of rows the view shows, adding or removing them at its end.
void GridModel::setShownCount(int wanted) {
    if (wanted < count_) {
        beginRemoveRows(QModelIndex(), wanted, count_ - 1);
        count_ = wanted;
        endRemoveRows();
    } else if (wanted > count_) {
        beginInsertRows(QModelIndex(), count_, wanted - 1);
        count_ = wanted;
        endInsertRows();
    }
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || sorted()) return false;
    Dataset* ds = dataSet();
    return ds && (count_ < rowsAvailable(ds) || !ds->allRowsRead());
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    try {
        showRows(count_ + batch_);
    } catch (...) {
        reportLater(std::current_exception());
    }
    emit rowsRefreshed();
}

void GridModel::fetchAllRows() {
    Dataset* ds = dataSet();
    if (!ds) return;
    ds->fetchAll();
    showRows(rowsAvailable(ds));
    emit rowsRefreshed();
}

// Reads rows up to the current record, so that the view can show it; a failure is shown later.
void GridModel::readUpToCurrent(Dataset* ds, int wanted) {
    try {
        if (ds->rowsRead() < wanted && !ds->allRowsRead()) ds->rowStatus(wanted - 1);
    } catch (...) {
        reportLater(std::current_exception());
    }
}

// The dataset was opened, closed or given other fields: the rows shown so far are replaced by its
// first screen (read at once, so that the view lays the rows out once), current record included.
void GridModel::replaceRows() {
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    Dataset* ds = dataSet();
    if (!ds) {
        order_.clear();
        inverse_.clear();
    }
    if (count_ > 0) {
        beginRemoveRows(QModelIndex(), 0, count_ - 1);
        count_ = 0;
        endRemoveRows();
    }
    int wanted = 0;
    if (ds && !keys_.empty()) {
        wanted = sortAllRows(ds);
    } else if (ds) {
        readUpToCurrent(ds, std::max(batch_, ds->recNo()));
        wanted = std::min(rowsAvailable(ds), std::max(batch_, ds->recNo()));
    }
    setShownCount(wanted);
    rowsMoved();
}

// Anything may have changed (changes committed, controls enabled again after changes they did not
// see): as many rows as before stay shown as far as the dataset has them, the current record
// among them, and every cell is drawn again.
void GridModel::redisplay() {
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    Dataset* ds = dataSet();
    int wanted = 0;
    if (ds && !keys_.empty()) {
        wanted = sortAllRows(ds);
    } else if (ds) {
        const int needed = std::max(count_, ds->recNo());
        readUpToCurrent(ds, needed);
        wanted = std::clamp(needed, 0, rowsAvailable(ds));
        order_.clear();
        inverse_.clear();
    }
    setShownCount(wanted);
    if (count_ > 0 && columnCount() > 0) {
        appearanceChanged();
        emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
    }
    rowsMoved();
}

// Sorted rows are all read and ordered again.
int GridModel::sortAllRows(Dataset* ds) {
    try {
        ds->fetchAll();
    } catch (...) {
        reportLater(std::current_exception());
    }
    buildOrder();
    return int(order_.size());
}

void GridModel::rowInserted(int row) {
    if (sorted()) return redisplay();
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    if (row <= count_) {
        beginInsertRows(QModelIndex(), row, row);
        ++count_;
        endInsertRows();
    } else {
        showRows(row + 1);  // beyond the rows shown: the view shows the rows up to it
    }
    rowsMoved();
}

void GridModel::rowDeleted(int row) {
    if (sorted()) return redisplay();
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    if (row < count_) {
        beginRemoveRows(QModelIndex(), row, row);
        --count_;
        endRemoveRows();
    }
    if (Dataset* ds = dataSet()) showRows(ds->recNo());
    rowsMoved();
}

void GridModel::rowChanged(int row) {
    if (sorted()) return redisplay();
    // The row indicator shows the current row's state, which a change of values leaves alone.
    if (row >= 0 && row < count_ && columnCount() > 0) {
        appearanceChanged();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit rowsRefreshed();
}

// Rows came or went: cells are drawn anew, summaries follow and the view finds the current record.
void GridModel::rowsMoved() {
    appearanceChanged();
    errorReported_ = false;
    emit rowsRefreshed();
    emit currentRecordMoved();
}

// ---------------------------------------------------------------- sorting

namespace {

int compareValues(const QVariant& a, const QVariant& b, FieldType type, const QCollator& collator) {
    const bool na = db::isNull(a), nb = db::isNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    try {
        switch (type) {
            case FieldType::Integer:
            case FieldType::Float: {
                const double x = db::variantToFloat(a), y = db::variantToFloat(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            case FieldType::DateTime: {
                const QDateTime x = db::variantToDateTime(a), y = db::variantToDateTime(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            default:
                break;
        }
    } catch (const db::Error&) {
    }
    return collator.compare(db::variantToString(a), db::variantToString(b));
}

}  // namespace

void GridModel::buildOrder() {
    Dataset* ds = dataSet();
    const int n = rowsAvailable(ds);
    order_.resize(size_t(n));
    std::iota(order_.begin(), order_.end(), 0);
    struct Key {
        std::vector<QVariant> values;
        FieldType type;
        bool ascending;
    };
    std::vector<Key> keys;
    QCollator collator;  // the user's locale, letters before case
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const GridSortKey& k : keys_) {
        const int f = fieldIndex(k.column);
        if (!ds || f < 0) continue;
        Key key{std::vector<QVariant>(size_t(n)), ds->field(f).dataType(), k.ascending};
        for (int r = 0; r < n; ++r) key.values[size_t(r)] = ds->rowValue(r, f);
        keys.push_back(std::move(key));
    }
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        for (const Key& k : keys) {
            const int c = compareValues(k.values[size_t(a)], k.values[size_t(b)], k.type, collator);
            if (c != 0) return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    inverse_.assign(size_t(n), -1);
    for (int v = 0; v < n; ++v) inverse_[size_t(order_[size_t(v)])] = v;
}

void GridModel::setSortKeys(std::vector<GridSortKey> keys) {
    keys_ = std::move(keys);
    if (dataSet()) {
        if (!keys_.empty()) dataSet()->fetchAll();
        redisplay();
    }
    emit rowsSorted();
}

// ---------------------------------------------------------------- values and cells

QVariant GridModel::value(int dataRow, int column) const {
    Dataset* ds = dataSet();
    const int f = fieldIndex(column);
    if (!ds || f < 0 || dataRow < 0) return QVariant();
    return ds->rowValue(dataRow, f);
}

QString GridModel::displayText(int dataRow, int column) const {
    return fieldText(dataSet(), fieldIndex(column), dataRow);
}

QString GridModel::fieldText(Dataset* ds, int f, int dataRow) {
    if (!ds || f < 0 || dataRow < 0) return QString();
    QVariant v = ds->rowValue(dataRow, f);
    if (db::isNull(v)) return QString();
    const db::Field& field = ds->field(f);
    const QString& format = field.displayFormat();
    if (!format.isEmpty()) {
        const FieldType t = field.dataType();
        if (t == FieldType::Integer || t == FieldType::Float)
            return db::formatFloat(format, db::variantToFloat(v));
        if (t == FieldType::DateTime) return db::formatDateTime(format, db::variantToDateTime(v));
    }
    // A string is its own text: taken out of the value rather than copied; an integer is written as
    // the value's own conversion writes it, without going through the conversion's lookup.
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<QString>()) return std::move(*static_cast<QString*>(v.data()));
    if (type == QMetaType::fromType<qlonglong>())
        return QString::number(*static_cast<const qlonglong*>(v.constData()));
    return db::variantToString(v);
}

const GridModel::Cell& GridModel::cell(int viewRow, int column) const {
    if (cache_.row == viewRow && cache_.column == column && cache_.generation == generation_) return cache_;
    GridDrawCell draw;
    draw.dataset = dataSet();
    draw.row = dataRow(viewRow);
    draw.column = &grid_->column(column);
    grid_->drawCell(draw, viewRow, column);
    cache_.row = viewRow;
    cache_.column = column;
    cache_.generation = generation_;
    cache_.text = draw.textColor.isValid() ? QVariant(draw.textColor) : QVariant();
    cache_.background = draw.background.isValid() ? QVariant(draw.background) : QVariant();
    cache_.font = draw.font ? QVariant(*draw.font) : QVariant();
    return cache_;
}

void GridModel::appearanceChanged() {
    ++generation_;
    cache_.row = -1;
}

bool GridModel::cellEditable(int column) const {
    return !grid_->readOnly() && !grid_->column(column).readOnly() && fieldIndex(column) >= 0 &&
           !dataSet()->field(fieldIndex(column)).readOnly();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    QModelRoleData one(role);
    multiData(index, QModelRoleDataSpan(one));
    return one.data();
}

namespace {

// Makes `target` a copy of `value`. The copy is constructed in place: Qt's assignment first clears
// the target, writing its bytes in a way that stalls the copy which reads them right after.
void copyInto(QVariant& target, const QVariant& value) {
    std::destroy_at(&target);
    new (&target) QVariant(value);
}

// Puts a text into a role's value without copying the string (a copy of a shared string costs two
// atomic operations): a value holding a string takes the text in place; another value first becomes
// an empty string.
void setText(QModelRoleData& d, QString&& text) {
    static const QVariant emptyText{QString()};
    QVariant& v = d.data();
    if (v.metaType() != QMetaType::fromType<QString>()) copyInto(v, emptyText);
    v.setValue(std::move(text));
}

void clearRole(QModelRoleData& d) {
    if (d.data().isValid()) d.clearData();
}

}  // namespace

// The item delegate asks for every role of a cell at once. A role answered replaces the value it
// holds in place (the delegate passes the same roles for each cell); the other roles are cleared.
void GridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    QModelRoleData* d = roleDataSpan.begin();
    QModelRoleData* const end = roleDataSpan.end();
    if (index.isValid() && index.row() < count_ && index.column() < grid_->columnCount()) {
        const int column = index.column();
        const GridColumn& col = grid_->column(column);
        const bool check = col.kind() == ColumnKind::CheckBox;
        // Colours and fonts: only a style sheet or a drawing handler gives cells their own.
        const bool styled = grid_->gridStyleSheet() || grid_->onDrawCell;
        Dataset* const ds = dataSet();
        const int f = fieldIndex(column);
        const int row = dataRow(index.row());
        try {
            for (; d != end; ++d) {
                switch (d->role()) {
                    case Qt::DisplayRole:
                        if (check)
                            clearRole(*d);
                        else
                            setText(*d, fieldText(ds, f, row));
                        break;
                    case Qt::EditRole:
                        setText(*d, db::variantToString(value(row, column)));
                        break;
                    case Qt::CheckStateRole:
                        if (check) {
                            const QVariant v = value(row, column);
                            const bool ticked = !db::isNull(v) && db::variantToString(v) ==
                                                                      db::variantToString(col.checkedValue());
                            d->setData(ticked ? Qt::Checked : Qt::Unchecked);
                        } else {
                            clearRole(*d);
                        }
                        break;
                    case Qt::TextAlignmentRole:
                        setAlignment(
                            *d, column,
                            col.alignment() != Qt::Alignment() ? col.alignment() : defaultAlignment(ds, f));
                        break;
                    case Qt::ForegroundRole:
                        if (styled)
                            d->setData(cell(index.row(), column).text);
                        else
                            clearRole(*d);
                        break;
                    case Qt::BackgroundRole:
                        if (styled)
                            d->setData(cell(index.row(), column).background);
                        else
                            clearRole(*d);
                        break;
                    case Qt::FontRole:
                        if (styled)
                            d->setData(cell(index.row(), column).font);
                        else
                            clearRole(*d);
                        break;
                    default:
                        clearRole(*d);
                        break;
                }
            }
        } catch (...) {
            reportLater(std::current_exception());
        }
    }
    // Roles left unanswered (an invalid index, or a failure on the way) are empty.
    for (; d != end; ++d) clearRole(*d);
}

// The alignment's value is made once per column and alignment, and copied for each cell.
void GridModel::setAlignment(QModelRoleData& d, int column, Qt::Alignment alignment) const {
    QVariant& v = d.data();
    if (v.metaType() == QMetaType::fromType<Qt::Alignment>()) {
        v.setValue(alignment);
        return;
    }
    if (size_t(column) >= alignments_.size()) alignments_.resize(size_t(column) + 1);
    AlignmentValue& a = alignments_[size_t(column)];
    if (!a.made || a.alignment != alignment) {
        a.alignment = alignment;
        a.value = QVariant::fromValue(alignment);
        a.made = true;
    }
    copyInto(v, a.value);
}

Qt::Alignment GridModel::defaultAlignment(Dataset* ds, int f) {
    const bool numeric =
        ds && f >= 0 &&
        (ds->field(f).dataType() == FieldType::Integer || ds->field(f).dataType() == FieldType::Float);
    return Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const GridStyleSheet* sheet = grid_->gridStyleSheet();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return QVariant();
        const GridColumn& col = grid_->column(section);
        switch (role) {
            case Qt::DisplayRole:
                return col.caption();
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(col.headerAlignment());
            case Qt::BackgroundRole:
                return sheet && sheet->header.color.isValid() ? QVariant(sheet->header.color) : QVariant();
            case Qt::ForegroundRole:
                return sheet && sheet->header.textColor.isValid() ? QVariant(sheet->header.textColor)
                                                                  : QVariant();
            case Qt::FontRole:
                return sheet && sheet->header.font ? QVariant(*sheet->header.font) : QVariant();
            default:
                return QVariant();
        }
    }
    switch (role) {
        case Qt::DisplayRole: {
            Dataset* ds = dataSet();
            if (!ds || section != currentViewRow()) return QString();
            switch (ds->state()) {
                case DatasetState::Insert:
                    return QStringLiteral("*");
                case DatasetState::Edit:
                    return QStringLiteral("I");
                default:
                    return QStringLiteral("\u25B6");
            }
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return sheet && sheet->indicator.color.isValid() ? QVariant(sheet->indicator.color) : QVariant();
        case Qt::ForegroundRole:
            return sheet && sheet->indicator.textColor.isValid() ? QVariant(sheet->indicator.textColor)
                                                                 : QVariant();
        default:
            return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!dataSet() || !cellEditable(index.column())) return f;
    if (grid_->column(index.column()).kind() == ColumnKind::CheckBox) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Dataset* ds = dataSet();
    if (!ds || !index.isValid() || !cellEditable(index.column())) return false;
    const GridColumn& col = grid_->column(index.column());
    const bool check = col.kind() == ColumnKind::CheckBox;
    if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole)) return false;
    const int row = dataRow(index.row());
    const int f = fieldIndex(index.column());
    // An edit is the user's action: a refusal of the dataset goes to the application's handler.
    return Application::instance().guard([&] {
        if (ds->recNo() - 1 != row) ds->setRecNo(row + 1);
        ds->edit();
        if (check) {
            const bool ticked = value.toInt() == Qt::Checked;
            ds->field(f).setValue(ticked ? col.checkedValue() : col.uncheckedValue());
        } else {
            ds->field(f).setAsString(value.toString());
        }
        if (col.immediatePost()) ds->post();
    });
}

// ---------------------------------------------------------------- dataset events

void GridModel::columnsChanged() {
    ++changing_;
    const auto done = qScopeGuard([this] { --changing_; });
    beginResetModel();
    resolveFields();
    Dataset* ds = dataSet();
    if (!ds) {
        order_.clear();
        inverse_.clear();
        count_ = 0;
    } else if (!keys_.empty()) {
        ds->fetchAll();
        buildOrder();
        count_ = int(order_.size());
    } else {
        count_ = std::min(count_, rowsAvailable(ds));
    }
    appearanceChanged();
    endResetModel();
    emit rowsRefreshed();
    emit currentRecordMoved();
}

void GridModel::dataEvent(db::DataEvent event, db::Field* field, int row) {
    switch (event) {
        case db::DataEvent::ActiveChanged:
        case db::DataEvent::LayoutChanged:
            grid_->datasetLayoutChanged();
            resolveFields();
            replaceRows();
            break;
        case db::DataEvent::DataSetChanged:
            resolveFields();  // also after controls were disabled while the dataset re-opened
            redisplay();
            break;
        case db::DataEvent::RowInserted:
            rowInserted(row);
            break;
        case db::DataEvent::RowDeleted:
            rowDeleted(row);
            break;
        case db::DataEvent::RowChanged:
            rowChanged(row);
            break;
        case db::DataEvent::Scrolled: {
            Dataset* ds = dataSet();
            if (ds && !sorted()) showRows(ds->recNo());
            const int current = currentViewRow();
            appearanceChanged();
            if (current >= 0) emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
            emit currentRecordMoved();
            break;
        }
        case db::DataEvent::RecordChanged: {
            appearanceChanged();
            const int current = currentViewRow();
            if (current >= 0 && columnCount() > 0) {
                int first = 0, last = columnCount() - 1;
                if (field) {
                    for (int c = 0; c < columnCount(); ++c)
                        if (fieldIndex(c) == field->index()) first = last = c;
                }
                emit dataChanged(index(current, first), index(current, last));
            }
            emit rowsRefreshed();
            break;
        }
        case db::DataEvent::StateChanged: {
            const int current = currentViewRow();
            if (current >= 0) emit headerDataChanged(Qt::Vertical, current, current);
            break;
        }
        case db::DataEvent::UpdateRecord:
            emit commitPendingEdits();
            break;
    }
}

void GridModel::reportLater(std::exception_ptr error) const {
    // Drawing and reading run inside Qt's painting: the error is shown once, after it.
    if (errorReported_) return;
    errorReported_ = true;
    QMetaObject::invokeMethod(
        const_cast<GridModel*>(this), [error] { Application::instance().handleException(error); },
        Qt::QueuedConnection);
}

}  // namespace ui
