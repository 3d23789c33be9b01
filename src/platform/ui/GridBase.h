#pragma once

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridStyle.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

// What the data-aware grids share: a table view over a data source whose current row follows
// the dataset's current record both ways, a list of columns, a read-only option, a row indicator,
// a style sheet, and the handlers that user actions start (each run inside the application's
// guard).
class GridBase : public QTableView {
    Q_OBJECT
public:
    explicit GridBase(QWidget* parent = nullptr);
    ~GridBase() override;

    db::DataSource* dataSource() const { return model_->dataSource(); }
    void setDataSource(db::DataSource* source);
    // The data source's dataset (open or not), or null.
    db::Dataset* dataSet() const;

    // --- columns
    int columnCount() const { return int(columns_.size()); }
    GridColumn& column(int index) const { return *columns_.at(size_t(index)); }
    GridColumn* columnByFieldName(const QString& fieldName) const;
    GridColumn* columnByName(const QString& name) const;
    GridColumn& addColumn(const QString& fieldName = QString(), const QString& caption = QString(),
                          int width = GridColumn::kDefaultWidth);
    void removeColumn(int index);
    void clearColumns();
    std::vector<GridColumn*> columns() const;
    // Columns shown, in order.
    std::vector<GridColumn*> visibleColumns() const;
    // Whether a column is shown (visible, and in a banded view its band visible too).
    virtual bool columnShown(const GridColumn& column) const { return column.visible(); }
    int indexOf(const GridColumn* column) const;

    // --- options
    // Cells can be edited only when the grid is not read-only (the default is read-only).
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    // The row indicator at the left, marking the current record.
    bool indicator() const { return indicator_; }
    void setIndicator(bool on);
    // Several rows can be selected (Shift and Ctrl with the mouse or the keys); off by default.
    bool multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void setMultiSelect(bool on);
    const GridStyleSheet* gridStyleSheet() const { return styleSheet_ ? &*styleSheet_ : nullptr; }
    void setGridStyleSheet(std::optional<GridStyleSheet> sheet);

    // --- handlers, run inside the application's guard
    std::function<void(GridColumn&)> onTitleClick;
    std::function<void()> onDblClick;
    // Runs for every cell drawn; may change its colours.
    std::function<void(GridDrawCell&)> onDrawCell;

    // --- rows
    // View row of the current record, -1 when none.
    int currentRow() const;
    int dataRow(int viewRow) const { return model_->dataRow(viewRow); }
    int viewRow(int dataRow) const { return model_->viewRow(dataRow); }
    int rowCount() const { return model_->rowCount(); }
    // Value of a field at a view row.
    QVariant value(int viewRow, const QString& fieldName) const;
    // Display text of a cell as the grid shows it.
    QString text(int viewRow, int column) const;
    // Reads every row of the dataset into the grid.
    void fetchAllRows() { model_->fetchAllRows(); }
    // Puts the selected rows (the current row when none is selected) on the clipboard as the grid
    // shows them, as text and as an HTML table, under a line of the shown columns' titles (Ctrl+C).
    void copySelectedRows() const;
    GridModel* gridModel() const { return model_; }

    // --- used by the model
    // Colours of a cell: the style sheet, then the drawing handler.
    void drawCell(GridDrawCell& cell, int viewRow, int column) const;
    // Whether a cell is drawn as selected.
    virtual bool cellSelected(int viewRow, int column) const = 0;
    // The dataset's fields changed (a grid with columns made from the fields remakes them).
    virtual void datasetLayoutChanged() {}
    void columnChanged(GridColumn& column, ColumnChange what);

protected:
    // Column whose cell the current row starts on when the dataset moves.
    virtual int preferredColumn() const;
    virtual void columnsRebuilt() {}
    virtual void columnSettingChanged(GridColumn& column, ColumnChange what);
    virtual void titleClicked(GridColumn& column);
    // Runs a user's handler in the application's guard; false when it did not complete.
    static bool runGuarded(const std::function<void()>& handler);

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void applyColumnLayout();
    void followDataset();

private:
    // Width of a column of default width: its title and a whole value of its field's type fit.
    int fittedWidth(int index) const;
    void fitWidth(int index);
    // Fits the columns of default width whose field's type changed (the dataset opened).
    void fitToFields();
    // What fitToFields last checked: the dataset and its fields generation; unchecked after a
    // change of columns.
    bool fitUnchecked_ = true;
    const db::Dataset* fitCheckedIn_ = nullptr;
    quint64 fitCheckedGeneration_ = 0;
    void commitPendingEdits();
    void updateFetchBatch();

    GridModel* model_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool readOnly_ = true;
    bool indicator_ = false;
    std::optional<GridStyleSheet> styleSheet_;
    bool following_ = false;
    bool applyingLayout_ = false;
};

}  // namespace ui
