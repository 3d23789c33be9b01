/*
 * Implements three controls that stay in step with a dataset through data links. User actions
 * change the dataset, and the controls redraw from the events it sends back instead of tracking
 * the change themselves. In the grid, clicks, wheel steps and scroll bar moves all go through
 * selectRow, and sync then recomputes the row total, current row and first visible row that
 * painting and hit testing rely on. One real panel of controls sits over the current row, while
 * the other rows are only painted.
 */
#include "framework/FilterControlGrid.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace framework {

// ---------------------------------------------------------------- FilterComboBox

FilterComboBox::FilterComboBox(const QString& name, QWidget* parent)
    : QComboBox(parent), link_([this] { reset(); }, {}) {
    setObjectName(name);
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The flag marks index changes made by setItems and reset, which must not be written back
        // to the field.
        if (settingIndex_) return;
        const bool ok = ui::Application::instance().guard([&] {
            db::Field* f = link_.field();
            if (!f) return;
            if (!link_.edit()) throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
            // Going into edit state may have redisplayed the old value; the field takes the item picked.
            f = link_.field();
            f->setAsString(index >= 0 ? itemText(index) : QString());
            if (onChange) onChange();
        });
        // When the edit was refused or the handler raised, the list goes back to what the field
        // holds.
        if (!ok) reset();
    });
}

void FilterComboBox::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void FilterComboBox::setItems(const QStringList& items) {
    QStringList list = items;
    if (sorted_) list.sort();
    // Filling an empty list selects its first item, so the flag covers the refill and reset then
    // restores the field's own value.
    settingIndex_ = true;
    clear();
    addItems(list);
    settingIndex_ = false;
    reset();
}

QStringList FilterComboBox::items() const {
    QStringList list;
    for (int i = 0; i < count(); ++i) list << itemText(i);
    return list;
}

void FilterComboBox::reset() {
    db::Field* f = link_.field();
    settingIndex_ = true;
    // Trimming lets a padded value such as "ABC  " find the item "ABC"; the match is otherwise
    // exact, case included. No match gives -1, which clears the selection.
    setCurrentIndex(f ? findText(f->asString().trimmed()) : -1);
    settingIndex_ = false;
}

// ---------------------------------------------------------------- FilterNavigator

FilterNavigator::FilterNavigator(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    nbInsert = new ui::ToolButton(QStringLiteral("nbInsert"), QStringLiteral("+"), this);
    nbDelete = new ui::ToolButton(QStringLiteral("nbDelete"), QStringLiteral("-"), this);
    for (ui::ToolButton* b : {nbInsert, nbDelete}) {
        b->setFixedSize(25, 25);
        row->addWidget(b);
    }
    nbInsert->setHint(QStringLiteral("Insere um registro"), true);
    nbDelete->setHint(QStringLiteral("Exclui o registro"), true);
    nbInsert->onClick = [this] {
        if (db::Dataset* d = dataset()) d->insert();
    };
    nbDelete->onClick = [this] {
        if (db::Dataset* d = dataset()) d->deleteRecord();
    };
    updateButtons();
}

FilterNavigator::~FilterNavigator() {
    // The source keeps a pointer to this link, so it must be withdrawn before the object goes. If
    // the source went first, dataSourceDestroyed has already cleared source_.
    if (source_) source_->removeLink(this);
}

void FilterNavigator::setDataSource(db::DataSource* source) {
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    updateButtons();
}

void FilterNavigator::dataEvent(db::DataEvent event, db::Field*, int) {
    // Neither of these two events refreshes the buttons; the others may alter the state, the row
    // count or whether the dataset is open.
    if (event != db::DataEvent::RecordChanged && event != db::DataEvent::UpdateRecord) updateButtons();
}

void FilterNavigator::updateButtons() {
    db::Dataset* d = dataset();
    const bool canModify = d && d->active() && d->canModify();
    nbInsert->setEnabled(canModify);
    // A row being inserted can be deleted even when the dataset counts no records yet.
    nbDelete->setEnabled(canModify && (d->state() == db::DatasetState::Insert || !d->isEmpty()));
}

// ---------------------------------------------------------------- FilterControlGrid

FilterControlGrid::FilterControlGrid(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel_Linha"));
    panel_->setAutoFillBackground(true);
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, QColor(0xC8, 0xDC, 0xF0));
    panel_->setPalette(p);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setFocusPolicy(Qt::NoFocus);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (syncing_) return;
        // The bar's value is a row number, not a scroll offset. If the dataset refuses the move,
        // sync puts the bar back on the row that is still current.
        if (!ui::Application::instance().guard([&] { selectRow(value); })) sync();
    });
    // The height is exactly the visible rows plus the frame at top and bottom: 8 rows of 28 give
    // 224 plus two frame widths. The setters that change either number repeat this.
    setFixedHeight(rowCount_ * panelHeight_ + 2 * frameWidth());
    sync();
}

FilterControlGrid::~FilterControlGrid() {
    if (source_) source_->removeLink(this);
}

void FilterControlGrid::setDataSource(db::DataSource* source) {
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    top_ = 0;
    sync();
}

void FilterControlGrid::dataSourceDestroyed(db::DataSource*) {
    source_ = nullptr;
    sync();
}

void FilterControlGrid::setRowCount(int rows) {
    rowCount_ = std::max(1, rows);
    setFixedHeight(rowCount_ * panelHeight_ + 2 * frameWidth());
    sync();
}

void FilterControlGrid::setPanelHeight(int height) {
    panelHeight_ = std::max(1, height);
    setFixedHeight(rowCount_ * panelHeight_ + 2 * frameWidth());
    sync();
}

void FilterControlGrid::addControl(QWidget* control, const QString& fieldName) {
    shown_.push_back({control, fieldName});
    update();
}

QRect FilterControlGrid::rowsArea() const {
    QRect area = contentsRect();
    area.setRight(area.right() - bar_->sizeHint().width());
    return area;
}

QRect FilterControlGrid::slotRect(int slot) const {
    const QRect area = rowsArea();
    return QRect(area.left(), area.top() + slot * panelHeight_, area.width(), panelHeight_);
}

int FilterControlGrid::rowAt(const QPoint& pos) const {
    const QRect area = rowsArea();
    if (!area.contains(pos)) return -1;
    const int slot = (pos.y() - area.top()) / panelHeight_;
    const int row = top_ + slot;
    // Both limits matter: the slot must be among the visible ones, and the row must exist when the
    // dataset has fewer rows than slots. With top_ 2 and panels 28 high, a point 60 below the top
    // is slot 2, row 4.
    return slot < rowCount_ && row < total_ ? row : -1;
}

void FilterControlGrid::selectRow(int row) {
    db::Dataset* d = dataset();
    // Choosing the current row again returns here, so it does not post a pending edit.
    if (!d || !d->active() || row < 0 || row >= total_ || row == current_) return;
    if (d->state() == db::DatasetState::Insert) {
        // A new row that changed nothing is dropped; the rows after it move up.
        const int insertedAt = d->recNo() - 1;
        // Saved now because checkBrowseMode can send events that make sync change total_.
        const int before = total_;
        d->checkBrowseMode();
        // If the inserted row was third of 6 (insertedAt 2) and row 4 was clicked, dropping it
        // leaves 5 records and the target becomes row 3. If the row was posted instead, the count
        // stays at 6 and the target is unchanged.
        if (!d->editing() && d->recordCount() < before && row > insertedAt) --row;
    } else {
        d->checkBrowseMode();
    }
    // Rows count from 0 here, record numbers from 1.
    d->setRecNo(row + 1);
}

void FilterControlGrid::dataEvent(db::DataEvent event, db::Field*, int) {
    switch (event) {
        case db::DataEvent::UpdateRecord:
            return;
        case db::DataEvent::RecordChanged:
            update();
            return;
        default:
            sync();
    }
}

void FilterControlGrid::sync() {
    // Setting the bar's range and value below can emit valueChanged; the flag stops that from
    // selecting a row in the middle of the update.
    syncing_ = true;
    db::Dataset* d = dataset();
    const bool active = d && d->active();
    // The criteria are few and held in memory: every row is read.
    total_ = active ? d->recordCount() + (d->state() == db::DatasetState::Insert ? 1 : 0) : 0;
    current_ = total_ > 0 ? std::clamp(d->recNo() - 1, 0, total_ - 1) : -1;
    // Scrolls no further than needed to show the current row. With 8 visible rows and top_ 0,
    // moving to row 9 gives top_ 2, so rows 2 to 9 show.
    if (current_ >= 0) {
        if (current_ < top_)
            top_ = current_;
        else if (current_ >= top_ + rowCount_)
            top_ = current_ - rowCount_ + 1;
    }
    // After deletions this pulls the view back so that no slots stay empty while earlier rows are
    // hidden; with fewer rows than slots top_ is 0.
    top_ = std::clamp(top_, 0, std::max(0, total_ - rowCount_));
    // Without a current row the panel rests in the first slot.
    panel_->setGeometry(slotRect(current_ >= 0 ? current_ - top_ : 0));
    panel_->setEnabled(active);
    bar_->setRange(0, std::max(0, total_ - 1));
    bar_->setPageStep(rowCount_);
    bar_->setValue(std::max(0, current_));
    syncing_ = false;
    update();
}

void FilterControlGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QRect area = contentsRect();
    const int width = bar_->sizeHint().width();
    // QRect::right() is the last pixel inside the area, so the +1 makes the bar end exactly at the
    // edge.
    bar_->setGeometry(area.right() - width + 1, area.top(), width, area.height());
    sync();
}

void FilterControlGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    db::Dataset* d = dataset();
    if (!d || !d->active()) return;
    QPainter painter(this);
    for (int slot = 0; slot < rowCount_; ++slot) {
        const int row = top_ + slot;
        if (row >= total_) break;
        const QRect place = slotRect(slot);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(place.bottomLeft(), place.bottomRight());
        // The real panel covers this slot, so painting values here would be wasted.
        if (row == current_) continue;
        for (const Shown& s : shown_) {
            const db::Field* f = d->findField(s.fieldName);
            if (!f) continue;
            // Control geometry is relative to its parent, so this lines up only for direct
            // children of the panel. A control at x 10 in the panel is painted 10 pixels from the
            // left of each row.
            const QRect box = s.control->geometry().translated(place.topLeft());
            painter.fillRect(box, palette().color(QPalette::Base));
            painter.setPen(palette().color(QPalette::Mid));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, hence
            // the shrink.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            const QString text = db::variantToString(d->rowValue(row, f->index())).trimmed();
            const QRect inner = box.adjusted(3, 0, -3, 0);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        }
    }
}

void FilterControlGrid::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    const int row = rowAt(event->position().toPoint());
    if (row >= 0) ui::Application::instance().guard([&] { selectRow(row); });
}

void FilterControlGrid::wheelEvent(QWheelEvent* event) {
    const int step = event->angleDelta().y();
    if (step == 0 || current_ < 0) return;
    event->accept();
    ui::Application::instance().guard(
        [&] { selectRow(std::clamp(current_ + (step > 0 ? -1 : 1), 0, total_ - 1)); });
}

}  // namespace framework
