/*
 * Handles sorting, selection and footer summaries of the grid views, and draws the bars around
 * them. A sort change reaches columnSettingChanged, which keeps sorted_ in key order, and
 * applySorting hands the keys to the model. Summaries are computed on demand and cached;
 * footerChanged merely asks the footer bar to repaint, and that paint computes them afresh.
 * GridControl stacks the group-by box, band bar, view and footer bar. The bars read the column
 * positions while painting, so setView ties them to the header and scroll bar signals.
 */
#include "platform/ui/GridView.h"

#include "platform/db/Dataset.h"
#include "platform/ui/ControlKind.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

// ---------------------------------------------------------------- GridTableView

GridTableView::GridTableView(QWidget* parent) : GridBase(parent) {
    setControlKind(this, ControlKind::GridPackGrid);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Marks the cached summaries stale without computing them, so several refreshes in a row cost
    // one computation at the next footerValue call.
    connect(gridModel(), &GridModel::rowsRefreshed, this, [this] {
        footerValid_ = false;
        emit footerChanged();
    });
    // While this constructor runs, qobject_cast still sees a plain GridTableView, so the control's
    // updateParts keeps the band bar hidden even for a banded view.
    if (auto* c = qobject_cast<GridControl*>(parent)) c->setView(this);
}

// Null when the view stands in a parent that is not a GridControl.
GridControl* GridTableView::control() const {
    return qobject_cast<GridControl*>(parentWidget());
}

// Switching off gives every column a left-aligned header, whatever alignment it had before
// centring.
void GridTableView::setHeadersCentred(bool on) {
    headersCentred_ = on;
    for (GridColumn* c : columns())
        c->setHeaderAlignment(on ? Qt::Alignment(Qt::AlignCenter) : Qt::AlignLeft | Qt::AlignVCenter);
}

// With the option off, rebuilt columns keep the header alignment they came with.
void GridTableView::columnsRebuilt() {
    if (!headersCentred_) return;
    for (GridColumn* c : columns())
        if (c->headerAlignment() != Qt::AlignCenter) c->headerAlignment_ = Qt::AlignCenter;
}

void GridTableView::setGroupByBox(bool on) {
    groupByBox_ = on;
    emit decorationChanged();
}

void GridTableView::setFooterVisible(bool on) {
    footer_ = on;
    emit decorationChanged();
}

void GridTableView::setFooterCaption(const QString& caption) {
    footerCaption_ = caption;
    emit decorationChanged();
}

void GridTableView::setColumnAutoWidth(bool on) {
    autoWidth_ = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void GridTableView::applyBestFit() {
    // Stretched sections take their width from the view and ignore widths set by code, so the
    // header must be interactive again before columns are fitted.
    if (autoWidth_) setColumnAutoWidth(false);
    resizeColumnsToContents();
    if (!footer_) return;
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).footerKind() == SummaryKind::None) continue;
        // Fitting to contents measures titles and cells but not the footer, so summaries are
        // measured here, with 12 pixels to spare. A 50-pixel text widens a 40-pixel column to 62
        // and leaves an 80-pixel one alone.
        const int wide = fontMetrics().horizontalAdvance(footerText(c)) + 12;
        if (columnWidth(c) < wide) setColumnWidth(c, wide);
    }
}

// The column does not matter, as rows are selected whole. Without multi-selection the current row
// alone decides, not the selection model.
bool GridTableView::cellSelected(int viewRow, int) const {
    if (multiSelect()) return selectionModel()->isRowSelected(viewRow, QModelIndex());
    const QModelIndex current = currentIndex();
    return current.isValid() && current.row() == viewRow;
}

// With no current cell the remembered column answers, checked against the column count because
// columns may have gone since it was stored.
GridColumn* GridTableView::focusedColumn() const {
    const QModelIndex current = currentIndex();
    const int c = current.isValid() ? current.column() : focused_;
    return c >= 0 && c < columnCount() ? &column(c) : nullptr;
}

void GridTableView::setFocusedColumn(GridColumn* col) {
    const int c = indexOf(col);
    if (c < 0) return;
    // Remembered even when there is no current row, so that preferredColumn can use it later.
    focused_ = c;
    const QModelIndex current = currentIndex();
    // Moves within the current row and selects that whole row again; in a multiple selection the
    // other rows are dropped.
    if (current.isValid() && current.column() != c)
        selectionModel()->setCurrentIndex(model()->index(current.row(), c),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Asks the virtual columnShown, so a remembered column in a hidden band is passed over and the
// base class chooses.
int GridTableView::preferredColumn() const {
    if (focused_ >= 0 && focused_ < columnCount() && columnShown(column(focused_))) return focused_;
    return GridBase::preferredColumn();
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // An invalid current index, as when the rows go away, leaves the remembered column in place.
    if (current.isValid()) focused_ = current.column();
    GridBase::currentChanged(current, previous);
}

// ---------------------------------------------------------------- sorting

void GridTableView::titleClicked(GridColumn& col) {
    if (columnSorting_) {
        runGuarded([&] {
            // An unsorted or descending column becomes ascending and an ascending one descending;
            // clicks alone do not bring the clicked column back to unsorted.
            const SortOrder next =
                col.sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
            // Holds back applySorting in columnSettingChanged, so changing several columns sorts
            // the rows once, at the end.
            sorting_ = true;
            if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier)) {
                // Loops over a copy because resetting a column's order erases it from sorted_ in
                // columnSettingChanged.
                for (GridColumn* c : std::vector<GridColumn*>(sorted_))
                    if (c != &col) c->setSortOrder(SortOrder::None);
            }
            col.setSortOrder(next);
            sorting_ = false;
            applySorting();
        });
        // Needed when the guarded steps stop before their own reset: a flag left set would keep
        // later sort changes from being applied.
        sorting_ = false;
    }
    GridBase::titleClicked(col);
}

// Ends with an empty key list, which puts the rows back in the dataset's order.
void GridTableView::clearSorting() {
    sorting_ = true;
    for (GridColumn* c : std::vector<GridColumn*>(sorted_)) c->setSortOrder(SortOrder::None);
    sorting_ = false;
    applySorting();
}

// The header has one sort indicator, so it marks the first key. Column 2 ascending, then column 5
// descending, gives the keys {2, true}, {5, false} and an upward-sorted mark on column 2.
void GridTableView::applySorting() {
    std::vector<GridSortKey> keys;
    for (GridColumn* c : sorted_) keys.push_back({c->index(), c->sortOrder() == SortOrder::Ascending});
    QHeaderView* titles = horizontalHeader();
    titles->setSortIndicatorShown(!sorted_.empty());
    if (!sorted_.empty())
        titles->setSortIndicator(
            sorted_.front()->index(),
            sorted_.front()->sortOrder() == SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    gridModel()->setSortKeys(std::move(keys));
}

void GridTableView::columnSettingChanged(GridColumn& col, ColumnChange what) {
    switch (what) {
        case ColumnChange::Sort:
            // Erasing before appending makes the changed column the last key: with A and B sorted,
            // a new direction for A gives B, A.
            sorted_.erase(std::remove(sorted_.begin(), sorted_.end(), &col), sorted_.end());
            if (col.sortOrder() != SortOrder::None) sorted_.push_back(&col);
            if (!sorting_) applySorting();
            break;
        case ColumnChange::Footer:
        // A rebound column sums another field, so its cached summary is stale too.
        case ColumnChange::Binding:
            footerValid_ = false;
            emit footerChanged();
            break;
        default:
            emit decorationChanged();
            break;
    }
}

std::vector<int> GridTableView::rowsInViewOrder() {
    // The rows shown so far may be just the first batches; without this the result would stop at
    // them.
    fetchAllRows();
    std::vector<int> rows;
    for (int v = 0; v < rowCount(); ++v) rows.push_back(dataRow(v));
    return rows;
}

// ---------------------------------------------------------------- footer

void GridTableView::computeFooter() const {
    // One slot per column, also when nothing is computed; an invalid value means no summary and
    // gives an empty footer text.
    footerValues_.assign(size_t(columnCount()), QVariant());
    db::Dataset* ds = gridModel()->dataSet();
    bool any = false;
    for (int c = 0; c < columnCount(); ++c) any |= column(c).footerKind() != SummaryKind::None;
    // Leaves before fetchAll when no column has a summary, so a large result is still read batch
    // by batch.
    if (!ds || !any) {
        footerValid_ = true;
        return;
    }
    ds->fetchAll();
    // A record being inserted is not among the rows read, yet it shows as a row, so it counts as
    // one.
    const int rows = ds->rowsRead() + (ds->state() == db::DatasetState::Insert ? 1 : 0);
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& col = column(c);
        if (col.footerKind() == SummaryKind::Count) {
            footerValues_[size_t(c)] = rows;
        } else if (col.footerKind() == SummaryKind::Sum) {
            const int f = gridModel()->fieldIndex(c);
            double sum = 0;
            // An unbound column has field index -1, skips the loop and sums to 0. Nulls and values
            // that cannot be converted add nothing: 10, null and 2.5 give 12.5.
            for (int r = 0; f >= 0 && r < rows; ++r) {
                const QVariant v = ds->rowValue(r, f);
                if (db::isNull(v)) continue;
                try {
                    sum += db::variantToFloat(v);
                } catch (const db::ConversionError&) {
                }
            }
            footerValues_[size_t(c)] = sum;
        }
    }
    // Set last, so an exception on the way leaves the summaries stale and the next request
    // computes them again.
    footerValid_ = true;
}

// The first call after a change may read the whole dataset. A column out of range gives an invalid
// value.
QVariant GridTableView::footerValue(int column) const {
    if (!footerValid_) computeFooter();
    return column >= 0 && column < int(footerValues_.size()) ? footerValues_[size_t(column)] : QVariant();
}

QString GridTableView::footerText(int col) const {
    const QVariant v = footerValue(col);
    // Also covers a column out of range, before column(col) is asked for its format.
    if (!v.isValid()) return QString();
    const QString& format = column(col).footerFormat();
    if (format.isEmpty()) return db::floatToText(v.toDouble());
    return db::formatFloat(format, v.toDouble());
}

// ---------------------------------------------------------------- GridBandedTableView

GridBandedTableView::GridBandedTableView(QWidget* parent) : GridTableView(parent) {
    emit decorationChanged();  // a control that took the view while it was being made shows its bands now
}

// Returns the number by which columns refer to the band. Bands are only appended, so the number
// stays good for the view's lifetime.
int GridBandedTableView::addBand(const QString& caption) {
    bands_.push_back(GridBand{caption, true});
    emit decorationChanged();
    return int(bands_.size()) - 1;
}

void GridBandedTableView::setBandCaption(int index, const QString& caption) {
    // An index out of range throws std::out_of_range before anything changes or is signalled.
    bands_.at(size_t(index)).caption = caption;
    emit decorationChanged();
}

void GridBandedTableView::setBandVisible(int index, bool visible) {
    // Set before the layout is applied, since columnShown reads this flag.
    bands_.at(size_t(index)).visible = visible;
    applyColumnLayout();
    emit decorationChanged();
}

// The column's own visibility comes first. A band number below 0 or past the last band counts as
// no band, so such a column is not hidden by any band.
bool GridBandedTableView::columnShown(const GridColumn& col) const {
    if (!col.visible()) return false;
    const int b = col.band();
    return b < 0 || b >= bandCount() || bands_[size_t(b)].visible;
}

void GridBandedTableView::columnSettingChanged(GridColumn& col, ColumnChange what) {
    // Moving a column into or out of a hidden band changes whether it is shown; the base class
    // then signals the repaint of the band bar.
    if (what == ColumnChange::Band) applyColumnLayout();
    GridTableView::columnSettingChanged(col, what);
}

// ---------------------------------------------------------------- GridControl and its parts

namespace {

// Fills the rectangle with one part of the sheet, chosen by member pointer, and leaves the pen and
// font set for the text the caller draws next. A missing sheet or an invalid colour falls back to
// the button colours of the palette.
void fillStyle(QPainter& p, const QRect& r, const GridStyleSheet* sheet, GridStyle GridStyleSheet::*slot,
               const QPalette& palette) {
    const GridStyle* s = sheet ? &(sheet->*slot) : nullptr;
    p.fillRect(r, s && s->color.isValid() ? s->color : palette.color(QPalette::Button));
    p.setPen(s && s->textColor.isValid() ? s->textColor : palette.color(QPalette::ButtonText));
    if (s && s->font) p.setFont(*s->font);
}

// Left edge and width, in the control's coordinates, of a view's column.
QRect columnRect(const GridTableView* view, int column, int height) {
    // The column position is relative to the viewport and already includes scrolling. With the
    // view at 0, the viewport at 20 and a column at -30, the left edge is -10.
    const int x = view->x() + view->viewport()->x() + view->columnViewportPosition(column);
    return QRect(x, 0, view->columnWidth(column), height);
}

// Paints the hint strip above the view; with no view it uses the palette alone.
class GroupByBox : public QWidget {
public:
    explicit GroupByBox(GridControl* control) : QWidget(control), control_(control) {
        setFixedHeight(fontMetrics().height() + 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const GridTableView* view = control_->view();
        fillStyle(p, rect(), view ? view->gridStyleSheet() : nullptr, &GridStyleSheet::groupByBox, palette());
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Drag a column header here to group by that column"));
    }

private:
    GridControl* control_;
};

// Paints band captions over the columns they cover, working from the header's visual order at each
// paint.
class BandBar : public QWidget {
public:
    explicit BandBar(GridControl* control) : QWidget(control), control_(control) {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* view = qobject_cast<GridBandedTableView*>(control_->view());
        if (!view) return;
        QPainter p(this);
        const GridStyleSheet* sheet = view->gridStyleSheet();
        fillStyle(p, rect(), sheet, &GridStyleSheet::bandHeader, palette());
        // Each run of neighbouring columns of one band gets its caption.
        int runBand = -1;
        QRect run;
        auto flush = [&] {
            // Columns without a band keep the plain background, and the first call finds no run
            // yet.
            if (runBand < 0 || run.isEmpty()) return;
            fillStyle(p, run, sheet, &GridStyleSheet::bandHeader, palette());
            // One pixel less in width and height, because the outline is drawn just outside the
            // rectangle's right and bottom edges.
            p.drawRect(run.adjusted(0, 0, -1, -1));
            p.drawText(run, Qt::AlignCenter, view->band(runBand).caption);
        };
        for (int v = 0; v < view->horizontalHeader()->count(); ++v) {
            // Goes by position on screen, so a band whose columns are separated gets several
            // captions: bands 0, 0, 1, 0 give three runs.
            const int c = view->horizontalHeader()->logicalIndex(v);
            // Hidden columns are skipped before the band is compared, so they do not split a run.
            if (c < 0 || c >= view->columnCount() || !view->columnShown(view->column(c))) continue;
            const int band = view->column(c).band();
            // From the control's coordinates to the bar's own.
            const QRect r = columnRect(view, c, height()).translated(-x(), 0);
            if (band == runBand) {
                run = run.united(r);
            } else {
                flush();
                runBand = band;
                run = r;
            }
        }
        // No later column ends the last run, so it is drawn here.
        flush();
    }

private:
    GridControl* control_;
};

// Paints the caption and the summaries under their columns; the first paint after a change is what
// computes the summaries.
class FooterBar : public QWidget {
public:
    explicit FooterBar(GridControl* control) : QWidget(control), control_(control) {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const GridTableView* view = control_->view();
        if (!view) return;
        QPainter p(this);
        fillStyle(p, rect(), view->gridStyleSheet(), &GridStyleSheet::footer, palette());
        if (!view->footerCaption().isEmpty()) {
            // Under the first column shown, unless that column has a summary of its own.
            for (int v = 0; v < view->horizontalHeader()->count(); ++v) {
                const int c = view->horizontalHeader()->logicalIndex(v);
                if (c < 0 || c >= view->columnCount() || view->isColumnHidden(c)) continue;
                if (view->column(c).footerKind() == SummaryKind::None) {
                    const QRect r = columnRect(view, c, height()).translated(-x(), 0).adjusted(3, 1, -3, -1);
                    p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), view->footerCaption());
                }
                // Only the first shown column is considered, whether or not the caption was drawn
                // there.
                break;
            }
        }
        for (int c = 0; c < view->columnCount(); ++c) {
            const GridColumn& col = view->column(c);
            if (col.footerKind() == SummaryKind::None || view->isColumnHidden(c)) continue;
            QString text;
            // Computing a summary can read the dataset and fail; an exception must not leave a
            // paint handler, so the cell shows a question mark.
            try {
                text = view->footerText(c);
            } catch (const std::exception&) {
                text = QStringLiteral("?");
            }
            const QRect r = columnRect(view, c, height()).translated(-x(), 0).adjusted(2, 1, -3, -1);
            // Just the horizontal part of the column's alignment counts; a column without one is
            // right-aligned.
            const Qt::Alignment align = col.alignment() != Qt::Alignment() ? col.alignment() : Qt::AlignRight;
            p.drawText(r, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text);
        }
    }

private:
    GridControl* control_;
};

}  // namespace

// The three bars take layout places 0 to 2, and a view is later inserted at 2, above the footer.
// Without a view, updateParts hides them all.
GridControl::GridControl(QWidget* parent)
    : QWidget(parent),
      groupBox_(new GroupByBox(this)),
      bands_(new BandBar(this)),
      footer_(new FooterBar(this)) {
    setControlKind(this, ControlKind::GridPackGrid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupBox_);
    layout->addWidget(bands_);
    layout->addWidget(footer_);
    updateParts();
}

// The view pointer clears itself when the view is destroyed elsewhere, and deleting null does
// nothing.
GridControl::~GridControl() {
    delete view_.data();  // before the parts that follow it
}

// Replaces the current view, which is then deleted, so callers must not keep using it. Null leaves
// the control empty.
void GridControl::setView(GridTableView* view) {
    if (view == view_) return;
    if (view_) {
        // The old view lives on until the event loop deletes it, so its signals are cut first. The
        // footer bar is listed apart because footerChanged is connected to it directly. A sender
        // connected below must also appear here.
        for (QObject* sender : std::initializer_list<QObject*>{
                 view_, view_->horizontalHeader(), view_->horizontalScrollBar(), view_->gridModel()}) {
            disconnect(sender, nullptr, this, nullptr);
            disconnect(sender, nullptr, footer_, nullptr);
        }
        view_->deleteLater();
    }
    view_ = view;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (view_) {
        // A view constructed with this control as parent is already its child.
        if (view_->parentWidget() != this) view_->setParent(this);
        // Place 2 is between the band bar and the footer; the stretch of 1 gives the view the
        // height that the fixed-height bars leave.
        layout->insertWidget(2, view_, 1);
        setFocusProxy(view_);
        // Both bars draw at column positions, so whatever resizes, moves or scrolls columns must
        // repaint them.
        auto repaint = [this] {
            bands_->update();
            footer_->update();
        };
        connect(view_, &GridTableView::decorationChanged, this, &GridControl::updateParts);
        connect(view_, &GridTableView::footerChanged, footer_, qOverload<>(&QWidget::update));
        QHeaderView* titles = view_->horizontalHeader();
        connect(titles, &QHeaderView::sectionResized, this, repaint);
        connect(titles, &QHeaderView::sectionMoved, this, repaint);
        connect(titles, &QHeaderView::geometriesChanged, this, repaint);
        connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(view_->gridModel(), &QAbstractItemModel::modelReset, this, repaint);
    }
    updateParts();
}

// Safe to call at any time, also without a view. The band bar depends on the view's type, not on
// whether it has bands. The updates at the end serve changes that leave visibility as it was, such
// as a new caption.
void GridControl::updateParts() {
    groupBox_->setVisible(view_ && view_->groupByBox());
    bands_->setVisible(qobject_cast<GridBandedTableView*>(view_) != nullptr);
    footer_->setVisible(view_ && view_->footerVisible());
    bands_->update();
    footer_->update();
    groupBox_->update();
}

}  // namespace ui
