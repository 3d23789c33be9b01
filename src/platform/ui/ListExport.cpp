/*
 * Walks a list row by row and writes it as CSV, as a workbook, or as clipboard text together with
 * the same table in HTML. GridRows turns a grid into such a list: its constructor fixes the
 * columns and, unless rows are read lazily, the row numbers; next() then moves a cursor that
 * value() and text() read from. The writers here know the list only through ListRows, call next()
 * before the first cell of a row and use the list up, so a second output needs a fresh one. A
 * failed write leaves as an exception through cannotWrite(), a cancel by the progress callback as
 * false.
 */
#include "platform/ui/ListExport.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridBase.h"
#include "platform/ui/XlsxWriter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSaveFile>

#include <algorithm>

namespace ui {

// ---------------------------------------------------------------- the rows of a grid

GridRows::GridRows(const GridBase& grid, Which which) : grid_(grid), dataset_(grid.gridModel()->dataSet()) {
    const QHeaderView* titles = grid.horizontalHeader();
    // v is a position on screen and c the column shown there, so moved columns come out as the
    // user sees them. With the third column dragged to the front, v = 0 gives c = 2.
    for (int v = 0; v < titles->count(); ++v) {
        const int c = titles->logicalIndex(v);
        if (c < 0 || c >= grid.columnCount() || !grid.columnShown(grid.column(c))) continue;
        const GridColumn& column = grid.column(c);
        // A negative f means a column without a field: it keeps the String type and an empty
        // format, and value() gives an invalid QVariant for it.
        const int f = grid.gridModel()->fieldIndex(c);
        ListColumn listed{column.caption(), db::FieldType::String, QString(), column.width()};
        if (dataset_ && f >= 0) {
            listed.type = dataset_->field(f).dataType();
            listed.displayFormat = dataset_->field(f).displayFormat();
        }
        // The three vectors grow together, so the `column` passed to value() and text() is one
        // index into all of them.
        gridColumns_.push_back(c);
        fields_.push_back(f);
        columns_.push_back(std::move(listed));
    }
    // Without a dataset the list has titles but no rows: lazy_ stays false and rows_ empty, so
    // next() answers false at once.
    if (!dataset_) return;
    if (which == Which::All) {
        // A sorted view has an order of its own, so its rows are listed here. An unsorted one
        // follows the dataset, which next() can read as it goes.
        lazy_ = !grid.gridModel()->sorted();
        if (!lazy_)
            for (int v = 0; v < grid.rowCount(); ++v) rows_.push_back(grid.dataRow(v));
        return;
    }
    // Separate ranges can share rows, as when cells of two columns are selected. Ranges 4-5 and
    // 2-4 collect 4, 5, 2, 3, 4, which sorting and unique() turn into 2, 3, 4, 5.
    const QItemSelection selection = grid.selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        for (int v = range.top(); v <= range.bottom(); ++v) rows_.push_back(v);
    if (rows_.empty() && grid.currentRow() >= 0) rows_.push_back(grid.currentRow());
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    // Mapped to dataset rows only after sorting, because the order to keep is the view's: view
    // rows 2 and 3 may be dataset rows 9 and 1.
    for (int& row : rows_) row = grid.dataRow(row);
    // next() takes a negative entry for the end of the list, so one left here would cut off the
    // rows behind it.
    rows_.erase(std::remove(rows_.begin(), rows_.end(), -1), rows_.end());
}

bool GridRows::next() {
    ++position_;
    if (!lazy_) {
        row_ = position_ < int(rows_.size()) ? rows_[size_t(position_)] : -1;
        return row_ >= 0;
    }
    // A record being inserted stands among the stored rows.
    const int inserting = dataset_->state() == db::DatasetState::Insert ? 1 : 0;
    // With 100 rows read and more to come, position 100 makes the dataset read on. While a record
    // is being inserted the limit is 101, as that record takes up a position too.
    if (position_ >= dataset_->rowsRead() + inserting && !dataset_->allRowsRead())
        dataset_->rowStatus(position_);  // reads up to that row
    // rowsRead() is asked again because the call above may have raised it; if it did not, the
    // position lies past the end and the list is over.
    row_ = position_ < dataset_->rowsRead() + inserting ? position_ : -1;
    return row_ >= 0;
}

// Before the first next() and after the last one row_ is -1, and the result is an invalid
// QVariant.
QVariant GridRows::value(int column) const {
    const int f = fields_[size_t(column)];
    return f >= 0 && row_ >= 0 ? dataset_->rowValue(row_, f) : QVariant();
}

QString GridRows::text(int column) const {
    const int c = gridColumns_[size_t(column)];
    if (grid_.column(c).kind() == ColumnKind::CheckBox) return db::variantToString(value(column));
    return grid_.gridModel()->displayText(row_, c);
}

// For a lazy list the answer can change during an export, from -1 to the real number once the
// dataset has read its last row.
int GridRows::count() const {
    if (!dataset_) return 0;
    if (!lazy_) return int(rows_.size());
    if (!dataset_->allRowsRead()) return -1;
    return dataset_->rowsRead() + (dataset_->state() == db::DatasetState::Insert ? 1 : 0);
}

// ---------------------------------------------------------------- shared pieces

void cannotWrite(const QString& path, const QString& reason) {
    // Both values go in through one arg() call, so a "%2" inside the path is not replaced.
    // trimmed() removes the line break left over when the reason is empty.
    throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.\n%2").arg(path, reason).trimmed());
}

// Only the first character counts: "=A1" and "-5" qualify, "A=1" does not.
bool looksLikeFormula(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

namespace {

// A value a spreadsheet must be kept from reading as a formula: a text (whatever its column's type
// says) that starts like one. Numbers and dates go out as such, a negative number among them.
bool formulaText(const QVariant& value, const QString& text) {
    // A Double shown as "-5" goes out unmarked, while the string "-5" is marked. Types not listed,
    // an invalid value among them, are judged by their text.
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return false;
        default:
            return looksLikeFormula(text);
    }
}

// The text of a cell for a plain-text output, marked as text with a leading apostrophe when a
// spreadsheet would read it as a formula.
QString guardedText(ListRows& rows, int column) {
    const QString text = rows.text(column);
    // The apostrophe goes in before quoted() runs, so it ends up inside the quotes.
    return formulaText(rows.value(column), text) ? QLatin1Char('\'') + text : text;
}

// Quoted when it holds the separator, a quote or a line break; inner quotes doubled.
QString quoted(const QString& value, QChar separator) {
    if (!value.contains(separator) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString q = value;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too. With ';' as separator, a;"b" becomes "a;""b""".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Rows written between two reports of the progress.
constexpr int kProgressStep = 256;

// ---------------------------------------------------------------- CSV

void writeLine(QSaveFile& out, QStringList& values, QChar separator) {
    // Changes the caller's list in place, so the list must be refilled before the next line or its
    // values would be quoted twice.
    for (QString& v : values) v = quoted(v, separator);
    const QByteArray line = (values.join(separator) + QLatin1String("\r\n")).toUtf8();
    if (out.write(line) < 0) cannotWrite(out.fileName(), out.errorString());
}

bool writeCsv(ListRows& rows, QSaveFile& out, const ExportProgress& progress) {
    // With a decimal comma, a ',' separator would force quotes around every number with decimals,
    // such as 1,5.
    const QChar separator =
        db::formatSettings().decimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    if (out.write("\xEF\xBB\xBF", 3) < 0) cannotWrite(out.fileName(), out.errorString());
    const std::vector<ListColumn>& columns = rows.columns();
    QStringList values;
    for (const ListColumn& c : columns) values << c.title;
    writeLine(out, values, separator);
    int written = 0;
    while (rows.next()) {
        values.clear();
        for (int c = 0; c < int(columns.size()); ++c) values << guardedText(rows, c);
        writeLine(out, values, separator);
        // The increment stands first in the condition, so it runs for each row even without a
        // callback.
        if (++written % kProgressStep == 0 && progress && !progress(written, rows.count())) return false;
    }
    // The closing report can still cancel. With 600 rows the callback gets 256, 512 and 600; with
    // 512 rows it gets 512 twice.
    return !progress || progress(written, rows.count());
}

}  // namespace

// ---------------------------------------------------------------- export

bool exportList(ListRows& rows, const QString& path, ExportFormat format, const ExportProgress& progress) {
    // Written under a name of its own beside the target; the target is replaced only on commit.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) cannotWrite(path, out.errorString());
    const bool done = format == ExportFormat::Csv ? writeCsv(rows, out, progress)
                                                  : xlsx::writeWorkbook(rows, out, progress);
    // A cancelled export must not reach commit(), which would put the partial file in the target's
    // place. An exception from a writer skips commit() as well, and the target stays as it was.
    if (!done) {
        out.cancelWriting();
        return false;
    }
    // commit() also fails when an earlier write did, so an error that buffering hid until now is
    // still reported.
    if (!out.commit()) cannotWrite(path, out.errorString());
    return true;
}

// ---------------------------------------------------------------- clipboard

namespace {

QString clipboardText(const QString& value) {
    return quoted(value, QLatin1Char('\t'));
}

QString htmlCell(const QString& tag, const QString& value, bool asText) {
    // Escaping comes first, or the break tags added below would be escaped too. CRLF is folded
    // before a lone CR, so a CRLF gives one break and not two.
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The style keeps the lines of a value in one cell; a spreadsheet may otherwise start a new
    // row at the break.
    escaped.replace(QLatin1String("\n"), QLatin1String("<br style=\"mso-data-placement:same-cell\">"));
    const QString style = asText ? QStringLiteral(" style=\"mso-number-format:'\\@'\"") : QString();
    return QLatin1Char('<') + tag + style + QLatin1Char('>') + escaped + QLatin1String("</") + tag +
           QLatin1Char('>');
}

}  // namespace

ClipboardList clipboardList(ListRows& rows) {
    const std::vector<ListColumn>& columns = rows.columns();
    ClipboardList list;
    list.html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n<tr>");
    QStringList line;
    for (const ListColumn& c : columns) {
        line << clipboardText(c.title);
        list.html += htmlCell(QStringLiteral("th"), c.title, false);
    }
    list.text = line.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    list.html += QLatin1String("</tr>\n");
    // Both forms are filled in the same pass, since the rows can be visited only once.
    while (rows.next()) {
        line.clear();
        list.html += QLatin1String("<tr>");
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString text = rows.text(c);
            line << clipboardText(guardedText(rows, c));
            list.html += htmlCell(QStringLiteral("td"), text, formulaText(rows.value(c), text));
        }
        list.text += line.join(QLatin1Char('\t')) + QLatin1String("\r\n");
        list.html += QLatin1String("</tr>\n");
    }
    list.html += QLatin1String("</table></body></html>");
    return list;
}

}  // namespace ui
