/*
 * Keeps a table view and a dataset on the same record and column list. The model reports record
 * moves, refreshed rows and resets through signals wired in the constructor; followDataset moves
 * the view's current cell, while currentChanged carries a user's move back to the dataset, posting
 * a pending edit first. The flag following_ stops these two from answering each other, and
 * applyingLayout_ tells widths set here from widths dragged by the user. Columns live in columns_,
 * whose order gives the header's logical indexes, so a change to the list is followed by
 * columnsRebuilt and then by the model's columnsChanged.
 */
#include "platform/ui/GridBase.h"

#include "platform/db/Dataset.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListExport.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace {

// Draws selected cells in the colours the model gives them (the style sheet's selection, or what a
// drawing handler chose) instead of the palette's highlight.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class puts the foreground role into the palette's Text colour, but styles paint a
    // selected item with Highlight and HighlightedText, so the model's colours are copied there.
    // Unselected cells keep what the base class prepared.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected)) return;
        const QVariant fg = index.data(Qt::ForegroundRole);
        const QVariant bg = index.data(Qt::BackgroundRole);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            // An unset or invalid colour leaves the palette's own, so a cell may override just its
            // text or just its background.
            if (fg.canConvert<QColor>() && fg.value<QColor>().isValid())
                option->palette.setColor(group, QPalette::HighlightedText, fg.value<QColor>());
            if (bg.canConvert<QColor>() && bg.value<QColor>().isValid())
                option->palette.setColor(group, QPalette::Highlight, bg.value<QColor>());
        }
    }
};

// Headers whose size hint is worked out once rather than from the captions' text on every layout
// of the view: the titles' height changes only with their texts and fonts, the indicator's width
// is fixed.
class GridHeaderView : public QHeaderView {
public:
    explicit GridHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        // A default QSize is invalid (-1 by -1), which is the mark sizeHint takes for "measure
        // again".
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { hint_ = QSize(); });
    }

    void setModel(QAbstractItemModel* model) override {
        QHeaderView::setModel(model);
        hint_ = QSize();
        if (model)
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
                // The model reports both headers through one signal; a change to the row titles
                // need not cost a new measurement of the column titles.
                if (o == orientation()) hint_ = QSize();
            });
    }

    QSize sizeHint() const override {
        // The vertical header never measures text: its width is the minimum that setFixedWidth
        // gave it in the grid's constructor.
        if (orientation() == Qt::Vertical) return QSize(minimumWidth(), defaultSectionSize());
        if (!hint_.isValid()) hint_ = QHeaderView::sizeHint();
        return hint_;
    }

    // Width a section needs for its title, margins and sort indicator included.
    int titleWidth(int logical) const { return sectionSizeFromContents(logical).width(); }

protected:
    void changeEvent(QEvent* event) override {
        // The hint is dropped before the base class handles the event, so that a layout started
        // from there already measures with the new font or style.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QSize hint_;
};

// Display text of a whole value of a field's type, where the type gives the text a width of its own:
// a date with its time.
QString widestText(const db::Field& field) {
    // An empty result tells fittedWidth that the title and the default width alone decide.
    if (field.dataType() != db::FieldType::DateTime) return QString();
    // Month, day, hour, minute and second all have two digits here, so even a format without
    // leading zeros yields its full number of digits.
    const QDateTime sample = db::makeDateTime(QDate(2000, 12, 28), QTime(23, 58, 58));
    return field.displayFormat().isEmpty() ? db::dateTimeToText(sample)
                                           : db::formatDateTime(field.displayFormat(), sample);
}

}  // namespace

GridBase::GridBase(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    // fittedWidth casts the horizontal header to GridHeaderView without a check, so a header of
    // another class must not replace this one.
    setHorizontalHeader(new GridHeaderView(Qt::Horizontal, this));
    setVerticalHeader(new GridHeaderView(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The text height plus 5 pixels: a font 16 pixels high gives rows of 21. setGridStyleSheet
    // repeats this formula when the font changes.
    rows->setDefaultSectionSize(fontMetrics().height() + 5);
    rows->setFixedWidth(14);
    rows->setVisible(false);
    rows->setSectionsClickable(false);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setDefaultSectionSize(GridColumn::kDefaultWidth);
    // Without this the header would widen narrow columns to the style's minimum section size.
    titles->setMinimumSectionSize(0);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < columnCount()) titleClicked(column(logical));
    });
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a section also arrives here, as a resize to 0. Skipping it keeps the column's
        // width: one of 80 that is hidden still has 80 in width_.
        if (applyingLayout_ || size <= 0 || logical >= columnCount()) return;
        GridColumn& resized = *columns_[size_t(logical)];
        resized.width_ = size;
        // From now on the column counts as sized by hand, and neither applyColumnLayout nor
        // fitToFields fits it again.
        resized.defaultWidth_ = false;
    });

    connect(model_, &GridModel::rowsRefreshed, this, &GridBase::fitToFields);
    connect(model_, &GridModel::currentRecordMoved, this, &GridBase::followDataset);
    connect(model_, &GridModel::commitPendingEdits, this, &GridBase::commitPendingEdits);
    // Connected after setModel, so the view and its headers, which connected there, have handled
    // the reset and rebuilt their sections before the widths are applied.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridBase::applyColumnLayout);
}

// The model is a child object, deleted by the QObject base after columns_ is already gone, so it
// outlives the columns for a moment.
GridBase::~GridBase() {
    // The model leaves the data source before the columns it reads go away.
    model_->detach();
}

void GridBase::setDataSource(db::DataSource* source) {
    model_->setDataSource(source);
}

db::Dataset* GridBase::dataSet() const {
    return dataSource() ? dataSource()->dataSet() : nullptr;
}

bool GridBase::runGuarded(const std::function<void()>& handler) {
    return Application::instance().guard(handler);
}

// ---------------------------------------------------------------- columns

GridColumn* GridBase::columnByFieldName(const QString& fieldName) const {
    // Field names match without regard to case, unlike the column names in columnByName. When
    // several columns show the same field, the first one is returned.
    for (const auto& c : columns_)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

GridColumn* GridBase::columnByName(const QString& name) const {
    for (const auto& c : columns_)
        if (c->name() == name) return c.get();
    return nullptr;
}

int GridBase::indexOf(const GridColumn* column) const {
    // Compares addresses, so a column that is not in the list, or a null pointer, gives -1;
    // columnChanged relies on this.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].get() == column) return int(i);
    return -1;
}

GridColumn& GridBase::addColumn(const QString& fieldName, const QString& caption, int width) {
    auto c = std::make_unique<GridColumn>(this);
    c->fieldName_ = fieldName;
    c->caption_ = caption;
    c->width_ = width;
    // Passing the default width explicitly is the same as omitting it: the column is then fitted
    // to its title and field type.
    c->defaultWidth_ = width == GridColumn::kDefaultWidth;
    // The reference outlives the move and later growth of the vector, because the vector holds
    // pointers and the column object itself stays in place.
    GridColumn& added = *c;
    columns_.push_back(std::move(c));
    fitUnchecked_ = true;
    // The descendant's hook runs once the list is final but before the model announces the change,
    // so whatever it derives from the columns is ready by then.
    columnsRebuilt();
    model_->columnsChanged();
    return added;
}

void GridBase::removeColumn(int index) {
    // The index must lie between 0 and columnCount() - 1; it is not checked. The column is
    // destroyed here, so pointers and references to it end with this call.
    fitUnchecked_ = true;
    columns_.erase(columns_.begin() + index);
    columnsRebuilt();
    model_->columnsChanged();
}

void GridBase::clearColumns() {
    fitUnchecked_ = true;
    columns_.clear();
    columnsRebuilt();
    model_->columnsChanged();
}

std::vector<GridColumn*> GridBase::columns() const {
    std::vector<GridColumn*> list;
    for (const auto& c : columns_) list.push_back(c.get());
    return list;
}

std::vector<GridColumn*> GridBase::visibleColumns() const {
    std::vector<GridColumn*> list;
    for (const auto& c : columns_)
        if (columnShown(*c)) list.push_back(c.get());
    return list;
}

void GridBase::applyColumnLayout() {
    applyingLayout_ = true;
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn& c = *columns_[size_t(i)];
        if (c.defaultWidth_) fitWidth(i);
        // Hidden columns get their width too: the header stores it for a hidden section and uses
        // it when the section is shown.
        setColumnWidth(i, c.width());
        setColumnHidden(i, !columnShown(c));
    }
    applyingLayout_ = false;
}

void GridBase::fitWidth(int index) {
    GridColumn& c = *columns_[size_t(index)];
    const db::Field* f = c.field();
    // Remembers the type this width was worked out for, -1 for a column without a field;
    // fitToFields compares against it.
    c.fittedType_ = f ? int(f->dataType()) : -1;
    c.width_ = fittedWidth(index);
    // The flag is restored rather than cleared because applyColumnLayout calls this with it set.
    // Clearing it would make that loop's next setColumnWidth look like a drag and end the column's
    // default width.
    const bool applying = applyingLayout_;
    applyingLayout_ = true;
    setColumnWidth(index, c.width_);
    applyingLayout_ = applying;
}

void GridBase::fitToFields() {
    // Field types change only with the dataset's fields: nothing to do while they and the columns
    // stay as they were at the last check (a value changed, a row posted).
    const db::Dataset* ds = model_->dataSet();
    // Without a dataset the generation counts as 0; the pointer is compared as well, since two
    // datasets may have equal generations.
    const quint64 generation = ds ? ds->fieldsGeneration() : 0;
    if (!fitUnchecked_ && ds == fitCheckedIn_ && generation == fitCheckedGeneration_) return;
    fitUnchecked_ = false;
    fitCheckedIn_ = ds;
    fitCheckedGeneration_ = generation;
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = *columns_[size_t(i)];
        if (!c.defaultWidth_) continue;
        const db::Field* f = c.field();
        // A column bound before its field existed holds -1, so the appearance of a DateTime field
        // refits it. Reopening with the same type leaves the width alone.
        if ((f ? int(f->dataType()) : -1) != c.fittedType_) fitWidth(i);
    }
}

int GridBase::fittedWidth(int index) const {
    const GridColumn& c = *columns_[size_t(index)];
    // The width only grows from here: with a default of 60, a title needing 90 and a sample
    // needing 120 plus the grid line, the result is 121.
    int width = std::max(GridColumn::kDefaultWidth,
                         static_cast<const GridHeaderView*>(horizontalHeader())->titleWidth(index));
    const db::Field* f = c.field();
    const QString sample = f ? widestText(*f) : QString();
    if (!sample.isEmpty()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The style leaves the text out of the item's size unless this feature is set.
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = sample;
        // The grid line is drawn inside the section and takes one pixel from the cell.
        const int grid = showGrid() ? 1 : 0;
        width = std::max(
            width, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + grid);
    }
    return width;
}

void GridBase::columnChanged(GridColumn& column, ColumnChange what) {
    const int i = indexOf(&column);
    // A column can report changes while it is not in the list; there is nothing to update for it
    // then.
    if (i < 0) return;
    fitUnchecked_ = true;
    switch (what) {
        case ColumnChange::Binding:
            model_->columnsChanged();
            break;
        case ColumnChange::Header:
            // Besides repainting the title, this makes GridHeaderView drop its cached hint, since
            // the title's height may have changed.
            emit model_->headerDataChanged(Qt::Horizontal, i, i);
            if (column.defaultWidth_) fitWidth(i);
            break;
        case ColumnChange::Width:
            // Keeps the sectionResized handler from taking this width for a drag.
            applyingLayout_ = true;
            setColumnWidth(i, column.width());
            applyingLayout_ = false;
            break;
        case ColumnChange::Visible:
            setColumnHidden(i, !columnShown(column));
            // The current cell may sit in the column just hidden; followDataset then moves it to
            // the preferred column of the same row.
            followDataset();
            break;
        default:
            break;
    }
    columnSettingChanged(column, what);
}

void GridBase::columnSettingChanged(GridColumn&, ColumnChange) {}

void GridBase::titleClicked(GridColumn& column) {
    if (onTitleClick) runGuarded([&] { onTitleClick(column); });
}

// ---------------------------------------------------------------- options and look

void GridBase::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // A double click is not among the triggers, so it does not open an editor by itself; it goes
    // to onDblClick.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                   QAbstractItemView::SelectedClicked);
    model_->appearanceChanged();
    viewport()->update();
}

void GridBase::setIndicator(bool on) {
    indicator_ = on;
    verticalHeader()->setVisible(on);
}

void GridBase::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void GridBase::setGridStyleSheet(std::optional<GridStyleSheet> sheet) {
    styleSheet_ = std::move(sheet);
    if (styleSheet_) {
        if (styleSheet_->content.font) setFont(*styleSheet_->content.font);
        if (styleSheet_->header.font) horizontalHeader()->setFont(*styleSheet_->header.font);
        if (styleSheet_->content.color.isValid()) {
            QPalette p = viewport()->palette();
            p.setColor(QPalette::Base, styleSheet_->content.color);
            viewport()->setPalette(p);
        }
    }
    // Must come after setFont, as fontMetrics() measures the font in force now.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    model_->appearanceChanged();
    // With no columns the last index would be -1, which is not a valid range for the signal.
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    applyColumnLayout();  // the fonts decide the default widths
    viewport()->update();
}

void GridBase::drawCell(GridDrawCell& cell, int viewRow, int column) const {
    // Set before the handler runs, so onDrawCell can tell selected cells apart; running last, the
    // handler has the final word over the style sheet.
    cell.selected = cellSelected(viewRow, column);
    if (const GridStyleSheet* s = gridStyleSheet()) {
        GridStyle style = s->contentFor(viewRow);
        if (cell.selected) {
            // The inactive style applies when the grid lacks the focus and the sheet defines that
            // style; otherwise the selection looks the same with and without focus.
            const GridStyle& sel = hasFocus() || s->inactive.isEmpty() ? s->selection : s->inactive;
            style.color = sel.color;
            style.textColor = sel.textColor;
            // Both colours are replaced outright, but a selection style without a font keeps the
            // font of the row's content style.
            if (sel.font) style.font = sel.font;
        }
        cell.textColor = style.textColor;
        cell.background = style.color;
        cell.font = style.font;
    }
    if (onDrawCell) onDrawCell(cell);
}

// ---------------------------------------------------------------- rows and the current record

int GridBase::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QVariant GridBase::value(int viewRow, const QString& fieldName) const {
    db::Dataset* ds = model_->dataSet();
    const db::Field* f = ds ? ds->findField(fieldName) : nullptr;
    // View rows and data rows are numbered separately, and rowValue takes the data row; a view row
    // that maps to none gives an invalid value.
    const int row = dataRow(viewRow);
    return f && row >= 0 ? ds->rowValue(row, f->index()) : QVariant();
}

QString GridBase::text(int viewRow, int column) const {
    return model_->displayText(dataRow(viewRow), column);
}

int GridBase::preferredColumn() const {
    for (int i = 0; i < columnCount(); ++i)
        if (columnShown(*columns_[size_t(i)])) return i;
    // With every column hidden the first one still serves, so a current row can exist; -1 means
    // there are no columns at all.
    return columnCount() > 0 ? 0 : -1;
}

// The view's current row follows the dataset's current record.
void GridBase::followDataset() {
    // setCurrentIndex below calls currentChanged, which would otherwise try to move the dataset in
    // turn.
    if (following_) return;
    const int row = model_->currentViewRow();
    const QModelIndex current = currentIndex();
    following_ = true;
    if (row < 0 || columnCount() == 0) {
        if (current.isValid()) selectionModel()->clear();
    } else {
        // The column the user was in is kept while the record changes, unless it no longer exists
        // or is hidden.
        int col = current.isValid() ? current.column() : preferredColumn();
        if (col < 0 || col >= columnCount() || isColumnHidden(col)) col = preferredColumn();
        const QModelIndex target = model_->index(row, col);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        // With whole-row selection the flag extends ClearAndSelect from the one cell to its row.
        if (selectionBehavior() == QAbstractItemView::SelectRows) flags |= QItemSelectionModel::Rows;
        // The rows the user selected around the current one stay selected.
        if (target != current || (!multiSelect() && !selectionModel()->isSelected(target)))
            selectionModel()->setCurrentIndex(target, flags);
        scrollTo(target);
    }
    following_ = false;
    model_->appearanceChanged();
    viewport()->update();
}

// Qt repaints the whole viewport for a range of changed cells; a changed row (a record edited,
// posted or cancelled) repaints only its own cells.
void GridBase::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
    // Only a range within one row and wider than one cell is split: row 4, columns 0 to 5, becomes
    // six calls. Single cells, ranges over several rows and invalid indexes go to the base class
    // as they are.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.row() != bottomRight.row() ||
        topLeft.column() >= bottomRight.column())
        return QTableView::dataChanged(topLeft, bottomRight, roles);
    QAbstractItemModel* m = model();
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
        const QModelIndex cell = m->index(topLeft.row(), c);
        QTableView::dataChanged(cell, cell, roles);
    }
}

// The dataset's current record follows the row the user moved to.
void GridBase::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    model_->appearanceChanged();
    // Stops when the move came from followDataset or from the model changing its rows, and when
    // only the column changed; none of these is a request for another record.
    if (following_ || model_->changingRows() || !current.isValid() ||
        (previous.isValid() && current.row() == previous.row()))
        return;
    db::Dataset* ds = model_->dataSet();
    if (!ds) return;
    int target = model_->dataRow(current.row());
    // recNo counts from 1 and data rows from 0: with recNo 8, data row 7 is already current.
    if (target < 0 || target == ds->recNo() - 1) return;
    runGuarded([&] {
        if (ds->editing()) {
            // A record being edited or inserted is posted first; posting an insert moves the rows below it.
            const bool inserting = ds->state() == db::DatasetState::Insert;
            const int insertAt = ds->recNo() - 1;
            // Takes the inserted row out of the count. With the insert at data row 2 and the user
            // going to row 5, target becomes 4, its place among the other rows; a target above the
            // insert stays as it is.
            if (inserting && target > insertAt) --target;
            const int before = ds->rowsRead();
            // When posting raises, the guard ends the handler here, so setRecNo is not reached and
            // the dataset is not asked to move.
            ds->checkBrowseMode();
            // Puts the inserted row back into the count if posting really added one: rowsRead
            // going from 10 to 11 turns target 4 into 5 again, and setRecNo gets 6. If the count
            // did not grow by one, target stays 4.
            if (inserting && ds->rowsRead() == before + 1 && target >= insertAt) ++target;
        }
        ds->setRecNo(target + 1);
    });
    // When the dataset refused to move, the view goes back to its record.
    followDataset();
}

void GridBase::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    model_->appearanceChanged();
}

void GridBase::copySelectedRows() const {
    GridRows rows(*this, GridRows::Which::Selected);
    const ClipboardList list = clipboardList(rows);
    // Not deleted here: setMimeData hands the object to the clipboard, which owns it from then on.
    auto* data = new QMimeData;
    data->setText(list.text);
    data->setHtml(list.html);
    QGuiApplication::clipboard()->setMimeData(data);
}

void GridBase::keyPressEvent(QKeyEvent* event) {
    // Handled before the base class, whose own copy would put just the current cell's text on the
    // clipboard.
    if (event->matches(QKeySequence::Copy)) {
        runGuarded([this] { copySelectedRows(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridBase::commitPendingEdits() {
    if (state() != QAbstractItemView::EditingState) return;
    // indexWidget returns the open editor of the current cell. commitData writes its value to the
    // model but leaves the editor open, so typing can go on.
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

QModelIndex GridBase::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Rows below the last one read are read before the cursor moves onto them.
    int ahead = 0;
    // Ctrl+End goes to the last row and so needs them all, marked by -1; End alone stays within
    // the row and reads nothing.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        ahead = -1;
    else if (cursorAction == MoveDown)
        ahead = 1;
    else if (cursorAction == MovePageDown)
        ahead = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    // The base class can move only among rows the model already has, so reading comes before its
    // call.
    if (ahead < 0) {
        runGuarded([&] { model_->fetchAllRows(); });
    } else if (ahead > 0) {
        // With current row 18 and 19 rows loaded, moving down one gives 19 >= 19 and reads another
        // batch. The loop ends once the row exists or nothing is left to read.
        while (model_->canFetchMore(QModelIndex()) && currentRow() + ahead >= model_->rowCount())
            model_->fetchMore(QModelIndex());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void GridBase::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Runs after the base class has handled the click, and for a double click on empty space below
    // the rows as well, as no cell is checked.
    if (onDblClick) runGuarded(onDblClick);
}

void GridBase::updateFetchBatch() {
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Fills the visible area with one batch: a viewport 200 pixels high with rows of 21 gives 9 +
    // 2 = 11, which covers a row cut off at the bottom and one more.
    model_->setFetchBatch(viewport()->height() / rowHeight + 2);
}

void GridBase::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFetchBatch();
}

void GridBase::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // drawCell picks between the selection and inactive styles by hasFocus(), so selected cells
    // must be drawn anew when the focus comes, and likewise in focusOutEvent when it goes.
    model_->appearanceChanged();
    viewport()->update();
}

void GridBase::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    model_->appearanceChanged();
    viewport()->update();
}

}  // namespace ui
