#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

namespace db {
class Field;
}

namespace ui {

class GridBase;

enum class SortOrder { None, Ascending, Descending };
enum class SummaryKind { None, Count, Sum };
enum class ColumnKind { Text, CheckBox };

// What changed in a column, so that the grid redoes only what depends on it.
enum class ColumnChange { Binding, Header, Width, Visible, Sort, Footer, Band };

// One column of a grid: a field of the grid's dataset shown under a title. The grid owns its
// columns; a column's settings take effect at once.
class GridColumn {
public:
    static constexpr int kDefaultWidth = 64;

    explicit GridColumn(GridBase* grid) : grid_(grid) {}
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;

    GridBase* grid() const { return grid_; }
    // Position among the grid's columns.
    int index() const;

    // Component name ("cxGrid5DBTableView1Descricao"); may stay empty.
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Title caption (the grid pack calls it the header caption).
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& fieldName);
    // The bound field of the grid's open dataset, or null.
    db::Field* field() const;

    // Width in pixels as the user sees it (follows the user's resizing).
    int width() const { return width_; }
    void setWidth(int width);
    // No width was given (or kDefaultWidth): the grid makes the column wide enough for its title
    // and for the display text of a whole value of its field's type, until a width is set or the
    // user resizes it.
    bool defaultWidth() const { return defaultWidth_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    Qt::Alignment headerAlignment() const { return headerAlignment_; }
    void setHeaderAlignment(Qt::Alignment alignment);
    // Alignment of the cells; empty means by the field's type (numbers to the right).
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // A cell is editable when neither the grid nor its column is read-only.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // A check-box column is ticked when the value reads as checkedValue; ticking writes
    // checkedValue, unticking uncheckedValue.
    ColumnKind kind() const { return kind_; }
    void setKind(ColumnKind kind);
    const QVariant& checkedValue() const { return checked_; }
    const QVariant& uncheckedValue() const { return unchecked_; }
    void setCheckValues(const QVariant& checked, const QVariant& unchecked);
    // An edit of the cell posts the record at once instead of when the row is left.
    bool immediatePost() const { return immediatePost_; }
    void setImmediatePost(bool on) { immediatePost_ = on; }

    SortOrder sortOrder() const { return sortOrder_; }
    // Sorts the view's rows by this column, after the columns already sorted.
    void setSortOrder(SortOrder order);

    SummaryKind footerKind() const { return footerKind_; }
    // Delphi FormatFloat pattern of the footer value ("Total:,0", "#,##0.00").
    const QString& footerFormat() const { return footerFormat_; }
    void setFooterSummary(SummaryKind kind, const QString& format = QString());

    // Band of a banded view (index into its bands), -1 for none.
    int band() const { return band_; }
    void setBand(int band);

private:
    friend class GridBase;
    friend class GridTableView;
    void changed(ColumnChange what);

    GridBase* grid_;
    QString name_;
    QString caption_;
    QString fieldName_;
    int width_ = kDefaultWidth;
    bool defaultWidth_ = true;
    int fittedType_ = -1;  // type of the field the default width was fitted to, -1 for none
    bool visible_ = true;
    Qt::Alignment headerAlignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment alignment_;
    bool readOnly_ = false;
    ColumnKind kind_ = ColumnKind::Text;
    QVariant checked_ = QVariant(1);
    QVariant unchecked_ = QVariant(0);
    bool immediatePost_ = false;
    SortOrder sortOrder_ = SortOrder::None;
    SummaryKind footerKind_ = SummaryKind::None;
    QString footerFormat_;
    int band_ = -1;
};

}  // namespace ui
