#pragma once

#include "platform/ui/GridBase.h"

namespace ui {

// The standard data-aware table grid: one row per record, one column per field (or per column
// set by code), a focused cell whose column is the selected column, a row indicator and clickable
// titles. Read-only unless told otherwise.
class DBGrid : public GridBase {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // Index into the columns of the focused cell's column.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // Moves the selected column to the next visible column; from the last one back to the first.
    void selectNextColumn();

    // True while the columns are made from the dataset's fields (no column was set by code); they
    // are made again when the dataset opens with other fields.
    bool defaultColumns() const { return defaultColumns_; }
    // Drops the columns set by code and goes back to columns made from the fields.
    void restoreDefaultColumns();

    bool cellSelected(int viewRow, int column) const override;
    void datasetLayoutChanged() override;

protected:
    int preferredColumn() const override;
    void columnsRebuilt() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void buildDefaultColumns();

    int selected_ = 0;
    bool defaultColumns_ = true;
    bool building_ = false;
};

}  // namespace ui
