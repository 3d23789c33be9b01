/*
 * Keeps a table grid's selected column, and the columns made from fields, in step with the
 * dataset. selected_ follows the current cell and stands in for it while no cell is current.
 * Columns come from the visible fields until a change made outside buildDefaultColumns() reaches
 * columnsRebuilt(); after that, layout changes leave them alone until restoreDefaultColumns() is
 * called.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/Dataset.h"
#include "platform/ui/ControlKind.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace ui {

DBGrid::DBGrid(QWidget* parent) : GridBase(parent) {
    setControlKind(this, ControlKind::DataGrid);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setIndicator(true);
}

int DBGrid::selectedIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : selected_;
}

void DBGrid::setSelectedIndex(int index) {
    if (index < 0 || index >= columnCount()) return;
    selected_ = index;
    const QModelIndex current = currentIndex();
    // Without a current cell, or for a hidden column, the index is just remembered and the current
    // cell stays where it is.
    if (current.isValid() && current.column() != index && !isColumnHidden(index)) {
        const QModelIndex target = model()->index(current.row(), index);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    }
}

void DBGrid::selectNextColumn() {
    const int n = columnCount();
    const int from = selectedIndex();
    // The search wraps round and ends at the starting column: with 4 columns, from 2 it tries 3,
    // 0, 1, 2. With no columns the loop is skipped, so there is no division by zero.
    for (int step = 1; step <= n; ++step) {
        const int candidate = (from + step) % n;
        if (columnShown(column(candidate))) {
            setSelectedIndex(candidate);
            return;
        }
    }
}

int DBGrid::preferredColumn() const {
    if (selected_ >= 0 && selected_ < columnCount() && columnShown(column(selected_))) return selected_;
    return GridBase::preferredColumn();
}

bool DBGrid::cellSelected(int viewRow, int column) const {
    const QModelIndex current = currentIndex();
    return current.isValid() && current.row() == viewRow && current.column() == column;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (current.isValid()) selected_ = current.column();
    GridBase::currentChanged(current, previous);
}

void DBGrid::columnsRebuilt() {
    if (!building_) defaultColumns_ = false;
}

void DBGrid::restoreDefaultColumns() {
    defaultColumns_ = true;
    buildDefaultColumns();
}

void DBGrid::datasetLayoutChanged() {
    if (!defaultColumns_) return;
    // The same fields again (a statement re-opened, re-sorted or filtered) keep their columns, with
    // the widths and hidden states they have.
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || !dataSource()->enabled()) return;
    // The visible fields' names against the columns' names, in order.
    int shown = 0;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        if (!ds->field(i).visible()) continue;
        if (shown == columnCount() || column(shown).fieldName() != ds->field(i).fieldName())
            return buildDefaultColumns();
        ++shown;
    }
    // Catches columns left over at the end: fields A, B against columns A, B, C show no mismatch
    // in the loop, but shown is 2 and the count is 3.
    if (shown != columnCount()) buildDefaultColumns();
}

// One column per field of the open dataset, titled with the field's label, wide enough for a
// typical value.
void DBGrid::buildDefaultColumns() {
    // Marks the changes below as the grid's own, so that columnsRebuilt() does not take them for
    // columns set by code.
    building_ = true;
    clearColumns();
    db::Dataset* ds = dataSet();
    if (ds && ds->active() && dataSource()->enabled()) {
        const QFontMetrics fm(font());
        const QFontMetrics titleFm(horizontalHeader()->font());
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const db::Field& f = ds->field(i);
            if (!f.visible()) continue;
            int chars = 10;
            // A string field of size 15 gets 15 characters, one of size 60 gets 40, one without a
            // size gets 20. A longer title widens the column further.
            if (f.dataType() == db::FieldType::String) chars = f.size() > 0 ? std::min(f.size(), 40) : 20;
            const int width =
                std::max(fm.averageCharWidth() * chars, titleFm.horizontalAdvance(f.displayLabel())) + 8;
            addColumn(f.fieldName(), f.displayLabel(), width);
        }
    }
    building_ = false;
}

}  // namespace ui
