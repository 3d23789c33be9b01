#pragma once

#include "platform/db/Values.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {
class Dataset;
}

namespace ui {

class GridBase;

// A column of a list being copied or exported: its title, the type and display format of its
// field, and its width on screen in pixels.
struct ListColumn {
    QString title;
    db::FieldType type = db::FieldType::String;
    QString displayFormat;
    int width = 64;
};

// The rows of a list, visited once in the order they are shown.
class ListRows {
public:
    virtual ~ListRows() = default;
    virtual const std::vector<ListColumn>& columns() const = 0;
    // Moves to the next row (the first one on the first call), reading it when needed; false after
    // the last one.
    virtual bool next() = 0;
    // Value and display text of a column of the current row.
    virtual QVariant value(int column) const = 0;
    virtual QString text(int column) const = 0;
    // Number of rows, or -1 while part of the list is still to be read.
    virtual int count() const = 0;
};

// The rows of a grid as it shows them: its shown columns in their order, values as the grid's
// fields give them. Every row: in the view's order when the view sorts them, else in the
// dataset's order, the rest of a lazily read list being read as it is reached. Or the selected
// rows (the current row when none is selected), top to bottom.
class GridRows : public ListRows {
public:
    enum class Which { All, Selected };
    GridRows(const GridBase& grid, Which which);

    const std::vector<ListColumn>& columns() const override { return columns_; }
    bool next() override;
    QVariant value(int column) const override;
    QString text(int column) const override;
    int count() const override;

private:
    const GridBase& grid_;
    db::Dataset* dataset_;
    std::vector<int> gridColumns_;
    std::vector<int> fields_;
    std::vector<ListColumn> columns_;
    bool lazy_ = false;
    std::vector<int> rows_;  // dataset rows to visit unless lazy
    int position_ = -1;
    int row_ = -1;  // dataset row of the current row
};

enum class ExportFormat { Xlsx, Csv };

// Told the rows written so far and the list's count (-1 while unknown); answers false to cancel.
using ExportProgress = std::function<bool(int written, int count)>;

// Writes every row to a file at `path`: a workbook (numbers and dates as such, the header bold and
// frozen, column widths from the list) or CSV (UTF-8 with a byte-order mark, ';' between values when
// the decimal separator is ',', quoted as RFC 4180 says). The file is written under another name
// beside its target and takes the target's name only when complete. Returns false when the progress
// cancelled (nothing is left behind); raises ui::Error when the file cannot be written. A text value
// that a spreadsheet would read as a formula goes out as text, whatever its column's type.
bool exportList(ListRows& rows, const QString& path, ExportFormat format,
                const ExportProgress& progress = {});

// A list as the clipboard takes it: a header line, then each row, values tab-separated as displayed
// and lines ended by CRLF; and the same as an HTML table for spreadsheets. A text value that a
// spreadsheet would read as a formula is kept a text: an apostrophe before it in the plain text (as
// in CSV), the text format on its HTML cell.
struct ClipboardList {
    QString text;
    QString html;
};
ClipboardList clipboardList(ListRows& rows);

// A text that a spreadsheet would take for a formula ("=", "+", "-", "@", a tab or a carriage return
// first).
bool looksLikeFormula(const QString& text);

}  // namespace ui
