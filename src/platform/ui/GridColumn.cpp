/*
 * Setters store the new value first and then report the kind of change to the owning grid through
 * changed(), so the grid already reads the new setting when it reacts. Old and new values are not
 * compared: setting an equal value notifies again.
 */
#include "platform/ui/GridColumn.h"

#include "platform/db/Dataset.h"
#include "platform/ui/GridBase.h"

namespace ui {

int GridColumn::index() const {
    return grid_->indexOf(this);
}

db::Field* GridColumn::field() const {
    db::Dataset* ds = grid_->gridModel()->dataSet();
    const int f = grid_->gridModel()->fieldIndex(index());
    // Null while the source is disabled or its dataset closed (ds is null), and when no field
    // matched the column's name (f is -1).
    return ds && f >= 0 ? &ds->field(f) : nullptr;
}

void GridColumn::changed(ColumnChange what) {
    grid_->columnChanged(*this, what);
}

void GridColumn::setCaption(const QString& caption) {
    caption_ = caption;
    changed(ColumnChange::Header);
}

void GridColumn::setFieldName(const QString& fieldName) {
    fieldName_ = fieldName;
    changed(ColumnChange::Binding);
}

void GridColumn::setWidth(int width) {
    width_ = width;
    // Cleared before the grid is told, so it already sees a width that was given.
    defaultWidth_ = false;
    changed(ColumnChange::Width);
}

void GridColumn::setVisible(bool visible) {
    visible_ = visible;
    changed(ColumnChange::Visible);
}

void GridColumn::setHeaderAlignment(Qt::Alignment alignment) {
    headerAlignment_ = alignment;
    changed(ColumnChange::Header);
}

void GridColumn::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    changed(ColumnChange::Binding);
}

void GridColumn::setKind(ColumnKind kind) {
    kind_ = kind;
    changed(ColumnChange::Binding);
}

void GridColumn::setCheckValues(const QVariant& checked, const QVariant& unchecked) {
    checked_ = checked;
    unchecked_ = unchecked;
    // One notification after both values, so the grid never sees a mixed pair.
    changed(ColumnChange::Binding);
}

void GridColumn::setSortOrder(SortOrder order) {
    sortOrder_ = order;
    changed(ColumnChange::Sort);
}

void GridColumn::setFooterSummary(SummaryKind kind, const QString& format) {
    footerKind_ = kind;
    footerFormat_ = format;
    changed(ColumnChange::Footer);
}

void GridColumn::setBand(int band) {
    band_ = band;
    changed(ColumnChange::Band);
}

}  // namespace ui
