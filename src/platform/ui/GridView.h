#pragma once

#include "platform/ui/GridBase.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

class GridControl;

// The table view of the grid pack: whole-row selection with a focused column, centred headers on
// request, per-column sort order with sorting on the client when a header is clicked, footer
// summaries, check-box columns, a style sheet and a group-by box. Placed in a GridControl, the
// control shows its group-by box and footer around it.
class GridTableView : public GridBase {
    Q_OBJECT
public:
    // A GridControl as parent takes the view as its view.
    explicit GridTableView(QWidget* parent = nullptr);

    GridControl* control() const;

    // --- options
    // Every column's header centred, also of columns added later.
    bool headersCentred() const { return headersCentred_; }
    void setHeadersCentred(bool on);
    bool groupByBox() const { return groupByBox_; }
    void setGroupByBox(bool on);
    bool footerVisible() const { return footer_; }
    void setFooterVisible(bool on);
    // What the footer's summaries are ("Total"), shown at the footer's left under the first column
    // without a summary of its own.
    const QString& footerCaption() const { return footerCaption_; }
    void setFooterCaption(const QString& caption);
    // A click on a header sorts the rows in the view by that column (the default); Shift adds the
    // column to the columns already sorted. Sorting reads every row.
    bool columnSorting() const { return columnSorting_; }
    void setColumnSorting(bool on) { columnSorting_ = on; }

    // The columns share the view's width instead of keeping their own widths.
    bool columnAutoWidth() const { return autoWidth_; }
    void setColumnAutoWidth(bool on);
    // Each column as wide as its title, the texts of the rows read and its footer's summary.
    void applyBestFit();

    GridColumn* focusedColumn() const;
    void setFocusedColumn(GridColumn* column);

    // --- footer: the column's summary over every row of the dataset (reads all rows)
    QVariant footerValue(int column) const;
    // The summary formatted with the column's footer format.
    QString footerText(int column) const;

    // --- sorting
    // Columns sorted, first key first.
    std::vector<GridColumn*> sortedColumns() const { return sorted_; }
    void clearSorting();

    // Dataset rows in the order the view shows them (reads every row).
    std::vector<int> rowsInViewOrder();

    bool cellSelected(int viewRow, int column) const override;

signals:
    void footerChanged();
    void decorationChanged();

protected:
    void titleClicked(GridColumn& column) override;
    void columnSettingChanged(GridColumn& column, ColumnChange what) override;
    void columnsRebuilt() override;
    int preferredColumn() const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applySorting();
    void computeFooter() const;

    bool headersCentred_ = false;
    bool groupByBox_ = true;
    bool footer_ = false;
    QString footerCaption_;
    bool columnSorting_ = true;
    bool autoWidth_ = false;
    bool sorting_ = false;
    int focused_ = -1;
    std::vector<GridColumn*> sorted_;
    mutable bool footerValid_ = false;
    mutable std::vector<QVariant> footerValues_;
};

// A band of a banded view: a caption above a group of columns.
struct GridBand {
    QString caption;
    bool visible = true;
};

// The banded table view: columns belong to bands whose captions stand above them. A column of a
// hidden band is hidden too.
class GridBandedTableView : public GridTableView {
    Q_OBJECT
public:
    explicit GridBandedTableView(QWidget* parent = nullptr);

    int addBand(const QString& caption);
    int bandCount() const { return int(bands_.size()); }
    const GridBand& band(int index) const { return bands_.at(size_t(index)); }
    void setBandCaption(int index, const QString& caption);
    void setBandVisible(int index, bool visible);

    bool columnShown(const GridColumn& column) const override;

protected:
    void columnSettingChanged(GridColumn& column, ColumnChange what) override;

private:
    std::vector<GridBand> bands_;
};

// The grid pack's grid: the container of one view, with the view's group-by box above it, band
// captions for a banded view and the footer below it.
class GridControl : public QWidget {
    Q_OBJECT
public:
    explicit GridControl(QWidget* parent = nullptr);
    ~GridControl() override;

    GridTableView* view() const { return view_; }
    // Takes the view into the control (the control becomes its parent).
    void setView(GridTableView* view);

private:
    void updateParts();

    QPointer<GridTableView> view_;
    QWidget* groupBox_;
    QWidget* bands_;
    QWidget* footer_;
};

}  // namespace ui
