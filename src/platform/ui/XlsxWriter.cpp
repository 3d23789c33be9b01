/*
 * Turns a list's rows into a workbook through libxlsxwriter and translates Delphi display patterns
 * into workbook formats. writeWorkbook() has the library build a temporary file, writeRows() pulls
 * the rows one at a time into a Sheets object, and the finished file is then copied to the
 * caller's device. Sheets chooses the cell type from the column type and falls back to the list's
 * own text when a value does not fit it. Until that copy starts nothing reaches the target, so a
 * cancelled or failed build leaves it untouched. Errors of the library and of the devices leave as
 * exceptions, while a cancel is a false result.
 */
#include "platform/ui/XlsxWriter.h"

#include "platform/ui/Application.h"

#include <QDir>
#include <QFileDevice>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace ui::xlsx {

namespace {

// ---------------------------------------------------------------- formats

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Characters a workbook's format shows as they are, without escaping.
bool plainInFormat(QChar c) {
    return QStringLiteral(" -+()/:$.,").contains(c);
}

// Double quotes are taken out of the literal because one inside it would end the quoted part of
// the workbook format early. A literal left empty adds nothing.
void appendQuoted(std::string& out, const QString& literal) {
    QString text = literal;
    text.remove(QLatin1Char('"'));
    if (!text.isEmpty()) out += '"' + text.toStdString() + '"';
}

// Delphi turns thousands separators on with a comma anywhere in a section, a workbook only with a
// comma between digit placeholders: such a section gets "#," before its first placeholder instead.
QString thousandsInWorkbookForm(const QString& section) {
    bool commas = false, between = true;
    QChar quote;
    // First pass: looks for commas outside quotes and checks whether each one stands between two
    // digit placeholders. Commas inside a quoted literal are text and do not count.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(',')) {
            commas = true;
            // In "#,##0.00" the comma stands between two # signs, so the section is already in
            // workbook form. In ",0.00" it has nothing before it, which makes `between` false for
            // the whole section.
            between &= i > 0 && i + 1 < section.size() && isPlaceholder(section[i - 1]) &&
                       isPlaceholder(section[i + 1]);
        }
    }
    if (!commas || between) return section;
    QString out;
    bool placed = false;
    quote = QChar();
    // Second pass: drops the unquoted commas and puts "#," once before the first placeholder, so
    // ",0.00" becomes "#,0.00". Quoted text is copied as it is.
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(',')) {
            continue;
        } else if (isPlaceholder(c) && !placed) {
            out += QLatin1String("#,");
            placed = true;
        }
        out += c;
    }
    return out;
}

// Copies a quoted literal starting at `i` (its opening quote) and moves `i` past its end.
void copyLiteral(const QString& pattern, int& i, std::string& out) {
    const QChar quote = pattern[i];
    const int end = pattern.indexOf(quote, i + 1);
    // Without a closing quote the literal runs to the end of the pattern. Leaving `i` on the
    // closing quote lets the caller's ++i step past it.
    const int stop = end < 0 ? int(pattern.size()) : end;
    appendQuoted(out, pattern.mid(i + 1, stop - i - 1));
    i = stop;
}

// A character with a meaning of its own in a workbook format gets a backslash so that it shows as
// itself, for example R becomes \R, while a space or $ goes in bare.
void appendEscaped(std::string& out, QChar c) {
    if (!plainInFormat(c)) out += '\\';
    out += QString(c).toStdString();
}

// Length of the run of one letter from `i`, ignoring case: 4 for "yyyy" and also for "YYyy". It is
// at least 1, so a caller that moves on by it always advances.
int runOf(const QString& pattern, int i) {
    int n = 1;
    while (i + n < pattern.size() && pattern[i + n].toLower() == pattern[i].toLower()) ++n;
    return n;
}

// ---------------------------------------------------------------- the workbook

// Drops a workbook that is not to be written. The library leaves the row files of the
// constant-memory mode open when it frees a workbook: they are closed (and so removed) here.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const {
        lxw_worksheet* sheet = nullptr;
        LXW_FOREACH_WORKSHEET(sheet, workbook) {
            // The pointer is cleared after closing so that nothing can use the closed handle while
            // the workbook is freed.
            if (sheet->optimize_tmpfile) std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(workbook);
    }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

constexpr lxw_row_t kRowsPerSheet = LXW_ROW_MAX;
// Day numbers from here on are the same as the workbook's serial dates (1 March 1900).
constexpr double kFirstSerialDate = 61;
constexpr int kMaxText = 32767;
constexpr int kProgressStep = 256;
constexpr uint8_t kTextFormatIndex = 49;  // "@"

// Writes rows downwards and opens a new sheet when the current one is full. The formats and sheets
// it points to belong to the workbook, and `columns_` refers to the caller's vector, so both must
// outlive this object.
class Sheets {
public:
    Sheets(lxw_workbook* workbook, const std::vector<ListColumn>& columns)
        : workbook_(workbook), columns_(columns) {
        header_ = workbook_add_format(workbook);
        format_set_bold(header_);
        date_ = numberFormatted("dd/mm/yyyy");
        dateTime_ = numberFormatted("dd/mm/yyyy hh:mm:ss");
        text_ = workbook_add_format(workbook);
        format_set_num_format_index(text_, kTextFormatIndex);
        // One entry per column, null where the column has no format of its own, so formats_ can be
        // indexed by column number.
        for (const ListColumn& c : columns) formats_.push_back(columnFormat(c));
    }

    void addRow(ListRows& rows) {
        // row_ is the last row written, counted from 0 with the header in row 0. At row_ =
        // 1,048,575 the sheet is full, so the next row starts a new sheet. The first sheet is also
        // created here.
        if (!sheet_ || row_ + 1 >= kRowsPerSheet) newSheet();
        ++row_;
        for (int c = 0; c < int(columns_.size()); ++c) writeCell(rows, c);
    }

    void finish() {
        // A list without rows still gets one sheet with its header.
        if (!sheet_) newSheet();
    }

private:
    lxw_format* numberFormatted(const std::string& format) {
        lxw_format* f = workbook_add_format(workbook_);
        format_set_num_format(f, format.c_str());
        return f;
    }

    lxw_format* columnFormat(const ListColumn& c) {
        if (c.displayFormat.isEmpty()) return nullptr;
        // A display format is used only for numbers and dates. Columns of other types are written
        // as text and get no format from here.
        if (c.type == db::FieldType::Integer || c.type == db::FieldType::Float)
            return numberFormatted(numberFormat(c.displayFormat));
        if (c.type == db::FieldType::DateTime) return numberFormatted(dateFormat(c.displayFormat));
        return nullptr;
    }

    void newSheet() {
        // The counter goes up before it is used, so the sheets are named Planilha1, Planilha2 and
        // so on.
        const QByteArray name = QStringLiteral("Planilha%1").arg(++sheets_).toUtf8();
        sheet_ = workbook_add_worksheet(workbook_, name.constData());
        if (!sheet_) throw Error(QStringLiteral("Não foi possível criar a planilha."));
        // writeText() writes at sheet_ and row_, so both have to be set before the header goes in.
        row_ = 0;
        for (int c = 0; c < int(columns_.size()); ++c) {
            const ListColumn& column = columns_[size_t(c)];
            check(worksheet_set_column_pixels(sheet_, lxw_col_t(c), lxw_col_t(c),
                                              uint32_t(std::max(0, column.width)), nullptr));
            writeText(c, column.title, header_);
        }
        worksheet_freeze_panes(sheet_, 1, 0);
    }

    void writeCell(ListRows& rows, int c) {
        const QVariant v = rows.value(c);
        // A null value leaves the cell unwritten, rather than showing 0 or an empty text.
        if (db::isNull(v)) return;
        const ListColumn& column = columns_[size_t(c)];
        switch (column.type) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                // A break out of this switch leads to the text form at the end, so a value that
                // cannot be read as a number is still exported as the list shows it.
                if (double d; number(v, &d)) return writeNumber(c, d, formats_[size_t(c)]);
                break;
            case db::FieldType::DateTime:
                if (QDateTime t; dateTime(v, &t)) {
                    const double days = db::dateTimeToDays(t);
                    // Earlier dates go out as text because the two counts differ there: day 60 is
                    // 28 February 1900 here, but a workbook shows serial 60 as 29 February 1900.
                    if (days < kFirstSerialDate) break;
                    lxw_format* f = formats_[size_t(c)];
                    // Without a display format the choice is made per cell: a value at exactly
                    // midnight shows as a date only, any other with its time.
                    if (!f) f = t.time() == QTime(0, 0) ? date_ : dateTime_;
                    return writeNumber(c, days, f);
                }
                break;
            case db::FieldType::String:
                // The string is read in place inside the variant. A text column whose value has
                // another type goes through rows.text() below.
                if (v.typeId() == QMetaType::QString)
                    return writeGuarded(c, *static_cast<const QString*>(v.constData()));
                break;
            default:
                break;
        }
        writeGuarded(c, rows.text(c));
    }

    static bool number(const QVariant& v, double* out) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
            v.typeId() == QMetaType::Int) {
            *out = v.toDouble();
        } else {
            try {
                *out = db::variantToFloat(v);
            } catch (const db::Error&) {
                return false;
            }
        }
        // Infinity and NaN have no numeric cell form, so they count as not a number and are
        // written as text.
        return std::isfinite(*out);
    }

    static bool dateTime(const QVariant& v, QDateTime* out) {
        try {
            *out = v.typeId() == QMetaType::QDateTime ? *static_cast<const QDateTime*>(v.constData())
                                                      : db::variantToDateTime(v);
        } catch (const db::Error&) {
            return false;
        }
        return out->isValid();
    }

    void writeNumber(int c, double value, lxw_format* format) {
        check(worksheet_write_number(sheet_, row_, lxw_col_t(c), value, format));
    }

    // A text that looks like a formula goes in as a text cell formatted as text, so that editing it
    // does not turn it into one either.
    void writeGuarded(int c, const QString& text) {
        // An empty text creates no cell, the same as a null value.
        if (text.isEmpty()) return;
        writeText(c, text, looksLikeFormula(text) ? text_ : nullptr);
    }

    void writeText(int c, const QString& text, lxw_format* format) {
        // A text over the limit is cut, not refused, so one long cell does not stop the export.
        // The limit is applied before the conversion to UTF-8 because it counts characters, not
        // bytes.
        const QByteArray utf8 = (text.size() > kMaxText ? text.left(kMaxText) : text).toUtf8();
        check(worksheet_write_string(sheet_, row_, lxw_col_t(c), utf8.constData(), format));
    }

    static void check(lxw_error error) {
        if (error != LXW_NO_ERROR) throw Error(QString::fromUtf8(lxw_strerror(error)));
    }

    lxw_workbook* workbook_;
    const std::vector<ListColumn>& columns_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_row_t row_ = 0;
    int sheets_ = 0;
    lxw_format* header_;
    lxw_format* date_;
    lxw_format* dateTime_;
    lxw_format* text_;
    std::vector<lxw_format*> formats_;
};

// Returns false as soon as the progress callback asks to stop. With 300 rows it is called at 256
// and again at 300 after the last row, and that final call can still cancel. An empty callback
// means no reports and no cancelling.
bool writeRows(lxw_workbook* workbook, ListRows& rows, const ExportProgress& progress) {
    Sheets sheets(workbook, rows.columns());
    int written = 0;
    while (rows.next()) {
        sheets.addRow(rows);
        if (++written % kProgressStep == 0 && progress && !progress(written, rows.count())) return false;
    }
    sheets.finish();
    return !progress || progress(written, rows.count());
}

void copyInto(QFileDevice& from, QFileDevice& out) {
    QByteArray chunk;
    // An empty read means either the end of the file or a failure, so the source's error state is
    // looked at after the loop to tell them apart.
    while (!(chunk = from.read(1 << 16)).isEmpty())
        if (out.write(chunk) < 0) cannotWrite(out.fileName(), out.errorString());
    if (from.error() != QFileDevice::NoError) cannotWrite(out.fileName(), from.errorString());
}

}  // namespace

// Converts each section between semicolons by itself, so a misplaced comma in one does not change
// the others. "R$ ,0.00" becomes "\R$ #,0.00": R is escaped, $ and the space pass, and the comma
// moves behind a new #.
std::string numberFormat(const QString& pattern) {
    std::string out;
    const QStringList sections = pattern.split(QLatin1Char(';'));
    for (int s = 0; s < sections.size(); ++s) {
        if (s > 0) out += ';';
        const QString section = thousandsInWorkbookForm(sections[s]);
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            // E starts an exponent only with a sign right after it, as in "0.00E+00"; any other E
            // is a letter to show and gets escaped.
            const bool exponent = (c == QLatin1Char('E') || c == QLatin1Char('e')) &&
                                  i + 1 < section.size() &&
                                  (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'));
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                copyLiteral(section, i, out);
            else if (isPlaceholder(c) || c == QLatin1Char('%') || exponent)
                out += char(c.toLatin1());
            else
                appendEscaped(out, c);
        }
    }
    return out;
}

// Walks the pattern and replaces each run of a letter by its workbook counterpart. "dd/mm/yyyy
// hh:nn:ss.zzz" becomes "dd/mm/yyyy hh:mm:ss.000": minutes are n in the pattern but m in a
// workbook, and milliseconds become zeros.
std::string dateFormat(const QString& pattern) {
    std::string out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i].toLower();
        const QString rest = pattern.mid(i).toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            copyLiteral(pattern, i, out);
        } else if (rest.startsWith(QLatin1String("am/pm")) || rest.startsWith(QLatin1String("ampm"))) {
            out += "AM/PM";
            // The loop adds one more, so the step is one less than the marker's length: 3 for
            // "ampm", 4 for "am/pm". Taking the marker whole keeps its m from being read as a
            // month.
            i += rest.startsWith(QLatin1String("ampm")) ? 3 : 4;
        } else if (rest.startsWith(QLatin1String("a/p"))) {
            out += "A/P";
            i += 2;
        } else if (QStringLiteral("dmyhnszt").contains(c)) {
            const int n = runOf(pattern, i);
            // Leaves `i` on the last letter of the run; the loop's ++i then moves to what follows.
            i += n - 1;
            if (c == QLatin1Char('d') && n >= 5)
                out += "dd/mm/yyyy";
            else if (c == QLatin1Char('t'))
                out += n >= 2 ? "hh:mm:ss" : "hh:mm";
            else if (c == QLatin1Char('n'))
                out += std::string(size_t(std::min(n, 2)), 'm');
            else if (c == QLatin1Char('z'))
                out += std::string(size_t(std::min(n, 3)), '0');
            else
                out += std::string(size_t(n), char(c.toLatin1()));
        } else if (c == QLatin1Char('c')) {
            out += "dd/mm/yyyy hh:mm:ss";
        } else {
            // Uses the original character, not the lowered copy, so literal text keeps its case.
            appendEscaped(out, pattern[i]);
        }
    }
    return out;
}

bool writeWorkbook(ListRows& rows, QFileDevice& out, const ExportProgress& progress) {
    // The library writes a file of its own; it is copied into `out` once complete. What fails on the
    // way is told of the file the user named.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/export-XXXXXX.xlsx"));
    if (!scratch.open()) cannotWrite(out.fileName(), scratch.errorString());
    // Only the name is needed from here on, since the library opens the file by it. `scratch`
    // still owns the file and removes it on leaving the function.
    scratch.close();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // From here `workbook` frees the unfinished book on a cancel or an exception, until release()
    // hands it to workbook_close().
    Workbook workbook(workbook_new_opt(QFile::encodeName(scratch.fileName()).constData(), &options));
    if (!workbook) cannotWrite(out.fileName(), QString());
    if (!writeRows(workbook.get(), rows, progress)) return false;
    const lxw_error closed = workbook_close(workbook.release());  // frees the workbook in every case
    if (closed != LXW_NO_ERROR) cannotWrite(out.fileName(), QString::fromUtf8(lxw_strerror(closed)));
    // Opened again to read from the start what the library has written under that name.
    if (!scratch.open()) cannotWrite(out.fileName(), scratch.errorString());
    copyInto(scratch, out);
    return true;
}

}  // namespace ui::xlsx
