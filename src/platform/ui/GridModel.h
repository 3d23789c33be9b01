#pragma once

#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <optional>
#include <vector>

namespace ui {

class GridBase;
class GridColumn;

// A cell about to be drawn, as a grid's drawing handler sees it: the handler may change the
// colours. `row` is the dataset row (0-based) the cell shows.
struct GridDrawCell {
    db::Dataset* dataset = nullptr;
    int row = -1;
    GridColumn* column = nullptr;
    bool selected = false;
    QColor textColor;   // font colour; invalid leaves the grid's own
    QColor background;  // invalid leaves the grid's own
    std::optional<QFont> font;

    // Value of a field of the cell's row (hidden columns included). Null when there is none.
    QVariant value(const QString& fieldName) const;
};

// A sort key of a grid's rows: a column and its direction.
struct GridSortKey {
    int column;
    bool ascending;
};

// Qt table model over a data source: one row per record of the dataset, one column per grid
// column. Rows are read from the dataset a batch at a time as the view asks for them, so a large
// result shows its first screen at once. Rows are counted in the dataset's order, except while the
// rows are sorted in the view (all rows are read then).
class GridModel : public QAbstractTableModel, public db::DataLink {
    Q_OBJECT
public:
    explicit GridModel(GridBase* grid);
    ~GridModel() override;

    db::DataSource* dataSource() const { return source_; }
    void setDataSource(db::DataSource* source);
    // Leaves the data source without redisplaying (the grid is going away).
    void detach();
    // The dataset shown: the source's dataset while it is open and the source enabled, else null.
    db::Dataset* dataSet() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Rows read per fetch (about one screen).
    void setFetchBatch(int rows) { batch_ = rows < 1 ? 1 : rows; }
    // Reads every remaining row and shows it.
    void fetchAllRows();

    // Dataset row shown at a view row and back; -1 when none.
    int dataRow(int viewRow) const;
    int viewRow(int dataRow) const;
    // View row of the dataset's current record, -1 when there is none.
    int currentViewRow() const;

    // Value and display text (with the field's display format) of a column at a dataset row.
    QVariant value(int dataRow, int column) const;
    QString displayText(int dataRow, int column) const;
    // Dataset field index that a column shows, -1 when unbound.
    int fieldIndex(int column) const;

    // Sorts the rows in the view by the keys (reading all rows); no keys restores the dataset's order.
    void setSortKeys(std::vector<GridSortKey> keys);
    bool sorted() const { return !keys_.empty(); }

    // True while the model adds, removes or replaces rows: a current row that Qt moves meanwhile is
    // not the user's doing.
    bool changingRows() const { return changing_ > 0; }

    // The grid's columns were added, removed or rebound.
    void columnsChanged();
    // Colours or selection changed: recompute what cells look like.
    void appearanceChanged();

    void dataEvent(db::DataEvent event, db::Field* field, int row) override;
    void dataSourceDestroyed(db::DataSource*) override { source_ = nullptr; }

signals:
    // The dataset's current record may have moved: the view follows it.
    void currentRecordMoved();
    // Rows were added, removed or changed (footer summaries follow).
    void rowsRefreshed();
    // The dataset is about to post: pending cell editors write their text.
    void commitPendingEdits();
    void rowsSorted();

private:
    struct Cell;
    void resolveFields();
    static int rowsAvailable(db::Dataset* ds);
    void showRows(int wanted);
    void setShownCount(int wanted);
    void readUpToCurrent(db::Dataset* ds, int wanted);
    void replaceRows();
    void redisplay();
    int sortAllRows(db::Dataset* ds);
    void rowInserted(int row);
    void rowDeleted(int row);
    void rowChanged(int row);
    void rowsMoved();
    void buildOrder();
    const Cell& cell(int viewRow, int column) const;
    void reportLater(std::exception_ptr error) const;
    bool cellEditable(int column) const;
    static QString fieldText(db::Dataset* ds, int field, int dataRow);
    static Qt::Alignment defaultAlignment(db::Dataset* ds, int field);
    void setAlignment(QModelRoleData& d, int column, Qt::Alignment alignment) const;

    GridBase* grid_;
    db::DataSource* source_ = nullptr;
    std::vector<int> fieldIndex_;
    // Rows the view shows: the dataset's first rows (a record being inserted counted where it
    // stands), or all of them in the sorted order.
    int count_ = 0;
    int batch_ = 32;
    std::vector<GridSortKey> keys_;
    std::vector<int> order_;    // view row -> dataset row while sorted
    std::vector<int> inverse_;  // dataset row -> view row while sorted

    struct Cell {
        int row = -1;
        int column = -1;
        unsigned generation = 0;
        QVariant text;
        QVariant background;
        QVariant font;
    };
    mutable Cell cache_;
    // The alignment value last given for each column's cells.
    struct AlignmentValue {
        Qt::Alignment alignment;
        QVariant value;
        bool made = false;
    };
    mutable std::vector<AlignmentValue> alignments_;
    unsigned generation_ = 1;
    mutable bool errorReported_ = false;
    int changing_ = 0;
};

}  // namespace ui
