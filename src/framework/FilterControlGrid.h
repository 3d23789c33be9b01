#pragma once

// Controls of the filter dialog: a data-aware drop-down list, a navigator with insert and delete,
// and a control grid that shows a dataset's rows as panels of controls.

#include "platform/db/DataSource.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ToolBar.h"

#include <QComboBox>
#include <QFrame>

#include <functional>
#include <vector>

class QScrollBar;

namespace framework {

// Data-aware drop-down list: the field holds the text of the item picked; a value that is not
// among the items shows nothing.
class FilterComboBox : public QComboBox, public ui::DataControl {
    Q_OBJECT
public:
    FilterComboBox(const QString& name, QWidget* parent = nullptr);
    ui::FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    // Items in alphabetical order when sorted.
    void setSorted(bool sorted) { sorted_ = sorted; }
    void setItems(const QStringList& items);
    QStringList items() const;
    void commitEdit() override {}
    // Runs after the user picked an item and the field took it (guarded).
    std::function<void()> onChange;

private:
    void reset();
    ui::FieldLink link_;
    bool sorted_ = false;
    bool settingIndex_ = false;
};

// Navigator with the insert and delete buttons only; deleting asks no confirmation.
class FilterNavigator : public QFrame, public db::DataLink {
    Q_OBJECT
public:
    FilterNavigator(const QString& name, QWidget* parent = nullptr);
    ~FilterNavigator() override;
    void setDataSource(db::DataSource* source);

    ui::ToolButton* nbInsert;
    ui::ToolButton* nbDelete;

    void dataEvent(db::DataEvent event, db::Field* field, int row) override;
    void dataSourceDestroyed(db::DataSource*) override { source_ = nullptr; }

private:
    db::Dataset* dataset() const { return source_ ? source_->dataSet() : nullptr; }
    void updateButtons();
    db::DataSource* source_ = nullptr;
};

// Control grid: shows `rowCount` rows of a dataset at a time, each as a panel. The controls on
// the panel edit the current row; the panel moves to wherever the current row stands (shown in
// the highlight colour), and the other rows show their values in the places of the controls. A
// click on a row makes it current; the scroll bar and the mouse wheel move the current row.
class FilterControlGrid : public QFrame, public db::DataLink {
    Q_OBJECT
public:
    FilterControlGrid(const QString& name, QWidget* parent = nullptr);
    ~FilterControlGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }

    int rowCount() const { return rowCount_; }
    void setRowCount(int rows);
    int panelHeight() const { return panelHeight_; }
    void setPanelHeight(int height);

    // The panel of the current row; the controls that edit a row are its children.
    QWidget* panel() const { return panel_; }
    // A control of the panel and the field that the other rows show in its place.
    void addControl(QWidget* control, const QString& fieldName);

    // Rows of the dataset, a row being inserted included.
    int rowTotal() const { return total_; }
    // 0-based first row shown and current row (-1 when there is none).
    int topRow() const { return top_; }
    int currentRow() const { return current_; }
    // Makes a row (0-based) current, posting a pending edit first. Raises what the dataset raises.
    void selectRow(int row);
    // Place of the panel showing the `slot`-th visible row, and the row shown at a point (-1 for none).
    QRect slotRect(int slot) const;
    int rowAt(const QPoint& pos) const;

    void dataEvent(db::DataEvent event, db::Field* field, int row) override;
    void dataSourceDestroyed(db::DataSource*) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        QWidget* control;
        QString fieldName;
    };
    db::Dataset* dataset() const { return source_ ? source_->dataSet() : nullptr; }
    QRect rowsArea() const;
    void sync();

    db::DataSource* source_ = nullptr;
    QWidget* panel_;
    QScrollBar* bar_;
    std::vector<Shown> shown_;
    int rowCount_ = 8;
    int panelHeight_ = 28;
    int total_ = 0;
    int top_ = 0;
    int current_ = -1;
    bool syncing_ = false;
};

}  // namespace framework
